// Fuzz target: the data analysis plotter's settings stage. One input is a
// defaults file and a command line (split at the first zero byte); both are
// read, then the settings echo and the settings check run on what they left.
#include "explorer_fuzz.h"
#include "plotter/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ExplorerInput input = fuzz::splitExplorerInput(data, size);
    const String path = fuzz::writeDefaultsScratchFile(input.defaultsText);
    qvvesk::PlotterSettings settings;
    StringList inputNames;
    fuzz::untilExplorerExit([&] {
        qvvesk::qvVeskArgumentsFile(path, settings);
        qvvesk::qvVeskArgumentsCommandLine(input.commandWords, settings, inputNames);
        (void)qvvesk::settingsEchoText(settings, "qvVesk");
        (void)qvvesk::settingsProblem(settings);
    });
    return 0;
}
