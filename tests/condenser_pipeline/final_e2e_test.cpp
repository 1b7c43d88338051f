// End to end through the final signal: the sample generator puts one narrow
// line at a known velocity in the local standard of rest into a day-long drift
// scan, whose velocity correction changes sign during the day. qvMerk's
// Doppler-corrected spectra, read back from the per-sample ifAvg files of the
// plot-087 export, must hold the line within one frequency bin of that
// velocity in every sample; without the correction they must not. A second
// run checks that the .qvb file has every column filled and that the plots
// and exports of the final stages are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLightKmS = 299792.458;
constexpr double kRestMHz = 1420.405751768;
constexpr double kLineKmS = -20.0;
constexpr int kBins = 256;
constexpr double kFreqMinMHz = 1419.2;
constexpr double kFreqMaxMHz = 1421.6;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The data rows of a .qvb file: 20 numbers each.
std::vector<std::vector<double>> qvbRows(const std::string& path) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !(std::isdigit((unsigned char)line[0]) || line[0] == '-')) continue;
        std::istringstream words(line);
        std::vector<double> row;
        for (std::string w; words >> w;) row.push_back(w == "nan" ? NAN : std::stod(w));
        rows.push_back(row);
    }
    return rows;
}

struct Spectrum {
    std::vector<double> freq, value;
};

// The files of an ifAvg folder in name order: frequency and value per line
// after the first line.
std::vector<Spectrum> ifAvgSpectra(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Spectrum> spectra;
    for (const std::string& name : names) {
        std::istringstream in(readText(name));
        std::string first;
        std::getline(in, first);
        Spectrum s;
        double f, v;
        while (in >> f >> v) {
            s.freq.push_back(f);
            s.value.push_back(v);
        }
        spectra.push_back(s);
    }
    return spectra;
}

// The line's centre in bins: the centroid, above the median, of the bins
// around the highest one that stand above half its height.
double lineCentreBin(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const double base = sorted[sorted.size() / 2];
    const size_t peak = size_t(std::max_element(v.begin(), v.end()) - v.begin());
    const double half = base + (v[peak] - base) * 0.5;
    size_t lo = peak, hi = peak;
    while (lo > 0 && v[lo - 1] > half) --lo;
    while (hi + 1 < v.size() && v[hi + 1] > half) ++hi;
    double w = 0.0, s = 0.0;
    for (size_t j = lo; j <= hi; ++j) {
        w += double(j) * (v[j] - base);
        s += v[j] - base;
    }
    return w / s;
}

std::string generate(const std::string& scratch, const std::string& options) {
    const std::string obs = scratch + "/obs";
    EXPECT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + obs + "' " + options + " > '" + scratch +
                               "/sampleobs.txt' 2>&1"),
              0);
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(obs)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files.empty() ? std::string() : files.back().substr(0, files.back().size() - 4);
}

// Runs qvMerk on ../obs inside scratch/folder.
void condense(const std::string& scratch, const std::string& folder, const std::string& options) {
    fs::create_directories(scratch + "/" + folder);
    ASSERT_EQ(qvtest::runShell("cd '" + scratch + "/" + folder + "' && " + QV_MERK_PROGRAM + " ../obs " + options +
                               " > console.txt 2>&1"),
              0)
        << scratch << "/" << folder << "/console.txt";
}

TEST(FinalSignalEndToEnd, DopplerCorrectedLineStaysAtItsLsrVelocityAllDay) {
    const std::string scratch = qvtest::freshTestFolder();
    const std::string stem = generate(scratch, "--samples 97 --interval-s 900 --files 4 --seed 5 --line-kms -20");
    ASSERT_FALSE(stem.empty());
    condense(scratch, "corrected", "-qvMerk087Csv 2 -qvMerkPlotRangeL 87 87");
    condense(scratch, "uncorrected", "-qvMerk087Csv 2 -qvMerkPlotRangeL 87 87 -qvMerkUseVlsr 0");

    const auto rows = qvbRows(scratch + "/corrected/" + stem + ".qvb");
    const auto spectra = ifAvgSpectra(scratch + "/corrected/" + stem);
    const auto raw = ifAvgSpectra(scratch + "/uncorrected/" + stem);
    ASSERT_EQ(rows.size(), 87u);  // every tenth of the 97 samples is a REF sample
    ASSERT_EQ(spectra.size(), rows.size());
    ASSERT_EQ(raw.size(), rows.size());

    const double step = (kFreqMaxMHz - kFreqMinMHz) / (kBins - 1);
    const double expectedBin = (kRestMHz * (1.0 - kLineKmS / kLightKmS) - kFreqMinMHz) / step;
    int positive = 0, negative = 0, rawOff = 0;
    for (size_t s = 0; s < rows.size(); ++s) {
        ASSERT_EQ(spectra[s].value.size(), size_t(kBins));
        EXPECT_NEAR(spectra[s].freq[10], kFreqMinMHz + 10 * step, 1e-8);
        const double vlsr = rows[s][5];
        positive += vlsr > 10.0;  // beyond five bins either way
        negative += vlsr < -10.0;
        EXPECT_NEAR(lineCentreBin(spectra[s].value), expectedBin, 1.0) << "sample " << s << ", VLSR " << vlsr;
        rawOff += std::fabs(lineCentreBin(raw[s].value) - expectedBin) > 5.0;
    }
    EXPECT_GT(positive, 10);
    EXPECT_GT(negative, 10);
    // Without the correction the line wanders: the check above can fail.
    EXPECT_GT(rawOff, 20);
}

TEST(FinalSignalEndToEnd, QvbColumnsPlotsAndExportsOfTheFinalStages) {
    const std::string scratch = qvtest::freshTestFolder();
    const std::string stem = generate(scratch, "--samples 120 --bins 128 --seed 9 --files 2");
    ASSERT_FALSE(stem.empty());
    condense(scratch, "run",
             "-qvMerk087Csv 1 -qvMerkAntXTVTPluck 0 -qvMerkAntXTVTSmooth 2 -qvMerkAntXTVTFreqBinsClipL 20 108 "
             "-qvMerkPlotRangeL 81 399");
    const std::string dir = scratch + "/run/";
    const std::string console = readText(dir + "console.txt");
    EXPECT_NE(console.find("\n   createAntXTV ===============\n"), std::string::npos);
    EXPECT_NE(console.find("\n   qvMerkAntXTVTPluckDo ===============\n"), std::string::npos);
    EXPECT_NE(console.find("\n   qvMerkAntXTVTSmoothDo 2 ===============\n"), std::string::npos);
    EXPECT_NE(console.find("Frequency study of AntXT"), std::string::npos);

    // 108 Ant samples, less the plucked one; every column a number, and
    // the summary columns of the final stages no longer at their zero start.
    const auto rows = qvbRows(dir + stem + ".qvb");
    ASSERT_EQ(rows.size(), 107u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 20u);
        for (double v : row) EXPECT_TRUE(std::isfinite(v));
        for (int c = 9; c < 20; ++c) EXPECT_NE(row[size_t(c)], 0.0) << "column " << c;
        EXPECT_GE(row[19], row[18]);  // the maximum is not below the mean
    }

    // Mesh CSV of the 88 clipped bins: a header, the means of groups of
    // 107 / (107 / 4) + 1 = 5 samples (22 groups) and the last group again,
    // then the closing empty line.
    std::istringstream csv(readText(dir + "qvMerk087antRBTVTMsh.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 23u + 1u);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 88);
    EXPECT_EQ(lines[1].substr(0, 3), "0.,");
    EXPECT_EQ(lines[22].substr(lines[22].find(',')), lines[23].substr(lines[23].find(',')));
    EXPECT_TRUE(lines.back().empty());

    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") files.insert(e.path().filename().string());
    for (const char* name :
         {"qvMerk081antRBT.png", "qvMerk082antRBTV.png", "qvMerk086antRBTVT0.png", "qvMerk087antRBTVT.png",
          "qvMerk088antRBTVTByFreqAvgFall.png", "qvMerk096antRBTVTMax0.png", "qvMerk097antRBTVTMax.png",
          "qvMerk098antRBTVTByFreqMaxFall.png", "qvMerk100timeUtcMjd.png", "qvMerk109antXTVTCmDop.png",
          "qvMerk118antRBTVTAvg.png", "qvMerk119antRBTVTMax.png", "qvMerk191sigProg.png", "qvMerk281antRBTAvg.png",
          "qvMerk282antRBTVAvg.png", "qvMerk287antRBTVTAvg.png", "qvMerk297antRBTVTMax.png",
          "qvMerk381antRBTByFreqAvg.png", "qvMerk382antRBTByFreqAvgRfi.png", "qvMerk383antRBTVByFreqAvg.png",
          "qvMerk386antRBTVTByFreqAvg0.png", "qvMerk387antRBTVTByFreqAvg.png", "qvMerk388antRBTVTByFreqAvgAll.png",
          "qvMerk391ByFreqAvg.png", "qvMerk392ByFreqAvg.png", "qvMerk393antRBTByFreqMax.png",
          "qvMerk394antRBTVByFreqMax.png", "qvMerk396antRBTVTByFreqMax0.png", "qvMerk397antRBTVTByFreqMax.png",
          "qvMerk398antRBTVTByFreqMaxAll.png", "qvMerk399AntByFreq0.png"})
        EXPECT_EQ(files.count(name), 1u) << name;

    const std::string manifest = dir + "manifest.txt";
    std::ofstream out(manifest);
    const std::pair<const char*, const char*> checks[] = {
        {"qvMerk087antRBTVT.png", "distinct=200"},
        {"qvMerk382antRBTByFreqAvgRfi.png", "colour=008000"},
        {"qvMerk191sigProg.png", "colour=008000 colour=0000ff colour=ee82ee colour=ffa500 colour=ff0000"},
        {"qvMerk287antRBTVTAvg.png", "colour=008000"},
    };
    for (const auto& [file, check] : checks) out << dir << file << " 1500 2800 1200 1700 " << check << "\n";
    out.close();
    EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_PLOTS_TEST_DIR) + "/png_check.py", {manifest}), 0) << manifest;
}

}  // namespace
