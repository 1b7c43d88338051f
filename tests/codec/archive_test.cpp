// ZIP member reading and NPY decoding: archives written by numpy decode to the
// values numpy reports; crafted hostile archives and images are refused.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "archive_builders.h"
#include "codec/npy_reader.h"
#include "codec/npz_reader.h"
#include "fixtures.h"
#include "zip_cases.h"

namespace {

using archivetest::Bytes;
using archivetest::ZipEntry;
using archivetest::ZipOptions;
using archivetest::ZipCase;
using archivetest::zipCases;
using archivetest::deflatedEntry;
using archivetest::someBytes;
using archivetest::storedEntry;
using archivetest::zip64Record;

// Splits on any whitespace and lets strtod read each word. strtod takes hexadecimal floats, which
// carry a double without rounding, as well as nan and inf. Empty text gives an empty vector, which
// matches an array without elements.
std::vector<double> parseHexValues(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word) values.push_back(std::strtod(word.c_str(), nullptr));
    return values;
}

// Joins the dimensions with commas and no brackets: {2, 3} gives "2,3", {5} gives "5", and a
// scalar, which has no dimensions, gives an empty string. The manifest's shape field must use the
// same form.
std::string shapeText(const qv::Int64Array& shape) {
    std::string s;
    for (size_t i = 0; i < shape.size(); ++i) s += (i ? "," : "") + std::to_string(shape[i]);
    return s;
}

// The loop variable is unsigned so that bytes from 0x80 up don't become negative indices into
// digits. For example, 0xE9 gives digits 14 and 9, "e9".
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Any NaN matches any other NaN, whatever its sign or payload; all other values must agree bit for
// bit.
bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // -0.0 and 0.0 apart
}

TEST(NumpyArchives, DecodeToWhatNumpyReports) {
    const archivetest::Fixtures& f = archivetest::fixtures();
    ASSERT_TRUE(f.ok) << "the fixture script failed";
    // Keeps the members of each archive so that several manifest lines can share one read. An
    // archive that can't be read is reported once here and kept as well, and its arrays then go
    // through the same checks below.
    std::map<std::string, std::vector<qv::NpzMember>> archives;
    int checks = 0;
    for (const auto& line : f.lines) {
        if (line[0] != "array") continue;
        const std::string& archive = line[1];
        const std::string& name = line[2];
        if (!archives.count(archive)) {
            std::vector<qv::NpzMember> members;
            EXPECT_TRUE(qv::readNpzMembers(f.dir + "/" + archive, members)) << archive;
            archives[archive] = std::move(members);
        }
        const std::string where = archive + " " + name;
        qv::NpyArray array;
        const bool ok = qv::readNpyArray(archives[archive], name, array);
        ++checks;
        // A refused array is settled before the field count is checked, so its line needs only
        // four fields: kind, archive, name and "refuse".
        if (line[3] == "refuse") {
            EXPECT_FALSE(ok) << where;
            continue;
        }
        // These are ASSERTs because the lines below index fields up to line[7] and use the decoded
        // array; going on after a failure would read past the fields.
        ASSERT_EQ(line.size(), 8u) << where;
        ASSERT_TRUE(ok) << where;
        EXPECT_EQ(array.descr, line[4]) << where;
        EXPECT_EQ(array.fortran_order, line[5] == "1") << where;
        EXPECT_EQ(shapeText(array.shape), line[6]) << where;
        // The last field has two forms: "text:" followed by the hex of the text's bytes, or a list
        // of numbers. rfind with position 0 tests only the start of the field, and substr(5) drops
        // the five-character prefix. A text array must leave values empty.
        if (line[7].rfind("text:", 0) == 0) {
            EXPECT_EQ(hexOf(array.text), line[7].substr(5)) << where;
            EXPECT_TRUE(array.values.empty()) << where;
            continue;
        }
        const std::vector<double> expect = parseHexValues(line[7]);
        ASSERT_EQ(array.values.size(), expect.size()) << where;
        for (size_t i = 0; i < expect.size(); ++i)
            EXPECT_TRUE(sameDouble(array.values[i], expect[i])) << where << " [" << i << "] " << array.values[i];
    }
    // Without a lower bound, a manifest with no "array" lines would pass with nothing tested.
    // Refused arrays count too.
    EXPECT_GE(checks, 40);
}

TEST(NumpyArchives, UnreadableFiles) {
    std::vector<qv::NpzMember> members;
    EXPECT_FALSE(qv::readNpzMembers(".", members));  // a directory
    EXPECT_FALSE(qv::readNpzMembers("no such archive.npz", members));
}

// Each case brings its own limit, maxTotal, for the reader. The member count is compared only when
// the archive was both expected to be read and was read; any disagreement on that is already
// reported by the first check.
TEST(ZipMembers, CraftedArchives) {
    for (const ZipCase& c : zipCases()) {
        std::vector<qv::NpzMember> members;
        const bool ok = qv::readNpzMembersFromBytes(c.archive, members, c.maxTotal);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok && ok) {
            EXPECT_EQ(members.size(), c.members) << c.what;
        }
    }
}

// Only requested members are decoded: an unrequested or repeated member may
// be damaged; a header is checked against its rule before its data is kept.
TEST(ZipMembers, RequestedArraysOnly) {
    using archivetest::npyImage;
    // The start of a header dictionary, which each use completes with a shape and the closing
    // brace, as in f8 + "(1,), }".
    const std::string f8 = "{'descr': '<f8', 'fortran_order': False, 'shape': ";
    const Bytes big = archivetest::f8Data(std::vector<double>(300000, 0.5));  // 2.4 MB, streamed in pieces
    ZipEntry damaged = storedEntry("d.npy", npyImage(f8 + "(1,), }", archivetest::f8Data({1})));
    // Flipping one bit of the recorded checksum while leaving the data alone makes the member fail
    // only when its checksum is compared.
    damaged.crc ^= 1;
    // A second member named a.npy, holding 9 and a changed checksum. It goes last in the archive,
    // so the test shows that the first a.npy answers the request and that the second does no harm.
    ZipEntry repeated = deflatedEntry("a.npy", npyImage(f8 + "(1,), }", archivetest::f8Data({9})));
    repeated.crc ^= 1;
    const Bytes archive = archivetest::zipArchive({
        deflatedEntry("a.npy", npyImage(f8 + "(2, 3), }", archivetest::f8Data({1, 2, 3, 4, 5, 6}))),
        deflatedEntry("big.npy", npyImage(f8 + "(300000,), }", big)),
        storedEntry("refused.npy", npyImage(f8 + "(4,), }", archivetest::f8Data({1, 2, 3, 4}))),
        storedEntry("bad", npyImage("{'descr': '<f8', 'shape': (-1,), }", archivetest::f8Data({1}))),
        storedEntry("short.npy", npyImage(f8 + "(3,), }", archivetest::f8Data({1, 2}))),
        deflatedEntry("first.npy", npyImage(f8 + "(3,), }", archivetest::f8Data({7, 8, 9}))),
        damaged,
        repeated,
    });
    // A rule sees the shape and the element count before the values are kept. Shape (2, 3) gives 6
    // and passes; shape (4,) gives 4 and is refused.
    const auto sixValues = [](const qv::Int64Array&, uint64_t count) { return count == 6; };
    // Requests leave out the .npy ending, yet "a" finds a.npy, while "bad" finds a member stored
    // without it. Empty braces set no rule, and {nullptr, 1} sets no rule but keeps only one
    // value.
    const qv::NpzRequest requests[] = {
        {"a", {sixValues}},      {"big", {}},   {"refused", {sixValues}},
        {"bad", {}},             {"short", {}}, {"first", {nullptr, 1}},
        {"absent", {}},
    };
    std::vector<qv::NpzArray> got;
    // The call succeeds although some requests are refused, undecodable or absent. Those outcomes
    // are reported per request, with got[k] answering requests[k].
    ASSERT_TRUE(qv::readNpzArraysFromBytes(archive, requests, got));
    ASSERT_EQ(got.size(), 7u);
    using S = qv::NpzArrayStatus;
    // "refused" has 4 elements where its rule wants 6, "bad" has a negative dimension, and "short"
    // declares three doubles, 24 bytes, but holds 16.
    const S expected[] = {S::Read, S::Read, S::Refused, S::Undecodable, S::Undecodable, S::Read, S::Absent};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(got[k].status, expected[k]) << requests[k].name;
    EXPECT_EQ(got[0].array.values, (qv::DoubleArray{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(got[1].array.values, qv::DoubleArray(300000, 0.5));
    // A refused array still reports the shape its rule turned down, but none of its values.
    EXPECT_EQ(got[2].array.shape, (qv::Int64Array{4}));
    EXPECT_TRUE(got[2].array.values.empty());
    EXPECT_EQ(got[5].array.values, (qv::DoubleArray{7}));  // the first value only

    // A damaged member that is requested fails the archive.
    std::vector<qv::NpzArray> none;
    // Unlike an undecodable image, which only marks its own request, a checksum mismatch in a
    // requested member makes the whole call return false.
    const qv::NpzRequest damagedRequest[] = {{"d", {}}};
    EXPECT_FALSE(qv::readNpzArraysFromBytes(archive, damagedRequest, none));
}

// Names come back with their folder and ending intact, and in archive order. The contents needn't
// be NPY images at this level, and both the stored and the deflated member must return their
// original bytes.
TEST(ZipMembers, NamesAndBytesAsStored) {
    const Bytes a = someBytes(600, 1), b = someBytes(60000, 2);
    ZipEntry e = deflatedEntry("b", b);
    std::vector<qv::NpzMember> members;
    ASSERT_TRUE(qv::readNpzMembersFromBytes(archivetest::zipArchive({storedEntry("x/a.npy", a), e}), members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "x/a.npy");
    EXPECT_TRUE(members[0].data == a);
    EXPECT_EQ(members[1].name, "b");
    EXPECT_TRUE(members[1].data == b);
}

// The expected values and text matter only when ok is true, so refused cases leave them at their
// empty defaults.
struct NpyCase {
    const char* what;
    Bytes image;
    bool ok;
    std::vector<double> values = {};
    std::string text = {};
};

std::vector<NpyCase> npyCases() {
    using archivetest::f8Data;
    using archivetest::npyImage;
    std::vector<NpyCase> cases;
    const Bytes two = f8Data({1.5, -2});
    const std::string f8 = "{'descr': '<f8', 'fortran_order': False, 'shape': ";
    cases.push_back({"plain", npyImage(f8 + "(2,), }", two), true, {1.5, -2}});
    // An empty shape means one element, so only the first 8 of the 16 bytes are used. Data beyond
    // what the shape needs is ignored, while missing data is refused, as in "one byte short".
    cases.push_back({"scalar", npyImage(f8 + "(), }", two), true, {1.5}});
    const std::vector<double> special = {NAN, -0.0, INFINITY, 5e-324, -1.7976931348623157e308};
    cases.push_back({"special values keep their bits", npyImage(f8 + "(5,), }", f8Data(special)), true, special});
    cases.push_back({"no elements", npyImage(f8 + "(0,), }", {}), true, {}});
    cases.push_back({"shape with a zero", npyImage(f8 + "(5, 0, 7), }", {}), true, {}});
    cases.push_back({"one byte short", npyImage(f8 + "(2,), }", Bytes(two.begin(), two.end() - 1)), false});
    cases.push_back({"version 2 header", npyImage(f8 + "(2,), }", two, 2), true, {1.5, -2}});
    cases.push_back({"native byte order", npyImage("{'descr': '=f8', 'shape': (1,), }", two), true, {1.5}});
    cases.push_back({"big-endian", npyImage("{'descr': '>f8', 'shape': (1,), }", two), false});
    cases.push_back({"lone big-endian mark", npyImage("{'descr': '>', 'shape': (1,), }", two), false});
    // Flags are normalised: any nonzero byte decodes to 1, so 7 becomes 1.
    cases.push_back({"one-character descr reads bytes as flags", npyImage("{'descr': '?', 'shape': (3,), }", {0, 7, 1}),
                     true, {0, 1, 1}});
    // With an item size of 3 the items are {0, 9, 9} and {2, 0, 0}. Only their first bytes, 0 and
    // 2, decide the results 0 and 1.
    cases.push_back({"wide flags read their first byte", npyImage("{'descr': '|?3', 'shape': (2,), }", {0, 9, 9, 2, 0, 0}),
                     true, {0, 1}});
    cases.push_back({"two-character descr has size 1", npyImage("{'descr': '|u', 'shape': (2,), }", {200, 3}), true,
                     {200, 3}});
    cases.push_back({"float of size 1", npyImage("{'descr': '<f', 'shape': (1,), }", two), false});
    cases.push_back({"negative item size", npyImage("{'descr': '<f-8', 'shape': (1,), }", two), false});
    cases.push_back({"item size of 19 digits", npyImage("{'descr': '<?1000000000000000000', 'shape': (1,), }", two),
                     false});
    cases.push_back({"structured descr", npyImage("{'descr': [('a', '<f8')], 'shape': (1,), }", two), false});
    cases.push_back({"no descr", npyImage("{'shape': (2,), }", two), false});
    cases.push_back({"no shape", npyImage("{'descr': '<f8', }", two), false});
    cases.push_back({"shape without a bracket", npyImage("{'descr': '<f8', 'shape': 2, }", two), false});
    // A negative dimension marks a damaged header, never its absolute value.
    cases.push_back({"negative dimension", npyImage(f8 + "(-2,), }", two), false});
    cases.push_back({"negative first dimension of a matrix", npyImage(f8 + "(-1, 2), }", two), false});
    // The minus sign itself is refused. The value is still zero, and a plain zero dimension is
    // accepted above.
    cases.push_back({"negative zero dimension", npyImage(f8 + "(2, -0), }", two), false});
    cases.push_back({"dimension of 19 digits", npyImage(f8 + "(1000000000000000000,), }", two), false});
    // The product is 2^32 * 2^32 * 2 = 2^65, which wraps to 0 in 64 bits and would pass for an
    // array without elements.
    cases.push_back({"shape product that overflows", npyImage(f8 + "(4294967296, 4294967296, 2), }", two), false});
    // The count fits in 64 bits, but 2^61 * 8 = 2^64 wraps to 0 bytes, which any data would
    // satisfy.
    cases.push_back({"byte count that overflows",
                     npyImage(f8 + "(2305843009213693952,), }", two), false});  // 2^61 elements of 8 bytes
    // Nothing overflows here: 10^16 elements need 8 * 10^16 bytes. It is the comparison with the
    // 16 bytes present that must refuse it.
    cases.push_back({"huge shape with little data", npyImage(f8 + "(100000000, 100000000), }", two), false});
    {
        // The header stops before 'shape'; the same text in the data part must not be found.
        std::string header = "{'descr': '<f8', ";
        const std::string shape = "'shape': (1,)";
        Bytes data(shape.begin(), shape.end());
        // The data is 13 bytes long, enough for the single double it describes, so a search
        // running past the header would find a shape and decode the image.
        cases.push_back({"key search stays inside the header", npyImage(header, data, 1, false), false});
    }
    {
        Bytes image = npyImage(f8 + "(2,), }", two);
        // Bytes 8 and 9 hold the header length of a version 1 image, low byte first, so this
        // claims 65535 bytes.
        image[8] = 0xFF;
        image[9] = 0xFF;
        cases.push_back({"header longer than the member", image, false});
        Bytes v2 = npyImage(f8 + "(2,), }", two, 2);
        // Version 2 widens the length to four bytes. At 2^32 - 1, adding the 12 bytes in front of
        // the header would wrap to 11 in 32-bit arithmetic and look like a short header.
        v2[8] = v2[9] = v2[10] = v2[11] = 0xFF;
        cases.push_back({"version 2 header longer than the member", v2, false});
        cases.push_back({"ten-byte member of version 2", Bytes(v2.begin(), v2.begin() + 11), false});
        cases.push_back({"nine bytes", Bytes(image.begin(), image.begin() + 9), false});
        Bytes wrong = npyImage(f8 + "(2,), }", two);
        wrong[1] = 'n';
        cases.push_back({"wrong magic", wrong, false});
    }
    // Five little-endian UTF-32 code points: Q, U+00E9, U+1F600, zero and Z. The expected text is
    // their UTF-8 form, one, two and four bytes long, and the Z behind the zero is dropped.
    const Bytes letters = {'Q', 0, 0, 0, 0xE9, 0, 0, 0, 0x00, 0xF6, 0x01, 0, 0, 0, 0, 0, 'Z', 0, 0, 0};
    cases.push_back({"text stops at a zero code point", npyImage("{'descr': '<U5', 'shape': (), }", letters), true, {},
                     "Q\xC3\xA9\xF0\x9F\x98\x80"});
    // Nine characters would need 36 bytes and only 6 are there. Text isn't refused for that: the
    // whole code point Q is kept and the two bytes of the next one are dropped.
    cases.push_back({"text stops at the end of the member", npyImage("{'descr': '<U9', 'shape': (), }",
                                                                      Bytes(letters.begin(), letters.begin() + 6)),
                     true, {}, "Q"});
    cases.push_back({"empty text type", npyImage("{'descr': '<U0', 'shape': (), }", letters), true, {}, ""});
    cases.push_back({"text of negative size", npyImage("{'descr': '<U-1', 'shape': (), }", letters), false});
    return cases;
}

TEST(NpyImages, CraftedImages) {
    for (const NpyCase& c : npyCases()) {
        qv::NpyArray array;
        array.values = {99, 98};  // a decoded array never keeps old values
        array.text = "old";
        const bool ok = qv::decodeNpyImage(c.image, array);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (!c.ok || !ok) continue;
        EXPECT_EQ(array.text, c.text) << c.what;
        ASSERT_EQ(array.values.size(), c.values.size()) << c.what;
        // Stricter than sameDouble: comparing the bits also holds a NaN to its exact sign and
        // payload.
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(array.values[i]), std::bit_cast<uint64_t>(c.values[i])) << c.what << " " << i;
    }
}

TEST(NpyImages, FortranOrder) {
    using archivetest::npyImage;
    const Bytes six = archivetest::f8Data({1, 2, 3, 4, 5, 6});
    qv::NpyArray a;
    // The data holds the columns (1, 2, 3) and (4, 5, 6). Decoding turns them into the rows (1,
    // 4), (2, 5), (3, 6) and clears fortran_order, so a caller must not reorder them again.
    ASSERT_TRUE(qv::decodeNpyImage(npyImage("{'descr': '<f8', 'fortran_order': True, 'shape': (3, 2), }", six), a));
    EXPECT_EQ(a.values, (qv::DoubleArray{1, 4, 2, 5, 3, 6}));
    EXPECT_FALSE(a.fortran_order);
    qv::NpyArray b;
    // With three dimensions the values stay in stored order and the flag stays set, which leaves
    // the reordering to the caller.
    ASSERT_TRUE(qv::decodeNpyImage(npyImage("{'descr': '<f8', 'fortran_order': True, 'shape': (1, 3, 2), }", six), b));
    EXPECT_EQ(b.values, (qv::DoubleArray{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(b.fortran_order);
    // No elements, one huge dimension: nothing to reorder, and no time spent on it.
    qv::NpyArray c;
    ASSERT_TRUE(qv::decodeNpyImage(
        npyImage("{'descr': '<f8', 'fortran_order': True, 'shape': (900000000000000000, 0), }", {}), c));
    EXPECT_TRUE(c.values.empty());
    EXPECT_FALSE(c.fortran_order);
}

TEST(NpyImages, MemberLookup) {
    using archivetest::npyImage;
    const std::string h = "{'descr': '<f8', 'shape': (), }";
    // Each member holds a different number, so the value read tells which one was picked. The .bak
    // member comes first and begins with the wanted name, but must not match.
    std::vector<qv::NpzMember> members = {
        {"velGLonP180.npy.bak", npyImage(h, archivetest::f8Data({1}))},
        {"velGLonP180", npyImage(h, archivetest::f8Data({2}))},
        {"velGLonP180.npy", npyImage(h, archivetest::f8Data({3}))},
    };
    qv::NpyArray a;
    ASSERT_TRUE(qv::readNpyArray(members, "velGLonP180", a));
    EXPECT_EQ(a.values, (qv::DoubleArray{2}));
    // A mere prefix of a member name finds nothing, and the failed lookup also clears the 2 left
    // in the array by the call before.
    EXPECT_FALSE(qv::readNpyArray(members, "velGLon", a));
    EXPECT_TRUE(a.values.empty());
}

// The result is the index just past the key's closing quote: 'descr' fills positions 1 to 7,
// giving 8. Case matters, and -1 means not found. A key without its closing quote or longer than
// the header must also give -1, and an empty key matches two adjacent quotes.
TEST(NpyImages, HeaderKeys) {
    const std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }";
    EXPECT_EQ(qv::npyHeaderValue(header, "shape"), 48);
    EXPECT_EQ(qv::npyHeaderValue(header, "descr"), 8);
    EXPECT_EQ(qv::npyHeaderValue(header, "Shape"), -1);
    EXPECT_EQ(qv::npyHeaderValue("'ab", "ab"), -1);
    EXPECT_EQ(qv::npyHeaderValue(header, std::string(100, 'x')), -1);
    EXPECT_EQ(qv::npyHeaderValue("x''y", ""), 3);
}

}  // namespace
