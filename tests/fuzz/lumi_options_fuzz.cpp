// Fuzz target: the longitude explorer's settings stage. One input is a
// defaults file and a command line (split at the first zero byte); both are
// read with the program's option table.
#include "explorer_common/defaults_file.h"
#include "explorer_fuzz.h"
#include "glon/driver.h"
#include "glon/settings.h"
#include "glon/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ExplorerInput input = fuzz::splitExplorerInput(data, size);
    const String path = fuzz::writeDefaultsScratchFile(input.defaultsText);
    qvlumi::Settings settings;
    qvlumi::RunState run;
    fuzz::untilExplorerExit([&] {
        const qv::ExplorerProgram program = qvlumi::qvLumiProgram();
        const qv::OptionRoutine optionWord = [&settings](const String& word, const StringList& words, int64_t index) {
            return qvlumi::qvLumiOptionWord(settings, word, words, index);
        };
        qv::readExplorerDefaultsFile(program, optionWord, path);
        qvlumi::qvLumiArgumentsCommandLine(input.commandWords, settings, run);
    });
    return 0;
}
