// Small helpers of the signal-stage tests: matrices from value lists, NaN-aware
// comparisons, a scratch folder per test for any PNG file, and the console
// text of a fatal exit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/sample_table.h"
#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "runtime/text.h"

namespace pipelinetest {

using Values = std::vector<double>;

inline qv::SpectraMatrix matrixOf(int64_t rows, int64_t bins, const Values& values) {
    qv::SpectraMatrix m;
    m.rows = rows;
    m.rowLength = bins;
    m.values = values;
    return m;
}

// Equal, NaN equal to NaN.
inline bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

inline std::string text(const Values& v) {
    std::string s;
    for (double x : v) s += qv::formatFloatRepr(x) + " ";
    return s;
}

inline Values rowValues(const qv::SpectraMatrix& m, int64_t r) {
    return Values(m.row(r), m.row(r) + m.rowLength);
}

inline std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Defaults, no plot requested, a folder of the test's own as working folder.
class StageTest : public ::testing::Test {
protected:
    qvmerk::Settings settings;
    qvmerk::CondenserState state;
    qv::PlotContext plots;
    std::string dir;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::absolute(std::string("work_") + info->test_suite_name() + "_" + info->name())
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        settings.qvMerkAntBaselineFreqBinsFracL = {0.0, 0.2344, 0.7656, 1.0};
        settings.qvMerkAntRABaselineFreqBinsFracL = {0.0, 0.2344, 0.7656, 1.0};
        settings.qvMerk399SignalSampleByFreqBinL = {10, 0};
        state.dataFileName = "obs/test.txt";
    }
    void TearDown() override {
        qv::joinAllPngWriters(plots.writers);
        std::filesystem::current_path(home_);
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    // Runs body in a child process that must end with exit code 1; returns
    // what it printed.
    template <typename Body>
    std::string fatalOutput(Body body) {
        const std::string out = dir + "/fatal_stdout.txt";
        std::remove(out.c_str());
        EXPECT_EXIT(
            {
                if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(3);
                body();
            },
            ::testing::ExitedWithCode(1), "");
        return readFileText(out);
    }

    std::filesystem::path home_;
};

// The message as the fatal exit frames it.
inline std::string fatalFrame(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\a\n";
}

}  // namespace pipelinetest
