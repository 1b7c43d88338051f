// The NPZ archive writer: Python's zipfile checks the structure and the
// CRC-32 of every member, numpy reads the arrays back, and the explorers'
// own reader splits the same bytes into the same member images.
#include <gtest/gtest.h>

#include "codec/npz_reader.h"
#include "codec/npz_writer.h"
#include "tests/condenser/run_qvmerk.h"
#include "tests/oracle.h"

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
    EXPECT_EQ(qvtest::runPythonOracle("tests/codec/npz_oracle.py", {path}), 0);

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

// Every ZIP field is 32 bits wide (names and counts 16): an archive that
// would need more is refused before anything is written, checked here by
// the size arithmetic alone.
TEST(NpzWriter, LayoutFitsOnlyWhenEverySizeAndOffsetHasItsBits) {
    using Sizes = std::vector<qv::NpzStoredSize>;
    constexpr uint64_t k4G = uint64_t(1) << 32;
    const uint64_t name = 15;
    // A local header takes 30 bytes + name, a directory entry 46 + name.
    struct Case {
        const char* what;
        Sizes members;
        bool fits;
    };
    const Case cases[] = {
        {"empty archive", {}, true},
        {"small members", {{name, 136, 60}, {name, 522856, 3000}}, true},
        {"image of 2^32 bytes", {{name, k4G, 1000}}, false},
        {"packed member of 2^32 bytes", {{name, 1000, k4G}}, false},
        {"directory offset just below 2^32", {{name, 100, k4G - 1 - 30 - name}}, true},
        {"directory offset at 2^32", {{name, 100, k4G - 30 - name}}, false},
        {"second local header at 2^32", {{name, 100, k4G - 30 - name}, {name, 100, 10}}, false},
        {"offsets that wrap 64 bits", {{name, 100, k4G - 1}, {name, 100, k4G - 1}, {name, 100, k4G - 1}}, false},
        {"name of 2^16 bytes", {{uint64_t(1) << 16, 100, 10}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::npzLayoutFits(c.members), c.fits) << c.what;
    EXPECT_TRUE(qv::npzLayoutFits(Sizes(65535, {name, 136, 60})));
    EXPECT_FALSE(qv::npzLayoutFits(Sizes(65536, {name, 136, 60})));
    // Local headers of 31 + 65500 bytes end below 2^32, the directory
    // entries of 46 + 65500 bytes pass it.
    EXPECT_FALSE(qv::npzLayoutFits(Sizes(65535, {65500, 1, 1})));
    EXPECT_TRUE(qv::npzLayoutFits(Sizes(65535, {65490, 1, 1})));
}

TEST(NpzWriter, UnwritablePathFailsAndLeavesNothing) {
    qvtest::ScratchDir dir;
    EXPECT_FALSE(qv::writeNpzArchive(dir / "missing/xGal.npz", {}));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
