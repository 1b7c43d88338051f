// qvTalv with every plot on a 100,000-sample .qvb file that the benchmark
// writes first: drift scans at declinations -30 to +80 degrees, so every RaDec
// and galactic map is drawn. Goal: under 30 s for the whole run.
// Run: build/bench/talv_bench [folder for the scratch files] [samples]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// J2000 equatorial to galactic (the transpose of the galactic-to-equatorial rotation).
void galacticOf(double raDeg, double decDeg, double& lDeg, double& bDeg) {
    const double d2r = 0.017453292519943295;
    const double x = std::cos(decDeg * d2r) * std::cos(raDeg * d2r);
    const double y = std::cos(decDeg * d2r) * std::sin(raDeg * d2r);
    const double z = std::sin(decDeg * d2r);
    const double gx = -0.0548755604162154 * x - 0.873437090234885 * y - 0.4838350155487132 * z;
    const double gy = 0.4941094278755837 * x - 0.4448296299600112 * y + 0.746982244497219 * z;
    const double gz = -0.8676661490190047 * x - 0.1980763734312015 * y + 0.4559837761750669 * z;
    lDeg = std::atan2(gy, gx) / d2r;
    bDeg = std::atan2(gz, std::sqrt(gx * gx + gy * gy)) / d2r;
}

bool writeQvb(const std::string& path, long samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "lat 40.0 long -100.0 amsl 300.0 name Bench\nfreqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
                    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
                    "AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax\n");
    const long scans = 23;  // one drift scan every 5 degrees of declination
    for (long i = 0; i < samples; ++i) {
        const long scan = i % scans;
        const double dec = -30.0 + 5.0 * double(scan);
        const double raH = 24.0 * double(i / scans) / double(samples / scans + 1);
        double l = 0.0, b = 0.0;
        galacticOf(raH * 15.0, dec, l, b);
        const double power = 100.0 + 50.0 * std::exp(-b * b / 50.0);
        std::fprintf(f, "%.6f %.6f %.4f %.4f %.4f 0.0 1 180.0 %.4f", 60370.0 + double(i) * 1e-5, raH, dec, b, l,
                     90.0 - std::fabs(dec - 40.0));
        for (int c = 9; c < 20; ++c) std::fprintf(f, " %.4f", power + c);
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const long samples = argc > 2 ? std::atol(argv[2]) : 100000;
    const std::string qvb = folder + "/talv_bench.qvb";
    if (!writeQvb(qvb, samples)) {
        std::fprintf(stderr, "can not write %s\n", qvb.c_str());
        return 2;
    }
    const std::string command = "cd '" + folder + "' && '" QV_QVTALV "' talv_bench.qvb -qvTalvPlotRangeL 0 9999 "
                                "-qvTalvGalCrossingGLatNear 5 -qvTalvGalCrossingGLonNear 5 "
                                "-qvTalvMaskOutL talv_bench_mask -49.7 -90 > talv_bench.log 2>&1";
    const double start = seconds();
    const int status = std::system(command.c_str());
    const double elapsed = seconds() - start;
    std::printf("qvTalv, every plot, %ld samples: %.2f s (goal 30 s), exit status %d\n", samples, elapsed, status);
    return status == 0 && elapsed < 30.0 ? 0 : 1;
}
