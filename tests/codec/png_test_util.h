// Helpers of the PNG tests: a fresh folder per test and a list of checks that
// the independent oracle (png_oracle.py: zlib, PIL, pngcheck, numpy) runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/containers.h"
#include "tests/oracle.h"

namespace pngtest {

// An empty folder for the running test, below the test's working directory.
inline std::string testDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string("work_") + info->test_suite_name() + "_" + info->name();
    for (char& c : dir)
        if (c == '/') c = '_';
    std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir;
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (size > 0) {
        ASSERT_EQ(std::fwrite(data, 1, size, f), size);
    }
    ASSERT_EQ(std::fclose(f), 0);
}

inline void writeBytes(const std::string& path, const qv::ByteArray& data) {
    writeBytes(path, data.data(), data.size());
}

inline qv::ByteArray readBytes(const std::string& path) {
    qv::ByteArray out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
    std::fclose(f);
    return out;
}

inline qv::ByteArray randomBytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    qv::ByteArray out(count);
    for (uint8_t& b : out) b = uint8_t(rng());
    return out;
}

// A small picture with what plots hold: white ground, a black frame, a
// coloured anti-aliased curve and a noisy colour-mapped patch.
inline qv::ByteArray plotLikePicture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    qv::ByteArray rgb(size_t(width) * height * 3, 255);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    for (int x = 5; x < width - 5; ++x) {
        put(x, 5, 0, 0, 0);
        put(x, height - 6, 0, 0, 0);
    }
    for (int y = 5; y < height - 5; ++y) {
        put(5, y, 0, 0, 0);
        put(width - 6, y, 0, 0, 0);
    }
    for (int x = 6; x < width - 6; ++x) {
        double y = height / 2.0 + height / 4.0 * std::sin(x * 0.05);
        int yi = int(y);
        double f = y - yi;
        put(x, yi, uint8_t(255 * f), uint8_t(255 * f), 255);
        put(x, yi + 1, uint8_t(255 * (1 - f)), uint8_t(255 * (1 - f)), 255);
    }
    for (int y = height / 8; y < height / 3; ++y) {
        for (int x = width / 2; x < width - 10; ++x) {
            double t = 0.5 + 0.4 * std::sin(x * 0.1) * std::cos(y * 0.07) + 0.05 * (int(rng() % 100) - 50) / 50.0;
            t = std::min(1.0, std::max(0.0, t));
            double blue = std::max(0.0, std::sin(6.283 * t));
            put(x, y, uint8_t(255 * std::sqrt(t)), uint8_t(255 * t * t * t), uint8_t(255 * blue));
        }
    }
    return rgb;
}

// Checks for the oracle, one line each, fields joined by tabs.
struct Oracle {
    std::string manifest;
    std::vector<std::string> lines;

    explicit Oracle(const std::string& dir) : manifest(dir + "/checks.tsv") {}

    void add(const std::vector<std::string>& fields) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
        lines.push_back(line);
    }

    // Runs every check; true when all passed (failures are printed).
    bool run() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        writeBytes(manifest, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return qvtest::runPythonOracle("tests/codec/png_oracle.py", {manifest}) == 0;
    }
};

}  // namespace pngtest
