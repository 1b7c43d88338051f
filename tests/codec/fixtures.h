// The fixtures that archive_fixtures.py writes with numpy and zlib, made once
// per test run in a scratch folder, with its manifest split into fields.
#pragma once

#include <filesystem>

#include "tests/oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace archivetest {

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
    std::fclose(f);
    return out;
}

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

struct Fixtures {
    bool ok = false;
    std::string dir;
    std::vector<std::vector<std::string>> lines;
};

inline const Fixtures& fixtures() {
    static const Fixtures made = [] {
        Fixtures f;
        // One folder per test: CTest runs the tests of this binary as
        // separate processes side by side.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        f.dir = std::string("work_") + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "fixtures");
        std::filesystem::remove_all(f.dir);
        if (qvtest::runPythonOracle("tests/codec/archive_fixtures.py", {f.dir}) != 0) return f;
        std::vector<uint8_t> manifest = readFile(f.dir + "/manifest.tsv");
        std::string text(manifest.begin(), manifest.end());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) f.lines.push_back(splitTabs(text.substr(start, end - start)));
            start = end + 1;
        }
        f.ok = !f.lines.empty();
        return f;
    }();
    return made;
}

}  // namespace archivetest
