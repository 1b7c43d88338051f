// The deflate compressor, the checksums and the PNG encoder, checked against
// zlib, PIL and pngcheck.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "codec/checksums.h"
#include "codec/deflate.h"
#include "codec/png.h"
#include "png_test_util.h"
#include "runtime/platform.h"

namespace {

using qv::ByteArray;
using namespace pngtest;

ByteArray bytesOf(const std::string& text) { return ByteArray(text.begin(), text.end()); }

ByteArray deflated(const ByteArray& data, int32_t effort) {
    ByteArray out;
    qv::deflateFixed(data.data(), int64_t(data.size()), out, effort);
    return out;
}

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// Inputs of every kind the compressor meets: noise, repeats, zero runs, the
// shortest inputs, filtered plot rows and repeats at the edge of the window.
std::vector<std::pair<std::string, ByteArray>> deflateInputs() {
    std::vector<std::pair<std::string, ByteArray>> inputs;
    inputs.push_back({"random", randomBytes(100000, 1)});
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "spectrum " + std::to_string(i % 37) + " of the sky; ";
    inputs.push_back({"repetitive", bytesOf(text)});
    inputs.push_back({"zeros", ByteArray(200000, 0)});
    for (int n = 0; n <= 3; ++n) inputs.push_back({"short" + std::to_string(n), ByteArray(randomBytes(size_t(n), 7))});
    inputs.push_back({"ones", ByteArray(3, 0)});
    ByteArray picture = plotLikePicture(300, 200, 3);
    inputs.push_back({"image", picture});
    // Short random runs of few values: many matches of every length class.
    ByteArray runs;
    std::mt19937 rng(5);
    while (runs.size() < 150000) runs.insert(runs.end(), 1 + rng() % 40, uint8_t(rng() % 4));
    inputs.push_back({"runs", runs});
    // The same random block 40000 bytes apart: too far, and within the window.
    ByteArray far = randomBytes(120000, 9);
    std::memcpy(far.data() + 40000, far.data(), 5000);
    std::memcpy(far.data() + 80000, far.data() + 80000 - 32767, 300);
    inputs.push_back({"far", far});
    return inputs;
}

TEST(Deflate, EveryInputInflatesBackWithZlib) {
    std::string dir = testDir();
    Oracle oracle(dir);
    for (const auto& [name, data] : deflateInputs()) {
        std::string in = dir + "/" + name + ".bin";
        writeBytes(in, data);
        for (int32_t effort : {1, 2, 9}) {
            std::string out = dir + "/" + name + "." + std::to_string(effort) + ".deflate";
            writeBytes(out, deflated(data, effort));
            oracle.add({"inflate", in, out});
        }
    }
    EXPECT_TRUE(oracle.run());
}

TEST(Deflate, AppendsToWhatTheOutputHolds) {
    ByteArray data = randomBytes(5000, 2);
    ByteArray out = {0xAB, 0xCD};
    qv::deflateFixed(data.data(), int64_t(data.size()), out, 1);
    ByteArray alone = deflated(data, 1);
    ASSERT_EQ(out.size(), alone.size() + 2);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xCD);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), out.begin() + 2));
}

TEST(Deflate, NothingGivesTheEmptyFixedBlock) {
    EXPECT_EQ(deflated(ByteArray(), 1), (ByteArray{0x03, 0x00}));
    EXPECT_EQ(deflated(ByteArray(), 2), (ByteArray{0x03, 0x00}));
}

// The symbols chosen for inputs whose best parse is known.
TEST(Deflate, ChoosesTheBestKnownParse) {
    std::string dir = testDir();
    Oracle oracle(dir);
    std::string chain = "abcQabc0abc1abc2abc3abc4abcQ";
    std::string chainHead = "L97 L98 L99 L81 M3,4 L48 M3,4 L49 M3,4 L50 M3,4 L51 M3,4 L52 ";
    struct Case {
        std::string name;
        ByteArray data;
        int32_t effort;
        std::string tokens;
    } cases[] = {
        {"abc", bytesOf("abc"), 1, "L97 L98 L99 E"},
        {"zeros300", ByteArray(300, 0), 1, "L0 M258,1 M41,1 E"},
        {"zeros300e2", ByteArray(300, 0), 2, "L0 M258,1 M41,1 E"},
        {"period3", bytesOf("abcabcabcab"), 1, "L97 L98 L99 M8,3 E"},
        // The longest match sits behind four nearer, shorter ones: effort 1
        // takes the nearest of the four, effort 2 walks on to it.
        {"chain1", bytesOf(chain), 1, chainHead + "M3,4 L81 E"},
        {"chain2", bytesOf(chain), 2, chainHead + "M4,24 E"},
        // Fewer than three bytes left are literals.
        {"tail", bytesOf("xyzxy"), 1, "L120 L121 L122 L120 L121 E"},
    };
    for (const Case& c : cases) {
        std::string out = dir + "/" + c.name + ".deflate";
        writeBytes(out, deflated(c.data, c.effort));
        oracle.add({"tokens", out, c.tokens});
    }
    EXPECT_TRUE(oracle.run());
}

// Every choice of the match finder (hash, chain limits, tie rule, sparse
// insertion after long matches, window edge) against a plain reference model.
TEST(Deflate, EqualsTheReferenceModelByteForByte) {
    std::string dir = testDir();
    Oracle oracle(dir);
    std::vector<std::pair<std::string, ByteArray>> inputs;
    ByteArray runs;
    std::mt19937 rng(21);
    while (runs.size() < 20000) runs.insert(runs.end(), 1 + rng() % 30, uint8_t(rng() % 3));
    inputs.push_back({"runs", runs});
    inputs.push_back({"image", plotLikePicture(90, 60, 22)});
    ByteArray window = randomBytes(45000, 23);
    for (size_t i = 0; i < 40; ++i)
        std::memcpy(window.data() + 33000 + i * 200, window.data() + i * 37, 20 + i * 4);
    for (size_t i = 0; i < 3000; ++i) window[i * 15] = uint8_t(i % 5);
    inputs.push_back({"window", window});
    inputs.push_back({"zeros", ByteArray(5000, 0)});
    for (const auto& [name, data] : inputs) {
        std::string in = dir + "/" + name + ".bin";
        writeBytes(in, data);
        for (int32_t effort : {1, 2}) {
            std::string out = dir + "/" + name + "." + std::to_string(effort) + ".deflate";
            writeBytes(out, deflated(data, effort));
            oracle.add({"model", in, out, std::to_string(effort)});
        }
    }
    EXPECT_TRUE(oracle.run());
}

TEST(Deflate, UsesDistancesUpTo32767Only) {
    std::string dir = testDir();
    Oracle oracle(dir);
    for (int64_t distance : {32767, 32768}) {
        ByteArray data = randomBytes(70000, 11);
        std::memcpy(data.data() + 1000 + distance, data.data() + 1000, 200);
        std::string out = dir + "/d" + std::to_string(distance) + ".deflate";
        writeBytes(out, deflated(data, 2));
        oracle.add({"contains", out, "M200," + std::to_string(distance), distance == 32767 ? "1" : "0"});
    }
    EXPECT_TRUE(oracle.run());
}

struct PieceSource {
    const ByteArray* data = nullptr;
    int64_t at = 0;
    int64_t maxPiece = 1;
    std::mt19937 rng{3};
};

// Gives pieces of random size up to maxPiece (never more than room).
int64_t nextPiece(void* context, uint8_t* dest, int64_t room) {
    PieceSource& s = *static_cast<PieceSource*>(context);
    int64_t n = std::min<int64_t>({room, s.maxPiece, int64_t(s.data->size()) - s.at});
    n = 1 + int64_t(s.rng() % uint64_t(n));
    std::memcpy(dest, s.data->data() + s.at, size_t(n));
    s.at += n;
    return n;
}

// The input fed piece by piece through a window gives deflateFixed's bytes of
// the whole input, also where the window slides many times under matches
// reaching back the whole distance.
TEST(Deflate, PieceByPieceEqualsTheWholeInput) {
    std::vector<std::pair<std::string, ByteArray>> inputs = deflateInputs();
    ByteArray large = plotLikePicture(700, 500, 31);  // 1 MB: the window slides
    std::mt19937 rng(32);
    for (size_t at = 40000; at + 300 < large.size(); at += 3000) {
        const size_t back = rng() % 2 ? 32767 : 32768;
        std::memcpy(large.data() + at, large.data() + at - back, 280);
    }
    inputs.push_back({"large", large});
    ByteArray window;  // reused from input to input, as the encoder does
    for (const auto& [name, data] : inputs) {
        for (int32_t effort : {1, 2}) {
            ByteArray whole = deflated(data, effort);
            for (int64_t maxPiece : {1, 7, 4096, 70000}) {
                SCOPED_TRACE(name + " effort " + std::to_string(effort) + " pieces " + std::to_string(maxPiece));
                PieceSource source;
                source.data = &data;
                source.maxPiece = maxPiece;
                ByteArray out = {0xAB};
                qv::deflateFixedFrom(int64_t(data.size()), maxPiece, nextPiece, &source, window, out, effort);
                EXPECT_EQ(source.at, int64_t(data.size()));
                ASSERT_EQ(out.size(), whole.size() + 1);
                EXPECT_TRUE(std::equal(whole.begin(), whole.end(), out.begin() + 1));
            }
        }
    }
}

TEST(Checksums, KnownValues) {
    ByteArray abc = bytesOf("abc");
    ByteArray iend = bytesOf("IEND");
    EXPECT_EQ(qv::adler32(abc.data(), 3), 0x024D0127u);
    EXPECT_EQ(qv::crc32Of(iend.data(), 4), 0xAE426082u);
    EXPECT_EQ(qv::crc32Of(nullptr, 0), 0u);
    EXPECT_EQ(qv::adler32(nullptr, 0), 1u);
}

TEST(Checksums, EqualZlibsAndContinue) {
    std::string dir = testDir();
    Oracle oracle(dir);
    std::vector<ByteArray> inputs;
    for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(33), size_t(5551), size_t(5552), size_t(5553),
                     size_t(100003), size_t(3000017)})
        inputs.push_back(randomBytes(n, uint32_t(n)));
    inputs.push_back(ByteArray(100000, 255));  // the largest sums per block
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ByteArray& data = inputs[i];
        std::string in = dir + "/in" + std::to_string(i) + ".bin";
        writeBytes(in, data);
        int64_t n = int64_t(data.size());
        uint32_t crc = qv::crc32Of(data.data(), n);
        uint32_t adler = qv::adler32(data.data(), n);
        oracle.add({"crc", in, hex32(crc)});
        oracle.add({"adler", in, hex32(adler)});
        int64_t half = n / 2;
        EXPECT_EQ(qv::crc32Update(qv::crc32Of(data.data(), half), data.data() + half, n - half), crc);
        EXPECT_EQ(qv::adler32(data.data() + half, n - half, qv::adler32(data.data(), half)), adler);
    }
    EXPECT_TRUE(oracle.run());
}

// Adler-32 summed byte by byte with the modulus taken at every step.
uint32_t plainAdler32(const uint8_t* data, size_t length, uint32_t adler) {
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    for (size_t k = 0; k < length; ++k) {
        s1 = (s1 + data[k]) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    return (s2 << 16) | s1;
}

// Every length around the vector step and the block, from any alignment and
// any running sum, with the largest bytes, equals the plain byte-by-byte sum.
TEST(Checksums, Adler32EqualsThePlainSum) {
    const ByteArray random = randomBytes((1 << 20) + 64, 41);
    const ByteArray full(20000, 255);
    const size_t lengths[] = {0,    1,    5,    15,   16,    31,    32,    33,    63,     64,
                              65,   5519, 5536, 5551, 5552,  5553,  11104, 11105, 1 << 20};
    const uint32_t starts[] = {1, 0xFFF0FFF0u, 0x12345678u};
    for (const ByteArray* data : {&random, &full}) {
        for (size_t length : lengths) {
            for (size_t offset : {size_t(0), size_t(1), size_t(7)}) {
                if (offset + length > data->size()) continue;
                for (uint32_t start : starts) {
                    SCOPED_TRACE("length " + std::to_string(length) + " offset " + std::to_string(offset) + " start " +
                                 std::to_string(start));
                    const uint8_t* p = data->data() + offset;
                    EXPECT_EQ(qv::adler32(p, int64_t(length), start), plainAdler32(p, length, start));
                }
            }
        }
    }
}

TEST(PngChunk, LengthTypeDataCrc) {
    ByteArray out;
    const uint8_t data[3] = {1, 2, 3};
    qv::appendPngChunk(out, "tEXt", data, 3);
    ByteArray typeAndData = {'t', 'E', 'X', 't', 1, 2, 3};
    uint32_t crc = qv::crc32Of(typeAndData.data(), 7);
    ByteArray want = {0, 0, 0, 3, 't', 'E', 'X', 't', 1, 2, 3,
                      uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    EXPECT_EQ(out, want);
    ByteArray end;
    qv::appendPngChunk(end, "IEND", nullptr, 0);
    EXPECT_EQ(end, (ByteArray{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

// Pictures of every shape and content decode to exactly the pixels given,
// with the chunk layout and the filter of each row checked.
TEST(WritePng, PicturesDecodeToTheirPixels) {
    std::string dir = testDir();
    Oracle oracle(dir);
    struct Picture {
        std::string name;
        int32_t width, height;
        ByteArray rgb;
    };
    std::vector<Picture> pictures = {
        {"white11", 11, 11, ByteArray(11 * 11 * 3, 255)},
        {"one", 1, 1, ByteArray{10, 20, 30}},
        {"noise", 37, 23, randomBytes(37 * 23 * 3, 4)},
        {"wide", 1000, 1, randomBytes(3000, 5)},
        {"tall", 1, 500, randomBytes(1500, 6)},
        {"plot", 400, 300, plotLikePicture(400, 300, 8)},
        {"black", 64, 64, ByteArray(64 * 64 * 3, 0)},
    };
    // Rows whose Sub and Up costs tie (4 + 4 + 4 against 12) take Up.
    ByteArray tie = {0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 0, 4, 4, 4, 0, 0, 0};
    pictures.push_back({"tie", 3, 2, tie});
    for (Picture& p : pictures) {
        std::string raw = dir + "/" + p.name + ".rgb";
        writeBytes(raw, p.rgb);
        qv::PngJob job;
        job.rgb = p.rgb;
        job.width = p.width;
        job.height = p.height;
        job.fileName = dir + "/" + p.name + ".png";
        EXPECT_TRUE(qv::writePng(job)) << p.name;
        EXPECT_FALSE(job.failed);
        EXPECT_TRUE(job.rgb.empty() && job.rgb.capacity() == 0) << "pixels are freed";
        oracle.add({"png", job.fileName, raw, std::to_string(p.width), std::to_string(p.height)});
    }
    EXPECT_TRUE(oracle.run());
}

TEST(WritePng, FirstWhiteRowFiltersBySubLaterRowsByUp) {
    // First white row: Sub (cost 3) against Up (3 x width); later rows Up (0).
    ByteArray out;
    ByteArray white(5 * 3 * 3, 255);
    qv::encodePng(white.data(), 5, 3, out);
    ByteArray expectedFiltered = {1, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    expectedFiltered.resize(16 + 2 * 16, 0);
    expectedFiltered[16] = 2;
    expectedFiltered[32] = 2;
    // The IDAT is the third chunk: signature 8, IHDR 25, pHYs 21.
    size_t idat = 8 + 25 + 21;
    ASSERT_EQ(std::memcmp(out.data() + idat + 4, "IDAT", 4), 0);
    uint32_t length = uint32_t(out[idat]) << 24 | uint32_t(out[idat + 1]) << 16 | uint32_t(out[idat + 2]) << 8 |
                      out[idat + 3];
    const uint8_t* stream = out.data() + idat + 8;
    ByteArray want = {0x78, 0x01};
    qv::deflateFixed(expectedFiltered.data(), int64_t(expectedFiltered.size()), want, 1);
    qv::appendU32BE(want, qv::adler32(expectedFiltered.data(), int64_t(expectedFiltered.size())));
    ASSERT_EQ(length, want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), stream));
}

// The rows filtered the plain way: the cost of a filter is the sum of the
// magnitudes of its byte differences; Sub only when strictly cheaper than Up.
ByteArray plainFilteredRows(const ByteArray& rgb, int32_t width, int32_t height) {
    const size_t rowBytes = size_t(width) * 3;
    const ByteArray zeros(rowBytes, 0);
    auto magnitude = [](int d) { return std::min(d & 255, 256 - (d & 255)); };
    ByteArray out;
    for (size_t r = 0; r < size_t(height); ++r) {
        const uint8_t* row = rgb.data() + r * rowBytes;
        const uint8_t* above = r > 0 ? row - rowBytes : zeros.data();
        uint64_t up = 0, sub = 0;
        for (size_t k = 0; k < rowBytes; ++k) {
            up += uint64_t(magnitude(row[k] - above[k]));
            sub += uint64_t(magnitude(row[k] - (k >= 3 ? row[k - 3] : 0)));
        }
        const bool useSub = sub < up;
        out.push_back(useSub ? 1 : 2);
        for (size_t k = 0; k < rowBytes; ++k)
            out.push_back(uint8_t(row[k] - (useSub ? (k >= 3 ? row[k - 3] : 0) : above[k])));
    }
    return out;
}

// The IDAT stream is the zlib stream of the whole filtered picture, made the
// plain way: every row filtered, deflated at once, checked with Adler-32 (the
// encoder filters, sums and compresses row by row through a window).
TEST(WritePng, StreamEqualsThePlainlyMadeOne) {
    struct Picture {
        std::string name;
        int32_t width, height;
        ByteArray rgb;
    };
    std::vector<Picture> pictures = {
        {"plot", 700, 500, plotLikePicture(700, 500, 51)},  // larger than the window
        {"noise", 61, 47, randomBytes(61 * 47 * 3, 52)},
        {"one", 1, 1, ByteArray{200, 3, 17}},
        {"column", 1, 300, randomBytes(900, 53)},
        {"white", 5, 3, ByteArray(45, 255)},
        {"tie", 3, 2, ByteArray{0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 0, 4, 4, 4, 0, 0, 0}},
    };
    // Noisy rows of every width around the sixteen-byte steps.
    for (int32_t width : {2, 5, 6, 7, 11, 17})
        pictures.push_back({"w" + std::to_string(width), width, 9, randomBytes(size_t(width) * 27, 54)});
    qv::PngScratch scratch;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const ByteArray filtered = plainFilteredRows(p.rgb, p.width, p.height);
        ByteArray want = {0x78, 0x01};
        qv::deflateFixed(filtered.data(), int64_t(filtered.size()), want, 1);
        qv::appendU32BE(want, plainAdler32(filtered.data(), filtered.size(), 1));
        ByteArray out;
        qv::encodePng(p.rgb.data(), p.width, p.height, out, scratch);
        // The IDAT is the third chunk: signature 8, IHDR 25, pHYs 21.
        const size_t idat = 8 + 25 + 21;
        ASSERT_GT(out.size(), idat + 8 + want.size());
        ASSERT_EQ(std::memcmp(out.data() + idat + 4, "IDAT", 4), 0);
        const uint32_t length = uint32_t(out[idat]) << 24 | uint32_t(out[idat + 1]) << 16 |
                                uint32_t(out[idat + 2]) << 8 | out[idat + 3];
        ASSERT_EQ(length, want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin() + idat + 8));
    }
}

TEST(WritePng, FailuresLeaveNoFile) {
    std::string dir = testDir();
    auto job = [&](const std::string& name) {
        qv::PngJob j;
        j.rgb = randomBytes(300 * 200 * 3, 12);
        j.width = 300;
        j.height = 200;
        j.fileName = name;
        return j;
    };
    // A directory of the picture's name fails as a write and stays.
    std::string asDir = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(asDir));
    qv::PngJob a = job(asDir);
    EXPECT_FALSE(qv::writePng(a));
    EXPECT_TRUE(a.failed);
    EXPECT_TRUE(a.rgb.empty());
    EXPECT_TRUE(qv::isDirectory(asDir));
    // A missing folder.
    qv::PngJob b = job(dir + "/missing/b.png");
    EXPECT_FALSE(qv::writePng(b));
    EXPECT_FALSE(qv::fileExists(dir + "/missing/b.png"));
    // A write cut short by the file size limit: the partial file is removed.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    qv::PngJob c = job(dir + "/cut.png");
    bool written = qv::writePng(c);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    EXPECT_TRUE(c.failed);
    EXPECT_FALSE(qv::fileExists(c.fileName));
    // A job whose pixel count does not match its size writes nothing.
    qv::PngJob d = job(dir + "/short.png");
    d.rgb.pop_back();
    EXPECT_FALSE(qv::writePng(d));
    EXPECT_FALSE(qv::fileExists(d.fileName));
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

qv::PngJob randomJob(const std::string& name) {
    qv::PngJob j;
    j.rgb = randomBytes(300 * 200 * 3, 12);
    j.width = 300;
    j.height = 200;
    j.fileName = name;
    return j;
}

// A process killed while it writes a picture (here by the file size limit's
// signal) leaves no truncated picture under the final name, only its
// temporary file; the next picture of that name removes that stale file.
TEST(WritePng, AKillInsideTheWriteLeavesNoPictureAndTheNextWriteClearsIt) {
    const std::string dir = testDir();
    const std::string name = dir + "/cut.png";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit small = {1000, 1000};
        signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
        qv::PngJob job = randomJob(name);
        qv::writePng(job);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"cut.png.tmp" + std::to_string(child)});
    qv::PngJob again = randomJob(name);
    EXPECT_TRUE(qv::writePng(again));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"cut.png"});
}

// A link under a picture's name is replaced by the picture, never written
// through: the file it points to keeps its bytes, and a dangling link makes
// no file where it points.
TEST(WritePng, ALinkUnderTheNameIsReplacedNotFollowed) {
    const std::string dir = testDir();
    ASSERT_TRUE(qv::makeDirectory(dir + "/elsewhere"));
    writeBytes(dir + "/elsewhere/data.txt", bytesOf("data that must stay"));
    const struct {
        const char* name;
        const char* target;
    } links[] = {{"toData.png", "elsewhere/data.txt"}, {"dangling.png", "elsewhere/made.png"}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        const std::string path = dir + "/" + l.name;
        ASSERT_EQ(symlink(l.target, path.c_str()), 0);
        qv::PngJob job = randomJob(path);
        EXPECT_TRUE(qv::writePng(job));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        const qv::ByteArray written = readBytes(path);
        ASSERT_GT(written.size(), 8u);
        EXPECT_EQ(written[1], 'P');
    }
    EXPECT_EQ(readBytes(dir + "/elsewhere/data.txt"), bytesOf("data that must stay"));
    EXPECT_EQ(namesIn(dir + "/elsewhere"), std::vector<std::string>{"data.txt"});
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"dangling.png", "elsewhere", "toData.png"}));
}

}  // namespace

// Pictures encoded one after another on one scratch, larger and smaller in
// turn, give the bytes of pictures encoded on fresh buffers: nothing of an
// earlier picture stays in a reused buffer. writePng leaves the pixels in the
// scratch for the next trim.
TEST(WritePng, AReusedScratchEncodesEachPictureAsFreshBuffersDo) {
    const std::string dir = testDir();
    const struct {
        const char* name;
        int32_t width, height;
        uint32_t seed;  // 0: white
    } pictures[] = {{"large", 300, 200, 12}, {"small", 7, 5, 3}, {"white", 40, 30, 0}, {"wide", 310, 190, 9},
                    {"single", 1, 1, 5}};
    qv::PngScratch scratch;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const size_t bytes = size_t(p.width) * size_t(p.height) * 3;
        const ByteArray rgb = p.seed == 0 ? ByteArray(bytes, 255) : randomBytes(bytes, p.seed);
        ByteArray fresh;
        qv::encodePng(rgb.data(), p.width, p.height, fresh);
        ByteArray reused = {1, 2, 3};
        qv::encodePng(rgb.data(), p.width, p.height, reused, scratch);
        EXPECT_EQ(ByteArray(reused.begin() + 3, reused.end()), fresh) << "appended after what out held";

        qv::PngJob job;
        job.rgb = rgb;
        job.width = p.width;
        job.height = p.height;
        job.fileName = dir + "/" + p.name + ".png";
        EXPECT_TRUE(qv::writePng(job, scratch));
        EXPECT_TRUE(job.rgb.empty());
        EXPECT_EQ(scratch.pixels, rgb);
        EXPECT_EQ(readBytes(job.fileName), fresh);
    }
}
