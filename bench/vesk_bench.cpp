// qvVesk without plots: reading, selecting and the time studies of a
// 10^6-row .qvb file that the benchmark writes first.
// Goal: under 3 s, and peak memory under 3 x the file's numbers
// (8 bytes x 20 columns x rows).
// Run: build/bench/vesk_bench [folder for the scratch files] [rows]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plot/png_writers.h"
#include "plotter/reader.h"
#include "plotter/selection.h"
#include "plotter/settings.h"
#include "plotter/state.h"
#include "plotter/study.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakMegabytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Rows in the condenser's .qvb number layout, streamed to the file.
bool writeQvb(const std::string& path, int64_t rows) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "\n# from qvMerk (benchmark)\n# qvMerk  bench.txt\n\nlat 39.5 long -98.25 amsl 563.0 name Bench\n"
                    "freqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
                    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
                    "AntXTVTCmDop    AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    "
                    "AntRBTVTAvg  AntRBTVTMax\n#        0           1    2\n");
    uint64_t x = 88172645463325252ull;
    auto noise = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return double(x >> 11) / 9007199254740992.0;
    };
    for (int64_t s = 0; s < rows; ++s) {
        const double t = 60511.0 + double(s) / 8640.0;
        std::fprintf(f, "%0.5f %0.3f %0.3f %0.3f %0.3f %0.3e %d %0.1f %0.1f %0.5e", t, std::fmod(s * 0.001, 24.0),
                     40.0, 5.0 + noise(), 80.0 + noise(), -1.5, 1, 180.0, 45.0, noise());
        for (int c = 10; c < 20; ++c) std::fprintf(f, " %0.5e", 1.0 + c + noise());
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const int64_t rows = argc > 2 ? std::atoll(argv[2]) : 1000000;
    const std::string qvbPath = folder + "/vesk_bench.qvb";
    if (!writeQvb(qvbPath, rows)) {
        std::fprintf(stderr, "can not write %s\n", qvbPath.c_str());
        return 1;
    }
    const double before = peakMegabytes();

    qvvesk::PlotterSettings settings;
    settings.qvVeskUseSamplesL = {0, rows - 10};
    settings.qvVeskAntXTVTMaxPluckQtyL = {10, 10};
    settings.qvVeskAntXTVTAvgPluckValL = {-1e300, 1e300};
    settings.qvVeskAntXTVTPluckL = {5};
    qvvesk::PlotterState state;
    state.InputNames = {qvbPath};
    qv::PngWriterPool writers;
    qv::OutputFile studyFile;

    const double t0 = seconds();
    qvvesk::readDataDir(state, writers);
    const double t1 = seconds();
    qvvesk::selectSamples(settings, state, writers);
    const double t2 = seconds();
    state.fileNameLast = folder + "/vesk_bench.qvb";
    qvvesk::openFileStudy(state, studyFile, writers);
    qvvesk::writeFileStudy(state, studyFile);
    qvvesk::closeStudyFile(studyFile, writers);
    const double t3 = seconds();

    const double numbersMegabytes = 8.0 * 20.0 * double(rows) / 1048576.0;
    const double peak = peakMegabytes();
    std::printf("\nrows %lld: read %.3f s, select %.3f s, study %.3f s, total %.3f s (goal < 3 s)\n",
                (long long)rows, t1 - t0, t2 - t1, t3 - t2, t3 - t0);
    std::printf("peak memory %.1f MiB (%.1f before reading) = %.2f x the numbers' %.1f MiB (goal < 3)\n", peak, before,
                peak / numbersMegabytes, numbersMegabytes);
    std::remove(qvbPath.c_str());
    std::remove(state.studyFileName.c_str());
    return 0;
}
