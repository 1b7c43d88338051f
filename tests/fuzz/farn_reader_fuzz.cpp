// Fuzz target: any bytes as one qvFarn radio data file read by the input
// stage. Any input must end either in read spectra or in an orderly fatal
// error, within bounds and without undefined behaviour.
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/reader.h"
#include "fuzz_fatal.h"

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        std::string folder = "/tmp/qv_farn_fuzz_" + std::to_string(getpid());
        std::string mkdir = "mkdir -p " + folder;
        if (std::system(mkdir.c_str()) != 0) __builtin_trap();
        // The reader's progress lines are not what is being tested.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) __builtin_trap();
        return folder + "/obs.txt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    // Both held in static storage so a fatal jump loses no memory on the way.
    static qvmerk::Settings settings;
    static qvmerk::CondenserState state;
    settings = qvmerk::Settings{};
    state = qvmerk::CondenserState{};
    // The first byte picks the data options that change how values are read.
    if (size > 0) {
        settings.qvMerkInputdB = data[0] & 1;
        settings.qvMerkRefMode = (data[0] & 2) ? 10 : 0;
    }
    state.commandString = "qvMerk fuzz";
    state.inputNames = {path};
    if (setjmp(qvfuzz::fatalReturn) == 0) qvmerk::readDataDir(settings, state);
    return 0;
}
