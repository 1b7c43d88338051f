// qvLumi's two heavy paths:
// - the arm maps 580, 581 and 582 of one centre whose data has 1,024
//   velocity bins and spectra at every latitude (goal: under 2 s for the
//   three maps, each triangulating its points and filling its grid, drawn
//   and written), also with every bin inside the terminal velocity (about
//   370,000 points);
// - reading for 72 centres over 72 model archives as the reader does: every
//   archive opened for the first centre, later only by the centres whose
//   window holds it (timed, no goal).
// Run: build/bench/lumi_bench [folder for the scratch files]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "codec/npz_writer.h"
#include "glon/arms.h"
#include "glon/driver.h"
#include "glon/reader.h"
#include "plot/png_writers.h"
#include "tools/galgen/galgen.h"

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Standard output to /dev/null while the progress lines would flood it.
struct QuietStdout {
    int saved = -1;
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// A data set of one centre: the model galaxy's spectrum at every latitude,
// 1,024 bins, ten spectra per latitude.
qvlumi::GLonDataSet modelDataSet(double gLon, int64_t bins) {
    qvgalgen::ModelOptions options;
    options.bins = bins;
    qvlumi::GLonDataSet data;
    data.gLonCenter = gLon;
    data.fileFreqMin = options.freqMinMHz;
    data.fileFreqMax = options.freqMaxMHz;
    data.fileFreqBinQty = bins;
    data.velGLatP90.assign(size_t(bins * 181), 1.0);
    data.velGLatP90Count.assign(181, 10);
    for (int lat = -90; lat <= 90; ++lat) {
        const qv::DoubleArray spectrum = qvgalgen::modelSpectrum(options, gLon, lat);
        for (int64_t r = 0; r < bins; ++r) data.velGLatP90[size_t(r * 181 + lat + 90)] = spectrum[size_t(r)];
    }
    data.velGLatP90CountSum = 1810;
    data.velGLatP90CountNonzero = 181;
    data.fileNameLast = "benchGLon.npz";
    data.fileObsName = "Bench";
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "lumi_bench_files";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    // Arm maps of one centre: the model's own velocity range, and the worst
    // case where every bin lies between 0 and the terminal velocity, so that
    // both solutions give every bin of every latitude a point (370,688).
    for (double gLon : {30.0, 60.0, -30.0}) {
        qvlumi::GLonDataSet data = modelDataSet(std::fabs(gLon), 1024);
        {
            QuietStdout quiet;
            qvlumi::plotPrep(data);
        }
        if (gLon < 0.0) {
            for (int64_t j = 0; j < 1024; ++j) data.velocityAxis[size_t(j)] = 1.0 + 108.0 * double(j) / 1023.0;
            gLon = -gLon;
        }
        qvlumi::ArmPointSet points;
        qvlumi::pushArmPoints(data, points, qvlumi::kinematicDistance(data, 1, 4.0, true), -90, 90, 1.0);
        qvlumi::pushArmPoints(data, points, qvlumi::kinematicDistance(data, -1, 4.0, true), -90, 90, 1.0);
        double t0 = seconds();
        const qv::DoubleArray zi = qvlumi::armMapGrid(data, 580);
        const double gridSeconds = seconds() - t0;

        qvlumi::Settings settings;
        qvlumi::RunState run;
        qv::PlotContext plots;
        plots.titleText = "bench";
        t0 = seconds();
        {
            QuietStdout quiet;
            for (int32_t n : {580, 581, 582}) qvlumi::plotGalArmsSunImage(settings, data, run, plots, n);
            qv::joinAllPngWriters(plots.writers);
        }
        const double mapsSeconds = seconds() - t0;
        std::printf("centre %5.1f: %zu points for plot 580, its grid %.3f s; plots 580-582 drawn and written %.3f s "
                    "(goal < 2 s)\n",
                    gLon, points.x.size(), gridSeconds, mapsSeconds);
    }

    // 72 centres over 72 archives of 256 bins.
    qvgalgen::ModelOptions options;
    std::filesystem::create_directories("archives");
    for (int k = 0; k < 72; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "archives/modelp%05.1fGLon.npz", 5.0 * k);
        if (!qv::writeNpzArchive(name, qvgalgen::glonArchiveMembers(options, 5.0 * k))) return 1;
    }
    qvlumi::Settings settings;
    qvlumi::RunState run;
    run.inputNames = {"archives"};
    qvlumi::GLonDataSet data;
    const double t0 = seconds();
    {
        QuietStdout quiet;
        for (int k = 0; k < 72; ++k) {
            data.gLonCenter = 5.0 * k;
            qvlumi::readDataDir(settings, run, data);
        }
    }
    std::printf("72 centres over 72 archives (256 bins): %.3f s\n", seconds() - t0);
    return 0;
}
