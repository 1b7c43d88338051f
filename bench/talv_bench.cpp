// qvTalv with every plot, the grid, ball and Mollweide CSV files and a new
// galactic mask, on a .qvb of
// 100,000 samples that the benchmark writes first: a sky survey of drift
// scans, 100 declinations 1.15 degrees apart from -30 degrees, 1000 samples
// round the sky each, with a smooth power in column 14.
// Goal: under 30 s for the whole run.
// Run: build/bench/talv_bench [folder for the scratch files] [samples]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool writeSurvey(const std::string& path, long samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "lat 40.0 long -100.0 amsl 300.0 name Bench Hill\nfreqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
                    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
                    "AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax\n");
    const double pi = 3.141592653589793;
    for (long i = 0; i < samples; ++i) {
        const long scan = i / 1000, k = i % 1000;
        const double raH = std::fmod(double(k) * 24.0 / 1000.0 + double(scan) * 0.013, 24.0);
        const double dec = -30.0 + double(scan) * 1.15;
        const double power = std::exp(-((dec - 20.0) / 15.0) * ((dec - 20.0) / 15.0)) * std::cos(raH / 24.0 * 2 * pi);
        std::fprintf(f, "%.6f %.6f %.6f %.6f %.6f 1 1 180 %.6f 0 0 0 0 0 %.6f 0 0 0 0 0\n", 60370.5 + double(i) / 86400.0,
                     raH, dec, dec - 30.0, raH * 15.0 - 180.0, 90.0 - std::fabs(dec - 40.0), power);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : "talv_bench").string();
    const long samples = argc > 2 ? std::atol(argv[2]) : 100000;
    std::filesystem::create_directories(folder + "/data");
    if (!writeSurvey(folder + "/data/survey.qvb", samples)) {
        std::fprintf(stderr, "can not write %s/data/survey.qvb\n", folder.c_str());
        return 1;
    }
    const std::string command = "cd '" + folder + "' && '" + QV_QVTALV +
                                "' data -qvTalv400Csv 1 -qvTalvBallCsv 0.5 -qvTalvGalCrossingGLatNear 5"
                                " -qvTalvGalCrossingGLonNear 5 -qvTalv500Csv 1 -qvTalv520Csv 1"
                                " -qvTalvMaskOutL benchMask -49.7 -90 > console.txt";
    const double start = seconds();
    const int status = std::system(command.c_str());
    const double elapsed = seconds() - start;
    std::printf("qvTalv, every plot and export, %ld samples: %.2f s (goal: under 30 s)%s\n", samples, elapsed,
                status == 0 ? "" : " -- the run failed, see console.txt");
    return status == 0 && elapsed < 30.0 ? 0 : 1;
}
