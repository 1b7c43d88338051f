// Fuzz target: any bytes as the condenser's settings stage input. The bytes
// up to the first NUL are the program directory's qvDefaults.txt; the rest,
// split at line feeds, are the command words. Any input must end in settings
// or an orderly fatal error, within bounds and without undefined behaviour.
// The help words (which print the help and end the program) are dropped, and
// so are words beginning with "/", so no run reads files outside the
// scratch folder.
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/settings_stage.h"
#include "fuzz_fatal.h"
#include "runtime/ascii.h"

namespace {

// The scratch folder; the program name lies in its subfolder "bin", which
// holds the defaults file. The run's current directory must hold none.
const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string path = "/tmp/qv_options_fuzz_" + std::to_string(getpid());
        std::string mkdir = "mkdir -p " + path + "/bin";
        if (std::system(mkdir.c_str()) != 0) __builtin_trap();
        if (std::freopen("/dev/null", "w", stdout) == nullptr) __builtin_trap();
        return path;
    }();
    return folder;
}

bool droppedWord(std::string_view word) {
    using qv::equalsIgnoreAsciiCase;
    return equalsIgnoreAsciiCase(word, "-help") || equalsIgnoreAsciiCase(word, "--help") ||
           equalsIgnoreAsciiCase(word, "-h") || equalsIgnoreAsciiCase(word, "--h") ||
           (!word.empty() && word[0] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = scratchFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t nul = bytes.find('\0');
    const std::string_view defaults = bytes.substr(0, nul);
    const std::string defaultsPath = folder + "/bin/qvDefaults.txt";
    std::FILE* f = std::fopen(defaultsPath.c_str(), "wb");
    if (f == nullptr) __builtin_trap();
    if (!defaults.empty() && std::fwrite(defaults.data(), 1, defaults.size(), f) != defaults.size())
        __builtin_trap();
    std::fclose(f);
    // Held in static storage so a fatal jump loses no memory on the way.
    static qv::StringList args;
    static qvmerk::Settings settings;
    static qvmerk::CondenserState state;
    static std::string programName;
    args.clear();
    if (nul != std::string_view::npos) {
        std::string_view rest = bytes.substr(nul + 1);
        for (;;) {
            const size_t end = rest.find('\n');
            const std::string_view word = rest.substr(0, end);
            if (!droppedWord(word)) args.emplace_back(word);
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    if (args.empty()) args.emplace_back("obs");
    settings = qvmerk::Settings{};
    state = qvmerk::CondenserState{};
    programName = folder + "/bin/qvMerk";
    if (setjmp(qvfuzz::fatalReturn) == 0) qvmerk::qvMerkArgumentsCommandLine(args, programName, settings, state);
    return 0;
}
