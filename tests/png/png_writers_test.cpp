// The trim of the canvas, the writer pool and the failure reports.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "plot/png_writers.h"
#include "runtime/platform.h"
#include "tests/codec/png_test_util.h"

namespace {

using qv::ByteArray;
using namespace pngtest;

qv::Canvas whiteCanvas(int32_t width, int32_t height) {
    qv::Canvas c;
    c.width = width;
    c.height = height;
    c.rgb.assign(size_t(width) * height * 3, 1.0f);
    c.coverage.assign(size_t(width) * height, 0.0f);
    return c;
}

void paint(qv::Canvas& c, int32_t x, int32_t y, float r, float g, float b) {
    float* p = &c.rgb[(size_t(y) * c.width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    c.inkMinX = c.inkMaxX < c.inkMinX ? x : std::min(c.inkMinX, x);
    c.inkMinY = c.inkMaxY < c.inkMinY ? y : std::min(c.inkMinY, y);
    c.inkMaxX = std::max(c.inkMaxX, x);
    c.inkMaxY = std::max(c.inkMaxY, y);
}

// White pixels of a picture with the given pixels set.
struct Expected {
    int32_t width, height;
    ByteArray rgb;
    Expected(int32_t w, int32_t h) : width(w), height(h), rgb(size_t(w) * h * 3, 255) {}
    void set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

void expectPicture(Oracle& oracle, const std::string& dir, const std::string& png, const Expected& e) {
    std::string raw = dir + "/" + std::to_string(oracle.lines.size()) + ".rgb";
    writeBytes(raw, e.rgb);
    oracle.add({"png", png, raw, std::to_string(e.width), std::to_string(e.height)});
}

// Each test starts with a fresh pool (no writers, the limit undecided) whose
// failures are recorded here.
class PngWriters : public testing::Test {
protected:
    void SetUp() override {
        pool.onFailure = [this](const qv::String& fileName) { failures.push_back(fileName); };
        dir = testDir();
    }
    std::vector<std::string> failures;
    qv::PngWriterPool pool;
    std::string dir;
};

TEST_F(PngWriters, NothingPaintedGives71By71White) {
    Oracle oracle(dir);
    qv::Canvas canvas = whiteCanvas(3320, 2240);
    qv::queuePngWrite(pool, canvas, dir + "/blank.png");
    qv::Canvas fresh;  // the start state: no pixels at all
    qv::queuePngWrite(pool, fresh, dir + "/fresh.png");
    qv::joinAllPngWriters(pool);
    expectPicture(oracle, dir, dir + "/blank.png", Expected(71, 71));
    expectPicture(oracle, dir, dir + "/fresh.png", Expected(71, 71));
    EXPECT_TRUE(oracle.run());
    EXPECT_TRUE(failures.empty());
}

TEST_F(PngWriters, OneBlackPixelSitsAt30And30) {
    Oracle oracle(dir);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1234, 567}, std::pair{3319, 2239}}) {
        qv::Canvas canvas = whiteCanvas(3320, 2240);
        paint(canvas, x, y, 0, 0, 0);
        std::string name = dir + "/dot" + std::to_string(x) + ".png";
        qv::queuePngWrite(pool, canvas, name);
        Expected e(61, 61);
        e.set(30, 30, 0, 0, 0);
        expectPicture(oracle, dir, name, e);
    }
    qv::joinAllPngWriters(pool);
    EXPECT_TRUE(oracle.run());
}

TEST_F(PngWriters, TrimKeepsTheContentBoxAndConvertsChannels) {
    Oracle oracle(dir);
    qv::Canvas canvas = whiteCanvas(400, 300);
    // Painted white pixels widen the ink box but are not content.
    paint(canvas, 10, 10, 1, 1, 1);
    paint(canvas, 390, 290, 1, 1, 1);
    // Content from column 100 to 104 and row 50 to 52.
    paint(canvas, 100, 50, 0.5f, 0.998f, 1.5f);    // 128, 254, 255
    paint(canvas, 104, 52, -0.2f, 0.25f, 0.999f);  // 0, 64, 255
    paint(canvas, 102, 51, 1.0f, 1.0f, 0.99f);      // only blue below 255
    std::string name = dir + "/trim.png";
    qv::queuePngWrite(pool, canvas, name);
    qv::joinAllPngWriters(pool);
    Expected e(5 + 60, 3 + 60);
    e.set(30, 30, 128, 254, 255);
    e.set(34, 32, 0, 64, 255);
    e.set(32, 31, 255, 255, 252);
    expectPicture(oracle, dir, name, e);
    EXPECT_TRUE(oracle.run());
}

// Every channel v becomes trunc(clamp(v x 255 + 0.5, 0, 255)); NaN gives 0.
TEST(PngTrim, ChannelsConvertByTheRoundingRule) {
    qv::Canvas canvas = whiteCanvas(700, 3);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-0.1f, 1.1f);
    std::vector<float> special = {0.0f, 1.0f, 0.5f, 127.5f / 255.0f, 0.5f / 255.0f, std::nextafter(0.5f / 255.0f, 0.0f),
                                  std::nanf(""), -INFINITY, INFINITY, 254.5f / 255.0f, -0.0f, 1e-30f};
    for (int x = 0; x < 700; ++x) {
        float r = x < int(special.size()) ? special[size_t(x)] : value(rng);
        paint(canvas, x, 1, r, value(rng), 0.0f);
    }
    qv::PngJob job;
    qv::trimCanvasToJob(canvas, job);
    ASSERT_EQ(job.width, 700 + 60);
    ASSERT_EQ(job.height, 1 + 60);
    for (int x = 0; x < 700; ++x) {
        for (int k = 0; k < 3; ++k) {
            double v = double(canvas.rgb[(size_t(1) * 700 + x) * 3 + k]) * 255.0 + 0.5;
            uint8_t want = std::isnan(v) || v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
            ASSERT_EQ(job.rgb[(size_t(30) * job.width + 30 + x) * 3 + k], want) << "column " << x << " channel " << k;
        }
    }
}

// The trim a drawing writer runs (trimAndWhitenCanvas: painted tiles only,
// whitened as they are read, into a buffer left from another picture) gives
// the picture of the plain trim, and leaves the canvas as resizeCanvas to the
// same size would: every float white, the ink box and the tile marks empty.
TEST(PngTrim, TrimAndWhitenEqualsTrimThenResize) {
    struct Case {
        const char* name;
        int32_t width, height;
        std::function<void(qv::Canvas&)> draw;
    };
    const qv::ColorRgb grey{0.3f, 0.6f, 0.9f};
    const std::vector<Case> cases = {
        {"nothing painted", 100, 70, [](qv::Canvas&) {}},
        {"one pixel", 1, 1, [&](qv::Canvas& c) { qv::setPixel(c, 0, 0, grey); }},
        {"corners and edges of a canvas not a whole number of tiles", 97, 45,
         [&](qv::Canvas& c) {
             for (auto [x, y] : {std::pair{0, 0}, std::pair{96, 0}, std::pair{0, 44}, std::pair{96, 44},
                                 std::pair{31, 32}, std::pair{32, 31}, std::pair{64, 44}})
                 qv::setPixel(c, x, y, grey);
         }},
        {"painted white and near-white only", 80, 80,
         [](qv::Canvas& c) {
             qv::setPixel(c, 5, 5, {1.0f, 1.0f, 1.0f});
             qv::setPixel(c, 70, 60, {0.9999f, 1.0f, 1.0f});  // byte 255, float not 1
             qv::fadePixelToWhite(c, 40, 40, 0.5f);
         }},
        {"content inside painted tiles that reach beyond it", 200, 90,
         [&](qv::Canvas& c) {
             qv::setPixel(c, 3, 2, {0.9999f, 0.9999f, 1.0f});
             qv::setPixel(c, 199, 89, {1.0f, 0.99999f, 1.0f});
             // Near-white beside the content, on rows that hold content.
             qv::setPixel(c, 2, 45, {0.9999f, 1.0f, 1.0f});
             qv::setPixel(c, 190, 50, {1.0f, 1.0f, 0.9999f});
             qv::drawThickLine(c, 40.0, 30.0, 150.0, 61.0, 5.0);
             qv::blendCoverage(c, grey);
             qv::setPixel(c, 100, 45, {std::nanf(""), -1.0f, 2.0f});
         }},
        {"a wide row of tiles with gaps", 300, 40,
         [&](qv::Canvas& c) {
             for (int x = 0; x < 300; x += 45) qv::setPixel(c, x, 17, grey);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        qv::Canvas canvas;
        qv::resizeCanvas(canvas, k.width, k.height);
        k.draw(canvas);
        qv::Canvas expected;  // the plain trim, then resizeCanvas to the same size
        expected = canvas;
        qv::PngJob plain;
        qv::trimCanvasToJob(expected, plain);
        qv::resizeCanvas(expected, k.width, k.height);

        // Buffers handed on, larger and smaller than the picture: every
        // byte must be written, and one too small is replaced by one of
        // exactly the picture's size.
        qv::Canvas second = canvas;
        qv::PngJob fromSmaller;
        fromSmaller.rgb.assign(plain.rgb.size() - 3, 7);  // a vector would grow to twice this
        qv::trimAndWhitenCanvas(second, fromSmaller);
        EXPECT_TRUE(fromSmaller.rgb == plain.rgb);
        EXPECT_EQ(fromSmaller.rgb.capacity(), plain.rgb.size());

        qv::PngJob job;
        job.rgb.assign(size_t(400) * 200 * 3, 7);
        qv::trimAndWhitenCanvas(canvas, job);
        EXPECT_EQ(job.width, plain.width);
        EXPECT_EQ(job.height, plain.height);
        EXPECT_TRUE(job.rgb == plain.rgb);
        EXPECT_TRUE(second.rgb == expected.rgb);
        EXPECT_TRUE(canvas.rgb == expected.rgb);
        EXPECT_TRUE(canvas.inkTiles == expected.inkTiles);
        EXPECT_EQ(canvas.inkMaxX, -1);
        EXPECT_EQ(canvas.inkMaxY, -1);
        // resizeCanvas then finds nothing to whiten.
        qv::resizeCanvas(canvas, k.width, k.height);
        EXPECT_TRUE(canvas.rgb == expected.rgb);
    }
}

TEST_F(PngWriters, WhiteInkBoxSmallerThan11KeepsItsSize) {
    Oracle oracle(dir);
    qv::Canvas canvas = whiteCanvas(50, 50);
    paint(canvas, 20, 20, 1, 1, 1);
    paint(canvas, 22, 21, 1, 1, 1);
    qv::queuePngWrite(pool, canvas, dir + "/small.png");
    qv::joinAllPngWriters(pool);
    expectPicture(oracle, dir, dir + "/small.png", Expected(3 + 60, 2 + 60));
    EXPECT_TRUE(oracle.run());
}

TEST_F(PngWriters, ReplacesAnOldFileOfTheSameName) {
    Oracle oracle(dir);
    std::string name = dir + "/old.png";
    std::ofstream(name) << "an old picture";
    qv::Canvas canvas = whiteCanvas(100, 100);
    paint(canvas, 50, 50, 0, 0, 1);
    qv::queuePngWrite(pool, canvas, name);
    qv::joinAllPngWriters(pool);
    Expected e(61, 61);
    e.set(30, 30, 0, 0, 255);
    expectPicture(oracle, dir, name, e);
    EXPECT_TRUE(oracle.run());
}

TEST(PngThreadLimit, FromProcessorsAndOption) {
    EXPECT_EQ(qv::pngThreadLimitForProcessors(0), 1);
    EXPECT_EQ(qv::pngThreadLimitForProcessors(1), 1);
    EXPECT_EQ(qv::pngThreadLimitForProcessors(2), 1);
    EXPECT_EQ(qv::pngThreadLimitForProcessors(8), 7);
    EXPECT_EQ(qv::pngThreadLimitForProcessors(32), 31);
    EXPECT_EQ(qv::pngThreadLimitForProcessors(64), 31);
    qv::PngWriterPool pool;
    qv::setPngThreadLimit(pool, 1);
    EXPECT_EQ(pool.limit, 1);
    qv::setPngThreadLimit(pool, 1024);
    EXPECT_EQ(pool.limit, 1024);
    qv::setPngThreadLimit(pool, int64_t(1) << 40);  // beyond the largest option
    EXPECT_EQ(pool.limit, 1024);
    qv::setPngThreadLimit(pool, -5);
    EXPECT_EQ(pool.limit, 0);
}

TEST_F(PngWriters, LimitIsDecidedOnTheFirstPicture) {
    qv::Canvas canvas = whiteCanvas(20, 20);
    qv::queuePngWrite(pool, canvas, dir + "/a.png");
    EXPECT_EQ(pool.limit, qv::pngThreadLimitForProcessors(qv::activeProcessorCount()));
}

// With one writer allowed, each picture waits for the one before: when it is
// queued, the earlier file is complete and no other writer is listed.
TEST_F(PngWriters, ThreadsOptionOneSerialises) {
    qv::setPngThreadLimit(pool, 1);
    qv::Canvas canvas = whiteCanvas(600, 400);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        for (int x = 0; x < 500; ++x) paint(canvas, x, 10 + i * 50 + (x * 7) % 40, 0, float(x % 2), 0);
        names.push_back(dir + "/serial" + std::to_string(i) + ".png");
        qv::queuePngWrite(pool, canvas, names.back());
        EXPECT_EQ(qv::listedPngWriters(pool), 1);
        if (i > 0) {
            ByteArray file = readBytes(names[size_t(i) - 1]);
            ASSERT_GT(file.size(), 12u);
            EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND") << "complete before the next starts";
        }
    }
    qv::joinAllPngWriters(pool);
    EXPECT_EQ(qv::listedPngWriters(pool), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(PngWriters, PoolHoldsAtMostTheLimit) {
    qv::setPngThreadLimit(pool, 3);
    qv::Canvas canvas = whiteCanvas(200, 200);
    paint(canvas, 100, 100, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        qv::queuePngWrite(pool, canvas, dir + "/pool" + std::to_string(i) + ".png");
        EXPECT_EQ(qv::listedPngWriters(pool), std::min(i + 1, 3));
    }
    qv::joinOldestPngWriter(pool);
    EXPECT_EQ(qv::listedPngWriters(pool), 2);
    qv::joinAllPngWriters(pool);
    EXPECT_EQ(qv::listedPngWriters(pool), 0);
    qv::joinOldestPngWriter(pool);  // nothing listed: nothing happens
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(qv::isRegularFile(dir + "/pool" + std::to_string(i) + ".png"));
}

// A picture whose name is taken by a directory, or whose folder is missing,
// can not be written: the join reports it by name, exactly once.
TEST_F(PngWriters, FailedWriteReachesTheHandler) {
    qv::Canvas canvas = whiteCanvas(100, 100);
    paint(canvas, 5, 5, 0, 0, 0);
    std::string taken = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(taken));
    qv::queuePngWrite(pool, canvas, dir + "/fine.png");
    qv::queuePngWrite(pool, canvas, taken);
    qv::queuePngWrite(pool, canvas, dir + "/missing/x.png");
    qv::joinAllPngWriters(pool);
    EXPECT_EQ(failures, (std::vector<std::string>{taken, dir + "/missing/x.png"}));
    EXPECT_TRUE(qv::isDirectory(taken));
    EXPECT_TRUE(qv::isRegularFile(dir + "/fine.png"));
}

TEST_F(PngWriters, FailureAtTheLimitJoinIsReported) {
    qv::setPngThreadLimit(pool, 1);
    qv::Canvas canvas = whiteCanvas(100, 100);
    paint(canvas, 5, 5, 0, 0, 0);
    std::string taken = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(taken));
    qv::queuePngWrite(pool, canvas, taken);
    EXPECT_TRUE(failures.empty());
    qv::queuePngWrite(pool, canvas, dir + "/next.png");  // joins the failed writer first
    EXPECT_EQ(failures, (std::vector<std::string>{taken}));
    qv::joinAllPngWriters(pool);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(PngWriters, QuietJoinAndNoHandlerReportNothing) {
    qv::Canvas canvas = whiteCanvas(100, 100);
    std::string taken = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(taken));
    qv::queuePngWrite(pool, canvas, taken);
    qv::joinAllPngWritersQuietly(pool);
    EXPECT_TRUE(failures.empty());
    pool.onFailure = nullptr;
    qv::queuePngWrite(pool, canvas, taken);
    qv::joinAllPngWriters(pool);  // no handler: the failure passes silently
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(qv::listedPngWriters(pool), 0);
}

// A pool that goes away (the end of a program, or a fatal exit unwinding
// nothing) completes its pictures and reports nothing; a pool moved over
// another first completes the other's pictures quietly.
TEST_F(PngWriters, EndingOrReplacingAPoolCompletesItsPicturesQuietly) {
    qv::Canvas canvas = whiteCanvas(100, 100);
    paint(canvas, 5, 5, 0, 0, 0);
    std::string taken = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(taken));
    {
        qv::PngWriterPool scoped;
        scoped.onFailure = pool.onFailure;
        qv::queuePngWrite(scoped, canvas, taken);
        qv::queuePngWrite(scoped, canvas, dir + "/ended.png");
    }
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(qv::isRegularFile(dir + "/ended.png"));

    qv::queuePngWrite(pool, canvas, taken);
    qv::queuePngWrite(pool, canvas, dir + "/replaced.png");
    qv::PngWriterPool other;
    qv::queuePngWrite(other, canvas, dir + "/moved.png");
    pool = std::move(other);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(qv::isRegularFile(dir + "/replaced.png"));
    EXPECT_EQ(qv::listedPngWriters(pool), 1);
    qv::joinAllPngWriters(pool);
    EXPECT_TRUE(qv::isRegularFile(dir + "/moved.png"));
}

// A partial file cut short by the file size limit is removed, and the old
// picture of that name was removed before: no stale picture stays.
TEST_F(PngWriters, FailedWriteLeavesNoOldOrPartialFile) {
    std::string name = dir + "/cut.png";
    std::ofstream(name) << "an old picture";
    qv::Canvas canvas = whiteCanvas(400, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) paint(canvas, x, y, float((x * y) % 256) / 255.0f, 0.3f, float(x % 7) / 7.0f);
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    qv::queuePngWrite(pool, canvas, name);
    qv::joinAllPngWriters(pool);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(failures, (std::vector<std::string>{name}));
    EXPECT_FALSE(qv::fileExists(name));
}

// When no thread can start (here: no address space for its 16 MiB stack) the
// picture is written on the main thread and checked at once.
TEST_F(PngWriters, MainThreadWritesWhenNoThreadStarts) {
    Oracle oracle(dir);
    qv::Canvas canvas = whiteCanvas(100, 100);
    paint(canvas, 40, 40, 1, 0, 0);
    std::string taken = dir + "/taken.png";
    ASSERT_TRUE(qv::makeDirectory(taken));
    long pages = 0;
    {
        std::ifstream statm("/proc/self/statm");
        statm >> pages;
    }
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (8u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    qv::queuePngWrite(pool, canvas, dir + "/inline.png");
    int64_t listedAfterGood = qv::listedPngWriters(pool);
    qv::queuePngWrite(pool, canvas, taken);
    int64_t listedAfterTaken = qv::listedPngWriters(pool);
    size_t failuresRightAway = failures.size();
    setrlimit(RLIMIT_AS, &old);
    if (listedAfterGood != 0 || listedAfterTaken != 0) {
        // A thread stack cached from an earlier test of this process needs no
        // new address space; run alone (as CTest does) the limit holds.
        qv::joinAllPngWriters(pool);
        GTEST_SKIP() << "a writer thread started despite the address-space limit";
    }
    EXPECT_EQ(failuresRightAway, 1u) << "reported after the inline write, before any join";
    Expected e(61, 61);
    e.set(30, 30, 255, 0, 0);
    expectPicture(oracle, dir, dir + "/inline.png", e);
    EXPECT_TRUE(oracle.run());
}

}  // namespace
