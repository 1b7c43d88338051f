// The NPZ archive writer: Python's zipfile checks the structure and the
// CRC-32 of every member, numpy reads the arrays back, and the explorers'
// own reader splits the same bytes into the same member images.
#include <gtest/gtest.h>

#include "../oracle.h"
#include "explorer_common/npz_reader.h"
#include "galaxy_fixtures.h"

namespace {

TEST(NpzWriter, ArchiveReadsBackInZipfileNumpyAndTheExplorersReader) {
    qvtest::ScratchDir dir;
    std::vector<qv::NpzMember> members;
    const double grid[6] = {1.5, -2.0, 3.25, 1e300, -0.0, 7.0};
    const int64_t counts[3] = {0, -1, 9007199254740993};
    members.push_back(qv::npzEntryStr("fileObsName", "h\xc3\xa9ll\xc3\xb6"));
    members.push_back(qv::npzEntryF8("fileFreqMin", 1419.25));
    members.push_back(qv::npzEntryF8x2("velGLonP180", grid, 2, 3));
    members.push_back(qv::npzEntryI8x1("velGLonP180Count", counts, 3));
    members.push_back(qv::npzEntryF8x2("empty", grid, 0, 361));
    const std::string path = dir / "wGal.npz";
    ASSERT_TRUE(qv::writeNpzArchive(path, members));
    EXPECT_EQ(qvtest::runPythonOracle("tests/galaxy/npz_oracle.py", {path}), 0);

    std::vector<qv::NpzMember> back;
    ASSERT_TRUE(qv::readNpzMembers(path, back));
    ASSERT_EQ(back.size(), members.size());
    for (size_t k = 0; k < members.size(); ++k) {
        EXPECT_EQ(back[k].name, members[k].name + ".npy");
        EXPECT_EQ(back[k].data, members[k].data);
    }
    // The first local header at 0, the end record counts every member twice.
    const std::string bytes = qvtest::readFile(path);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 12]), 5);
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 14]), 5);
}

TEST(NpzWriter, UnwritablePathFailsAndLeavesNothing) {
    qvtest::ScratchDir dir;
    EXPECT_FALSE(qv::writeNpzArchive(dir / "missing/xGal.npz", {}));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
