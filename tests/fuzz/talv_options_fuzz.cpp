// Fuzz target: the sky mapper's settings stage. One input is a defaults file
// and a command line (split at the first zero byte); both are read, then the
// checks and the settings echo run on what they left.
#include "explorer_common/defaults_file.h"
#include "explorer_fuzz.h"
#include "sky/settings_stage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ExplorerInput input = fuzz::splitExplorerInput(data, size);
    const String path = fuzz::writeDefaultsScratchFile(input.defaultsText);
    qvtalv::SkyMapperSettings settings;
    qvtalv::qvTalvInitDefaults(settings);
    StringList inputNames;
    fuzz::untilExplorerExit([&] {
        const qv::ExplorerProgram program = qvtalv::skyMapperProgramRecord();
        const qv::OptionRoutine optionWord = [&settings](const String& word, const StringList& words,
                                                         int64_t index) {
            return qvtalv::qvTalvOptionWord(settings, word, words, index);
        };
        qv::readExplorerDefaultsFile(program, optionWord, path);
        qvtalv::qvTalvArgumentsCommandLine(settings, input.commandWords, inputNames);
        qvtalv::qvTalvChecksAndEcho(settings, inputNames);
        (void)qvtalv::settingsEchoText(settings);
    });
    return 0;
}
