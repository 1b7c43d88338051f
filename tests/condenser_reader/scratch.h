// Small helpers of the condenser reader tests: a scratch folder per test,
// whole-file reads and writes, and the console text of a fatal exit.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"

namespace readertest {

inline std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder under the test's working directory and a clean settings
// record and working state.
class ScratchTest : public ::testing::Test {
protected:
    std::string dir;
    qvmerk::Settings settings;
    qvmerk::CondenserState state;

    void resetRecords() {
        settings = qvmerk::Settings{};
        state = qvmerk::CondenserState{};
    }

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::absolute(std::string("scratch_") + info->test_suite_name() + "_" + info->name())
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFileText(path, text);
        return path;
    }

    // Runs body in a child process that must end with exit code 1; returns
    // what it printed on standard output.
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
};

// What fatalError prints before its trailing newlines.
inline std::string fatalFrame(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\a\n";
}

}  // namespace readertest
