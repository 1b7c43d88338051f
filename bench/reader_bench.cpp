// The condenser's qvFarn reader alone: reads every .txt file of a folder
// (as the input stage does) several times and prints its speed in MB of file
// text per second. Goals: a day in one file at 280 MB/s on one core
// (taskset -c N), 30 files of a day each at 1 GB/s on all cores.
// Run: build/bench/reader_bench FOLDER [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reader_bench FOLDER [runs]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    double bytes = 0.0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt") bytes += double(entry.file_size());
    // The reader's progress lines go to standard output: keep them off the
    // terminal, keep the result on standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        qvmerk::Settings settings;
        qvmerk::CondenserState state;
        state.commandString = "reader_bench";
        state.inputNames = {folder};
        const auto start = std::chrono::steady_clock::now();
        qvmerk::readDataDir(settings, state);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
    }
    std::fprintf(stderr, "reader: %.1f MB in %.3f s (best of %d) = %.0f MB/s\n", bytes / 1e6, best, runs,
                 bytes / 1e6 / best);
    return 0;
}
