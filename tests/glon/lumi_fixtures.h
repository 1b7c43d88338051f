// Archives and runs shared by the longitude explorer's tests: GLon-layout
// archives built member by member (so a test can leave one out or change a
// shape), and qvLumi run in a scratch folder (a qvtest::ScratchDir of its
// own, so that test runs of several builds at once never share one).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../condenser/run_qvmerk.h"
#include "codec/npy.h"
#include "codec/npz_writer.h"

namespace lumitest {

const std::string kLumiExe = QV_LUMI_PATH;
const std::string kGalGenExe = QV_GALGEN_PATH;

// A GLon-layout archive: bins rows; latitude b gets counts n (from latCounts)
// and every row value n * perSpectrum(row). near < 0 leaves the half-width
// member out.
inline std::vector<qv::NpzMember> glonMembers(int64_t bins, double centre, double near,
                                              const std::vector<std::pair<int, double>>& latCounts,
                                              double perSpectrum = 2.0, const std::string& obs = "FixtureObs") {
    std::vector<double> sums(size_t(bins * 181), 0.0);
    std::vector<double> counts(181, 0.0);
    for (const auto& [lat, n] : latCounts) {
        counts[size_t(lat + 90)] += n;
        for (int64_t r = 0; r < bins; ++r) sums[size_t(r * 181 + lat + 90)] += n * perSpectrum;
    }
    std::vector<qv::NpzMember> members;
    members.push_back(qv::npzEntryStr("fileObsName", obs));
    members.push_back(qv::npzEntryF8("fileFreqMin", 1419.2));
    members.push_back(qv::npzEntryF8("fileFreqMax", 1421.6));
    members.push_back(qv::npzEntryF8x2("velGLatP90", sums.data(), bins, 181));
    members.push_back(qv::NpzMember{"velGLatP90Count", qv::npyBytes("<f8", "(181,)", counts.data(), 181 * 8)});
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLonCenter", centre));
    if (near >= 0.0) members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLonNear", near));
    return members;
}

inline void dropMember(std::vector<qv::NpzMember>& members, const std::string& name) {
    for (size_t k = 0; k < members.size(); ++k)
        if (members[k].name == name) {
            members.erase(members.begin() + std::ptrdiff_t(k));
            return;
        }
}

inline void writeArchive(const std::filesystem::path& path, const std::vector<qv::NpzMember>& members) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(qv::writeNpzArchive(path.string(), members)) << path;
}

inline qvtest::RunResult runLumi(const std::vector<std::string>& words, const std::filesystem::path& dir) {
    return qvtest::runProgram(kLumiExe, words, dir.string());
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace lumitest
