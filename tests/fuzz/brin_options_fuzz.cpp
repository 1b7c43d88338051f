// Fuzz target: the galaxy explorer's settings stage. One input is a defaults
// file and a command line (split at the first zero byte); both are read, then
// the edge levels are made whole and listed as the echo lists them.
#include "explorer_common/defaults_file.h"
#include "explorer_fuzz.h"
#include "galaxy/driver.h"
#include "galaxy/settings.h"
#include "galaxy/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ExplorerInput input = fuzz::splitExplorerInput(data, size);
    const String path = fuzz::writeDefaultsScratchFile(input.defaultsText);
    qvbrin::Settings settings;
    qvbrin::RunState run;
    fuzz::untilExplorerExit([&] {
        const qv::ExplorerProgram program = qvbrin::qvBrinProgram();
        const qv::OptionRoutine optionWord = [&settings](const String& word, const StringList& words, int64_t index) {
            return qvbrin::qvBrinOptionWord(settings, word, words, index);
        };
        qv::readExplorerDefaultsFile(program, optionWord, path);
        qvbrin::qvBrinArgumentsCommandLine(input.commandWords, settings, run);
        qvbrin::truncateEdgeLevels(settings);
        (void)qvbrin::levelListText(settings);
    });
    return 0;
}
