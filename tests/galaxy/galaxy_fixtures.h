// Archives and runs shared by the galaxy explorer's tests: Gal-layout
// archives built member by member (so a test can leave one out or give it
// another shape), the model galaxy's archives, and qvBrin run in a scratch
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../condenser/run_qvmerk.h"
#include "../explorer_settings/child_run.h"
#include "codec/npy.h"
#include "codec/npz_writer.h"
#include "explorer_common/velocity_axis.h"
#include "galaxy/reader.h"
#include "galaxy/velocity_map.h"
#include "tools/galgen/galgen.h"

namespace galtest {

const std::string kBrinExe = QV_BRIN_PATH;

// The members of a small Gal-layout archive: bins rows, the count of longitude
// column c given by counts (missing entries 0), every matrix value of a column
// = its count times value(row, column).
inline std::vector<qv::NpzMember> galMembers(int64_t bins, const std::vector<std::pair<int, int64_t>>& lonCounts,
                                             double scale = 1.0, const std::string& obsName = "FixtureObs") {
    std::vector<double> sums(size_t(bins * 361), 0.0);
    std::vector<int64_t> counts(361, 0), decCounts(181 * 361, 0);
    for (const auto& [lon, n] : lonCounts) {
        const int c = lon + 180;
        counts[size_t(c)] += n;
        decCounts[size_t(90 * 361 + c)] += n;
        for (int64_t r = 0; r < bins; ++r) sums[size_t(r * 361 + c)] += double(n) * scale * double(r + 1) * 0.5;
    }
    std::vector<qv::NpzMember> members;
    members.push_back(qv::npzEntryStr("fileObsName", obsName));
    members.push_back(qv::npzEntryF8("fileFreqMin", 1420.0));
    members.push_back(qv::npzEntryF8("fileFreqMax", 1421.0));
    members.push_back(qv::NpzMember{"fileFreqBinQty", qv::npyBytes("<i8", "()", &bins, 8)});
    members.push_back(qv::npzEntryF8x2("velGLonP180", sums.data(), bins, 361));
    members.push_back(qv::npzEntryI8x1("velGLonP180Count", counts.data(), 361));
    members.push_back(qv::NpzMember{"galDecP90GLonP180Count",
                                    qv::npyBytes("<i8", "(181, 361)", decCounts.data(), 181 * 361 * 8)});
    members.push_back(qv::npzEntryStr("antXTVTName", "AntRBTVT"));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLatCenter", 0.0));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLatNear", 5.0));
    return members;
}

inline void dropMember(std::vector<qv::NpzMember>& members, const std::string& name) {
    for (size_t k = 0; k < members.size(); ++k)
        if (members[k].name == name) {
            members.erase(members.begin() + std::ptrdiff_t(k));
            return;
        }
}

inline void replaceMember(std::vector<qv::NpzMember>& members, qv::NpzMember member) {
    for (qv::NpzMember& m : members)
        if (m.name == member.name) m = std::move(member);
}

inline void writeArchive(const std::string& path, const std::vector<qv::NpzMember>& members) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(qv::writeNpzArchive(path, members)) << path;
}

// qvBrin with the words, run in dir.
inline qvtest::RunResult runBrin(const std::vector<std::string>& words, const std::string& dir) {
    return qvtest::runProgram(kBrinExe, words, dir);
}

// Writes a generated model archive into dir/m and reads it the way the run
// does, velocity axis included.
inline qvbrin::GalDataSet readModel(const qvtest::ScratchDir& dir, const qvgalgen::ModelOptions& options) {
    writeArchive(dir / "m/modelGal.npz", qvgalgen::galArchiveMembers(options));
    qvbrin::GalDataSet data;
    qvbrin::readDataDir(qvbrin::Settings{}, {dir / "m"}, data);
    qvbrin::RunState run;
    qvbrin::plotPrep(data, run);
    return data;
}

// A data set without archives: bins rows of the floor value 1.0 over
// velocities -spanMax .. +spanMax, no spectra at any longitude.
inline qvbrin::GalDataSet emptyDataSet(int64_t bins, double spanMax) {
    qvbrin::GalDataSet data;
    data.fileFreqBinQty = bins;
    data.velocitySpanMax = spanMax;
    data.velocityAxis = qv::velocityAxisValues(spanMax, bins);
    data.velGLonP180.assign(size_t(bins * 361), 1.0);
    data.velGLonP180Count.assign(361, 0);
    return data;
}

// Gives longitude lon spectra (count n) and sets the values of rows.
inline void setColumn(qvbrin::GalDataSet& data, int lon, int64_t n, const std::vector<std::pair<int64_t, double>>& rows) {
    const size_t c = size_t(lon + 180);
    if (data.velGLonP180Count[c] == 0 && n != 0) data.velGLonP180CountNonzero += 1;
    data.velGLonP180Count[c] = n;
    data.velGLonP180CountSum += n;
    for (const auto& [row, value] : rows) data.velGLonP180[size_t(row) * 361 + c] = value;
}

inline std::string fatalTail(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\n";
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace galtest
