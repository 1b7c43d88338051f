// qvVesk: reading, selecting and the time studies of a 10^6-row .qvb file
// that the benchmark writes first; then every plot of a 10^5-row file with
// the default writer threads, and the sidereal family over data with 30-day
// gaps (many runs).
// Goals: reading to study under 3 s, and peak memory under 3 x the file's
// numbers (8 bytes x 20 columns x rows); every plot family grows linearly
// with the samples and runs (compare the times of two row counts).
// Run: build/bench/vesk_bench [folder for the scratch files] [rows] [plot rows]
// (the plots are written into the folder and removed).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "plotter/driver.h"
#include "plotter/families.h"
#include "plotter/plots_by_sample.h"
#include "plotter/single_plots.h"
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

// Rows in the condenser's .qvb number layout, streamed to the file: ten
// seconds apart, and with gapDays > 0 a gap of that many days after every
// 100 samples (so the sidereal family cuts about 31 runs after each gap).
bool writeQvb(const std::string& path, int64_t rows, double gapDays = 0.0) {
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
        const double t = 60511.0 + double(s) / 8640.0 + (gapDays > 0.0 ? double(s / 100) * gapDays : 0.0);
        std::fprintf(f, "%0.5f %0.3f %0.3f %0.3f %0.3f %0.3e %d %0.1f %0.1f %0.5e", t, std::fmod(s * 0.001, 24.0),
                     40.0, 5.0 + noise(), 80.0 + noise(), -1.5, 1, 180.0, 45.0, noise());
        for (int c = 10; c < 20; ++c) std::fprintf(f, " %0.5e", 1.0 + c + noise());
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

// Reads a written .qvb and times each plot stage (only the plots of range).
void benchPlots(const std::string& qvbPath, const char* what, qvvesk::PlotRange range) {
    qvvesk::PlotterSettings settings;
    settings.qvVeskPlotRangeL = range;
    qvvesk::PlotterState state;
    state.inputNames = {qvbPath};
    qv::PlotContext plots;
    qv::setPngThreadLimit(plots.writers, 0);
    qvvesk::readDataDir(state);
    qvvesk::rawPlotPrep(settings, state, plots);
    qv::OutputFile studyFile;  // not opened: the plots never write it
    qvvesk::PlotterRun run{settings, state, plots, studyFile};
    struct Step {
        const char* name;
        void (*run)(qvvesk::PlotterRun&);
    };
    const Step steps[] = {
        {"000-003", qvvesk::plotTimeColumn},       {"010-190", qvvesk::plotColumnsBySample},
        {"191", qvvesk::plotSignalProgression},    {"ra utc sid", qvvesk::plotFamiliesByTime},
        {"481", qvvesk::plotDefinedDayAverage},    {"sorted hist cal slope", qvvesk::plotFamiliesByValue},
    };
    std::string report;
    const double start = seconds();
    for (const Step& step : steps) {
        const double t = seconds();
        step.run(run);
        char line[160];
        std::snprintf(line, sizeof line, "  %-22s %.3f s\n", step.name, seconds() - t);
        report += line;
    }
    qv::joinAllPngWriters(plots.writers);
    std::printf("\n%s, %lld rows:\n%s  all, writers joined      %.3f s\n", what, (long long)state.table.antLen,
                report.c_str(), seconds() - start);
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
    state.inputNames = {qvbPath};
    qv::OutputFile studyFile;

    const double t0 = seconds();
    qvvesk::readDataDir(state);
    const double t1 = seconds();
    qvvesk::selectSamples(settings, state);
    const double t2 = seconds();
    state.fileNameLast = folder + "/vesk_bench.qvb";
    qvvesk::openFileStudy(state, studyFile);
    qvvesk::writeFileStudy(state, studyFile);
    qvvesk::closeStudyFile(studyFile);
    const double t3 = seconds();

    const double numbersMegabytes = 8.0 * 20.0 * double(rows) / 1048576.0;
    const double peak = peakMegabytes();
    std::printf("\nrows %lld: read %.3f s, select %.3f s, study %.3f s, total %.3f s (goal < 3 s)\n",
                (long long)rows, t1 - t0, t2 - t1, t3 - t2, t3 - t0);
    std::printf("peak memory %.1f MiB (%.1f before reading) = %.2f x the numbers' %.1f MiB (goal < 3)\n", peak, before,
                peak / numbersMegabytes, numbersMegabytes);
    std::remove(qvbPath.c_str());
    std::remove(state.studyFileName.c_str());

    // Plots, written into the folder.
    const int64_t plotRows = argc > 3 ? std::atoll(argv[3]) : 100000;
    if (chdir(folder.c_str()) != 0) return 1;
    const std::string plotPath = "vesk_bench_plots.qvb";
    if (!writeQvb(plotPath, plotRows)) return 1;
    benchPlots(plotPath, "every plot", qvvesk::PlotRange{0, 9999});
    if (!writeQvb(plotPath, plotRows, 30.0)) return 1;
    benchPlots(plotPath, "sidereal family, 30-day gaps after every 100 samples", qvvesk::PlotRange{400, 490});
    std::remove(plotPath.c_str());
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("qvVesk", 0) == 0)
            std::filesystem::remove(entry.path());
    return 0;
}
