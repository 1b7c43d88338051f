// qvGalGen: writes model-galaxy archives for the explorers.
//
//   qvGalGen [options] stem
//     -bins N            frequency bins (default 256)
//     -freq MIN MAX      frequency range in MHz (default 1419.2 1421.6)
//     -profile box|gauss line profile (default gauss)
//     -width KMS         box full width or Gaussian sigma in km/s (default 12)
//     -lons A B STEP     longitudes A, A + STEP, ... up to B (default -180 180 1)
//     -spectra BASE SPREAD  spectra per longitude: BASE + (k * 7) % SPREAD (default 20 1)
//     -obs NAME          observatory name (default ModelObs)
//     -ring KPC          gas only in a thin ring at this galactocentric radius (kpc)
//     -glon C            also write a *GLon.npz archive for centre longitude C (repeatable)
//
// Writes stem + "p00.0Gal.npz" and stem + "p%05.1fGLon.npz" (n... for negative
// centres) in the current directory and prints one "wrote" line per archive.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/npz_writer.h"
#include "tools/galgen/galgen.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: qvGalGen [-bins N] [-freq MIN MAX] [-profile box|gauss] [-width KMS] [-lons A B STEP]\n"
                 "                [-spectra BASE SPREAD] [-obs NAME] [-ring KPC] [-glon C]... stem\n");
    return 2;
}

bool write(const std::string& path, const std::vector<qv::NpzMember>& members) {
    if (!qv::writeNpzArchive(path, members)) {
        std::fprintf(stderr, "qvGalGen: can not write %s\n", path.c_str());
        return false;
    }
    std::printf("   wrote %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qvgalgen::ModelOptions options;
    std::vector<double> glonCentres;
    int lonA = -180, lonB = 180, lonStep = 1;
    std::string stem;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const auto need = [&](int n) { return i + n < argc; };
        if (word == "-bins" && need(1)) {
            options.bins = std::atoll(argv[++i]);
        } else if (word == "-freq" && need(2)) {
            options.freqMinMHz = std::atof(argv[++i]);
            options.freqMaxMHz = std::atof(argv[++i]);
        } else if (word == "-profile" && need(1)) {
            const std::string kind = argv[++i];
            if (kind != "box" && kind != "gauss") return usage();
            options.profile = kind == "box" ? qvgalgen::LineProfile::Box : qvgalgen::LineProfile::Gauss;
        } else if (word == "-width" && need(1)) {
            options.widthKmS = std::atof(argv[++i]);
        } else if (word == "-lons" && need(3)) {
            lonA = std::atoi(argv[++i]);
            lonB = std::atoi(argv[++i]);
            lonStep = std::atoi(argv[++i]);
        } else if (word == "-spectra" && need(2)) {
            options.spectraBase = std::atoll(argv[++i]);
            options.spectraSpread = std::atoll(argv[++i]);
        } else if (word == "-obs" && need(1)) {
            options.obsName = argv[++i];
        } else if (word == "-ring" && need(1)) {
            options.ringRadiusKpc = std::atof(argv[++i]);
        } else if (word == "-glon" && need(1)) {
            glonCentres.push_back(std::atof(argv[++i]));
        } else if (!word.empty() && word[0] != '-' && stem.empty()) {
            stem = word;
        } else {
            return usage();
        }
    }
    if (stem.empty() || options.bins < 2 || lonStep < 1 || options.widthKmS <= 0.0) return usage();
    for (int lon = lonA; lon <= lonB; lon += lonStep) options.longitudes.push_back(lon);
    if (!write(stem + "p00.0Gal.npz", qvgalgen::galArchiveMembers(options))) return 1;
    for (double centre : glonCentres) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, centre < 0.0 ? "n%05.1fGLon.npz" : "p%05.1fGLon.npz",
                      centre < 0.0 ? -centre : centre);
        if (!write(stem + suffix, qvgalgen::glonArchiveMembers(options, centre))) return 1;
    }
    return 0;
}
