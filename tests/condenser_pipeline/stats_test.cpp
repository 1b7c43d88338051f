// Per-sample and per-bin statistics, baselines, raw trims and bin hiding, and
// the frequency-study text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "condenser/core/spectra_stats.h"
#include "condenser/datafiles/frequency_study.h"
#include "condenser/pipeline/bin_trims.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

// Means and maxima are taken along both directions of the matrix: one value per row from the
// sample functions, one per bin from the byFreq functions. A NaN must come through each of them.
// Row 1 is 2, NaN, 9 and its maximum is NaN, not 9, although a plain greater-than comparison would
// skip the NaN.
TEST(SpectraStats, SampleAndByFreqReductions) {
    // Two samples of three bins; the second holds a NaN in bin 1.
    const SpectraMatrix m = matrixOf(2, 3, {1, 5, 3, 2, NAN, 9});
    EXPECT_TRUE(sameValues(sampleMeans(m), {3, NAN}));
    EXPECT_TRUE(sameValues(sampleMaxima(m), {5, NAN}));
    // Bin 0 gives (1 + 2) / 2 = 1.5 and bin 2 gives (3 + 9) / 2 = 6. The NaN stays in its own bin
    // and does not spoil its neighbours.
    EXPECT_TRUE(sameValues(byFreqAverage(m), {1.5, NAN, 6}));
    EXPECT_TRUE(sameValues(byFreqMaximum(m), {2, NAN, 9}));
    // A NaN in bin 0 of a row, a tie, no rows at all.
    EXPECT_TRUE(sameValues(sampleMaxima(matrixOf(2, 2, {NAN, 1, 4, 4})), {NAN, 4}));
    // Zero rows but a row length of 3, so per-bin results still have three entries while
    // per-sample results have none. The average is then NaN, as 0 / 0 is, and the maximum is minus
    // infinity, the value that any real sample would replace.
    const SpectraMatrix none = matrixOf(0, 3, {});
    EXPECT_TRUE(sameValues(byFreqAverage(none), {NAN, NAN, NAN}));
    EXPECT_TRUE(sameValues(byFreqMaximum(none), {-INFINITY, -INFINITY, -INFINITY}));
    EXPECT_TRUE(sampleMeans(none).empty());
}

// The reductions shared out over helper threads give the bits of one thread,
// on a matrix whose rows and bins are not whole pieces, with NaN, infinity
// and signed zeros among widely scaled values.
TEST(SpectraStats, AnyThreadCountGivesTheSameBits) {
    const int64_t rows = 2500, bins = 75;
    Values values(size_t(rows * bins));
    uint64_t x = 88172645463325252ull;
    for (double& v : values) {
        // A fixed nonzero start makes every run use the same values. The start must not be 0,
        // because shifts and exclusive-ors would then yield 0 forever.
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // The first factor lies in -1000000..1000000 and the top five bits of x, 0..31, give a
        // scale from 2^-16 to 2^15. With magnitudes this far apart, adding in another order rounds
        // differently, so a split that changed the order of the additions would show up in the
        // bits.
        v = (double(x % 2000001) - 1000000.0) * std::ldexp(1.0, int(x >> 59) - 16);
    }
    // This is row 0, bin 17. With 75 bins the first default band ends at 0.2344 * 74 = 17.3, cut
    // to 17 and excluded, so the NaN stays out of the baseline and reaches only the means taken
    // after it is applied. The infinity in bin 40 also lies between the two bands.
    values[17] = NAN;
    values[bins * 900 + 40] = INFINITY;
    values[bins * 1200 + 3] = -0.0;
    const SpectraMatrix m = matrixOf(rows, bins, values);
    const Values fractions{0.0, 0.2344, 0.7656, 1.0};
    // Bytes are compared because == would call NaN unequal to itself and -0.0 equal to 0.0. The
    // sizes are checked first, so memcmp does not read past the shorter list.
    const auto same = [](const Values& a, const Values& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    // The one-thread results are the reference. This same baseline also feeds every applyBaseline
    // call below, so a difference there comes from applyBaseline itself and not from its input.
    const Values baseline = baselineBySample(m, fractions, bins, 1);
    SpectraMatrix divided, subtracted;
    // applyBaseline fills its first argument and returns the mean of each resulting row. The flag
    // selects the operation: false divides by the baseline, true subtracts it.
    const Values dividedMeans = applyBaseline(divided, m, baseline, false, 1);
    const Values subtractedMeans = applyBaseline(subtracted, m, baseline, true, 1);
    for (int32_t threads : {2, 3, 16}) {
        EXPECT_TRUE(same(byFreqAverage(m, threads), byFreqAverage(m, 1))) << threads;
        EXPECT_TRUE(same(baselineBySample(m, fractions, bins, threads), baseline)) << threads;
        SpectraMatrix out;
        EXPECT_TRUE(same(applyBaseline(out, m, baseline, false, threads), dividedMeans)) << threads;
        EXPECT_TRUE(same(out.values, divided.values)) << threads;
        EXPECT_TRUE(same(applyBaseline(out, m, baseline, true, threads), subtractedMeans)) << threads;
        EXPECT_TRUE(same(out.values, subtracted.values)) << threads;
        // In place: the same values in the matrix's own memory.
        for (bool subtract : {false, true}) {
            // A fresh copy for each pass, since the in-place call overwrites its own input. The
            // address is taken before the call so that the last check can tell whether the values
            // were moved to other memory.
            SpectraMatrix own = m;
            const double* memory = own.values.data();
            EXPECT_TRUE(same(applyBaseline(own, own, baseline, subtract, threads),
                             subtract ? subtractedMeans : dividedMeans)) << threads;
            EXPECT_TRUE(same(own.values, (subtract ? subtracted : divided).values)) << threads;
            EXPECT_EQ(own.values.data(), memory);
        }
    }
}

// A band edge is the fraction times the bin count less one, cut to a whole number, and the upper
// edge is excluded. For 256 bins, 0.2344 * 255 = 59.8 gives 59, so the first band ends at bin 58.
// A fraction of 1.0 gives 255, so the last bin is never part of a band.
TEST(SpectraStats, BaselineBands) {
    // 256 bins holding their bin number: the default bands are bins 0..58 and
    // 195..254, divided by 119 bins.
    Values ramp(256);
    std::iota(ramp.begin(), ramp.end(), 0.0);
    const SpectraMatrix m = matrixOf(1, 256, ramp);
    // Both sums are arithmetic series: 0..58 add up to 1711 and the 60 bins 195..254 to 13470, so
    // the result is 15181 / 119, about 127.57. The divisor is the total width of both bands, 59 +
    // 60.
    const double expected = (58.0 * 59.0 / 2.0 + (195.0 + 254.0) * 60.0 / 2.0) / 119.0;
    const Values fractions{0.0, 0.2344, 0.7656, 1.0};
    EXPECT_DOUBLE_EQ(baselineBySample(m, fractions, 256)[0], expected);

    struct Case {
        Values fractions;
        Values baseline;
    };
    // Four bins 1, 2, 4, 8: n = 3 in the band edges.
    const Case cases[] = {
        {{0.0, 0.5, 0.5, 1.0}, {(1.0 + 2.0 + 4.0) / 3.0}}, // [0,1) and [1,3): bins 0; 1, 2
        {{0.1, 0.1, 0.9, 0.9}, {NAN}},                     // both bands empty: 0 / 0
        {{0.0, 1.0, 0.0, 1.0}, {(7.0 + 7.0) / 6.0}},       // overlapping bands count twice
        {{0.5, 0.2, 0.9, 0.9}, {0.0 / -1.0}},              // a reversed band keeps its divisor
    };
    // With n = 3 the fractions 0.1 and 0.9 become edges 0 and 2, so equal pairs leave both bands
    // empty. The pair 0.5, 0.2 becomes 1 and 0: nothing is added, yet the width counts as -1. That
    // quotient is -0.0, and sameValues accepts either sign of zero.
    const SpectraMatrix four = matrixOf(1, 4, {1, 2, 4, 8});
    for (const Case& c : cases) {
        const Values got = baselineBySample(four, c.fractions, 4);
        EXPECT_TRUE(sameValues(got, c.baseline)) << text(c.fractions) << "-> " << text(got);
    }
}

// The output starts as a 1 x 1 matrix, so the call has to give it the shape of the input. Row 1
// divided by 4 is 1.5 and 2, with mean 1.75.
TEST(SpectraStats, ApplyBaselineAndZeroGuard) {
    const SpectraMatrix in = matrixOf(2, 2, {2, 4, 6, 8});
    SpectraMatrix out = matrixOf(1, 1, {99});
    EXPECT_TRUE(sameValues(applyBaseline(out, in, Values{2, 4}, false), {1.5, 1.75}));
    EXPECT_TRUE(sameValues(out.values, {1, 2, 1.5, 2}));
    EXPECT_TRUE(sameValues(applyBaseline(out, in, Values{2, 4, 100}, true), {1, 3}));  // extra value unread
    EXPECT_TRUE(sameValues(out.values, {0, 2, 2, 4}));
    // In place with a baseline shorter than the rows: the rows beyond it go.
    SpectraMatrix own = matrixOf(3, 2, {2, 4, 6, 8, 10, 12});
    EXPECT_TRUE(sameValues(applyBaseline(own, own, Values{2, 4}, false), {1.5, 1.75}));
    EXPECT_EQ(own.rows, 2);
    // sameValues also compares lengths, so this shows that 10 and 12 are gone from the storage and
    // not merely hidden by the smaller row count.
    EXPECT_TRUE(sameValues(own.values, {1, 2, 1.5, 2}));

    // The return value tells whether a zero was found. The 3.0 reads the same even if 1e-30 is
    // added to it, because so small an addend is lost in rounding, and a NaN stays NaN.
    Values divisors{0.0, 3.0, NAN};
    EXPECT_TRUE(liftZeroDivisors(divisors));
    EXPECT_TRUE(sameValues(divisors, {1e-30, 3.0, NAN}));
    Values noZero{-0.5, NAN};
    EXPECT_FALSE(liftZeroDivisors(noZero));
    Values negativeZero{-0.0, 2.0};
    EXPECT_TRUE(liftZeroDivisors(negativeZero));  // -0.0 equals 0.0
}

TEST(BinTrims, TrimsByBinAndByFrequency) {
    struct Case {
        const char* name;
        // Each triple is first, last and value, with both ends included. Bin triples hold bin
        // numbers, frequency triples hold MHz.
        Values binTriples, freqTriples;
        Values row;  // the one raw row afterwards
        // Null skips the text check. Otherwise only the start of the output is compared, over the
        // length of this string.
        const char* firstLine;
    };
    // Eight bins of 0.0 at 1000 + k MHz: centre 1003.5, step 1, half span 3.5.
    const Case cases[] = {
        {"whole spectrum and beyond", {0, 512, 1.1}, {}, {1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1},
         "                         FreqBin 0 set to 1.1\n"},
        {"negative first bin", {-5, 1, 2}, {}, {2, 2, 0, 0, 0, 0, 0, 0}, "                         FreqBin 0 set to 2.0\n"},
        {"first bin beyond the spectrum", {8, 9, 2}, {}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"first above last", {5, 3, 2}, {}, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"later triple wins, incomplete ignored", {1, 2, 5, 2, 2, 7, 4}, {}, {0, 5, 7, 0, 0, 0, 0, 0}, nullptr},
        {"one frequency, both ends included", {}, {1003, 1003, 9}, {0, 0, 0, 9, 0, 0, 0, 0},
         "                         FreqBin 3 = 1003.0 MHz set to 9.0\n"},
        {"bin trim before frequency trim", {0, 7, 1}, {1006, 1010, 4}, {1, 1, 1, 1, 1, 1, 4, 4}, nullptr},
    };
    for (const Case& c : cases) {
        SpectraMatrix raw = matrixOf(2, 8, Values(16, 0.0));
        testing::internal::CaptureStdout();
        // The last case depends on this order: the bin trim sets all eight bins to 1, then the
        // frequency trim sets bins 6 and 7 to 4. Swapped, the 4s would be overwritten.
        rawFreqBinTrim(c.binTriples, raw);
        // Bin k lies at centre - half span + k * step, so bin 3 is 1003.5 - 3.5 + 3 = 1003 MHz.
        rawFreqTrim(c.freqTriples, 1003.5, 1.0, 3.5, raw);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sameValues(rowValues(raw, 0), c.row)) << c.name << ": " << text(rowValues(raw, 0));
        EXPECT_TRUE(sameValues(rowValues(raw, 1), c.row)) << c.name;
        if (c.firstLine != nullptr) {
            EXPECT_EQ(out.substr(0, std::string(c.firstLine).size()), c.firstLine) << c.name;
        }
    }
}

TEST(BinTrims, HidingTakesTheWeakerOrLouderNeighbour) {
    struct Case {
        const char* name;
        Values rows;  // two rows of five bins
        // Entries are worked through in list order, each seeing the earlier results. For 9 1 8 7 5
        // with bins 1, 2, 3 and the weaker choice, bin 1 takes 8 (over 9), bin 2 takes 7 (over 8)
        // and bin 3 takes 5 (over 7), which gives 9 8 7 5 5.
        std::vector<int64_t> bins;
        HideChoice choice;
        Values after;  // row 0 afterwards
        const char* line;
    };
    // Neighbour means 2.0 (lower) and 3.0 (upper) around bin 2.
    const Values around{1, 2, 50, 3, 4, /**/ 1, 2, 50, 3, 4};
    const Values flat{1, 2, 50, 2, 4, /**/ 1, 2, 50, 2, 4};
    const Case cases[] = {
        {"weaker takes lower", around, {2}, HideChoice::Weaker, {1, 2, 2, 3, 4},
         "   qvMerkAntFreqBinHideL[0] = 2, using lower  freqBin neighbor\n"},
        {"louder takes upper", around, {2}, HideChoice::Louder, {1, 2, 3, 3, 4},
         "   qvMerkAntFreqBinHideL[0] = 2, using higher freqBin neighbor\n"},
        {"equal means take upper", flat, {2}, HideChoice::Weaker, {1, 2, 2, 2, 4}, "using higher"},
        {"bin 0 takes bin 1", around, {0}, HideChoice::Weaker, {2, 2, 50, 3, 4}, "using higher"},
        {"last bin takes the one below", around, {4}, HideChoice::Louder, {1, 2, 50, 3, 3}, "using lower "},
        {"last bin beside a NaN mean takes it silently", {1, 2, 50, NAN, 4, 1, 2, 50, 3, 4}, {4}, HideChoice::Weaker,
         {1, 2, 50, NAN, NAN}, "===============\n"},
        {"out of range", around, {5}, HideChoice::Weaker, {1, 2, 50, 3, 4},
         "   Ant FreqBinHide 5 out of range, ignored\n"},
        // 125 127 against already hidden neighbours, here bins 1, 2, 3.
        {"a range works on what earlier entries left", {9, 1, 8, 7, 5, 9, 1, 8, 7, 5}, {1, 2, 3}, HideChoice::Weaker,
         {9, 8, 7, 5, 5}, nullptr},
        {"hidden twice", {1, 9, 3, 2, 0, 1, 9, 3, 2, 0}, {1, 1}, HideChoice::Weaker, {1, 1, 3, 2, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SpectraMatrix m = matrixOf(2, 5, c.rows);
        testing::internal::CaptureStdout();
        freqBinHideLDo(m, c.bins, "Ant", c.choice);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sameValues(rowValues(m, 0), c.after)) << c.name << ": " << text(rowValues(m, 0));
        // Searching backwards from position 0 can match only there, so this is a test for how the
        // output begins.
        EXPECT_EQ(out.rfind("   AntFreqBinHideLDo ===============\n", 0), 0u) << c.name;
        if (c.line != nullptr) {
            EXPECT_NE(out.find(c.line), std::string::npos) << c.name << ":\n" << out;
        }
        // The case is picked by the word "silently" in its name, so renaming it drops this check.
        // Its line text matches the heading alone; only this full comparison shows that nothing
        // follows the heading.
        if (std::string(c.name).find("silently") != std::string::npos) {
            EXPECT_EQ(out, "   AntFreqBinHideLDo ===============\n") << c.name;
        }
    }
}

// The first four strings appear in the text as the title, the name in the headings, the label
// before each value and the suggested argument. The flag turns on the short message for a spectrum
// without change.
FrequencyStudyNames names(bool flat = false) { return FrequencyStudyNames{"T", "S", "v", "-o", flat}; }

// Percentages place a value between the lowest and the highest: in 0, 100, 50 the last is 50 %.
// The high list is the ascending stable order read backwards, so the equal bins 0 and 1 appear as
// 1, 0 there and as 0, 1 in the low list. A change is a bin less the one below it, 50 - 100 = -50
// at bin 2, ranked by size regardless of sign, so n bins give n - 1 changes.
TEST(FrequencyStudy, TextsAsFormed) {
    struct Case {
        const char* name;
        Values values;
        bool flat;
        std::string text;
    };
    const std::string head = "\n  d.txt  T\n";
    const std::string highHead = "\n FreqBin indexes of 20 highest-values of S:\n";
    const std::string lowHead = "\n FreqBin indexes of 5 lowest-values of S:\n";
    const std::string changeHead = "\n FreqBin indexes of 5 largest change values of S:\n";
    // The high list suggests an argument for each bin it shows, the first after this text and the
    // others after the indented form. The low and change lists suggest only their top bin.
    const std::string first = "                 Maybe try arguments like    -o ";
    const std::string more = "                                             -o ";
    const Case cases[] = {
        {"three bins", {0, 100, 50}, false,
         head + highHead + " i = 0       FreqBin = 1       v = 100.0       100.0 %\n" +
             " i = 1       FreqBin = 2       v = 50.0       50.0 %  <=========== < 95%\n" +
             " i = 2       FreqBin = 0       v = 0.0       0.0 %  <=========== < 95%\n" + first + "1\n" + more +
             "2\n" + more + "0\n" + lowHead + " i = 0       FreqBin = 0       v = 0.0       0.0 %\n" +
             " i = 1       FreqBin = 2       v = 50.0       50.0 %\n" +
             " i = 2       FreqBin = 1       v = 100.0       100.0 %\n" + first + "0\n" + changeHead +
             " i = 0       FreqBin = 1       vDelta = 100.0       100.0 %\n" +
             " i = 1       FreqBin = 2       vDelta = -50.0       -50.0 %\n" + first + "1"},
        {"one bin ends with the change heading", {7}, false,
         head + highHead + " i = 0       FreqBin = 0       v = 7.0       0.0 %  <=========== < 95%\n" + first +
             "0\n" + lowHead + " i = 0       FreqBin = 0       v = 7.0       0.0 %\n" + first + "0\n" + changeHead},
        {"flat with the check", {3, 3}, true, head + "\n The frequency of S did not change."},
        {"no bins: headings only", {}, false, head + highHead + lowHead + changeHead},
        {"equal values in stable order", {5, 5, 1}, false,
         head + highHead + " i = 0       FreqBin = 1       v = 5.0       100.0 %\n" +
             " i = 1       FreqBin = 0       v = 5.0       100.0 %\n" +
             " i = 2       FreqBin = 2       v = 1.0       0.0 %  <=========== < 95%\n" + first + "1\n" + more +
             "0\n" + more + "2\n" + lowHead + " i = 0       FreqBin = 2       v = 1.0       0.0 %\n" +
             " i = 1       FreqBin = 0       v = 5.0       100.0 %\n" +
             " i = 2       FreqBin = 1       v = 5.0       100.0 %\n" + first + "2\n" + changeHead +
             " i = 0       FreqBin = 2       vDelta = -4.0       -100.0 %\n" +
             " i = 1       FreqBin = 1       vDelta = 0.0       0.0 %\n" + first + "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(frequencyStudy("d.txt", c.values, names(c.flat)), c.text) << c.name;

    // Flat without the check: divisor 1e-30, every percent 0, every high bin marked.
    const String flat = frequencyStudy("d.txt", Values{3, 3}, names(false));
    EXPECT_NE(flat.find(" i = 0       FreqBin = 1       v = 3.0       0.0 %  <=========== < 95%\n"), String::npos);
    // A NaN: ranks highest, every percent nan, no mark.
    const String withNan = frequencyStudy("d.txt", Values{1, NAN, 3}, names(false));
    EXPECT_NE(withNan.find(highHead + " i = 0       FreqBin = 1       v = nan       nan %\n"), String::npos) << withNan;
    // A NaN percentage compares false with 95, so not even the real values get the mark.
    EXPECT_EQ(withNan.find("<==="), String::npos);
}

TEST(FrequencyStudy, PrintedAndKeptForTheStudyFile) {
    // The old content must vanish: startFrequencyStudy replaces the kept text with the banner and
    // its study, while printFrequencyStudy appends to it. Start therefore has to come first.
    String kept = "old";
    testing::internal::CaptureStdout();
    startFrequencyStudy("dir/d.txt", Values{1, 2}, names(), kept);
    printFrequencyStudy("dir/d.txt", Values{4}, names(), kept);
    const std::string out = testing::internal::GetCapturedStdout();
    const String one = frequencyStudy("dir/d.txt", Values{1, 2}, names());
    const String two = frequencyStudy("dir/d.txt", Values{4}, names());
    const String rule(76, '=');
    EXPECT_EQ(frequencyStudyBanner(), "\n\n\n\n" + rule + "\n" + rule + "\n" + rule + "\n\n\n\n");
    EXPECT_EQ(kept, frequencyStudyBanner() + one + "\n\n\n\n" + two);
    // The console gets each study followed by one line break. The banner and the four line breaks
    // between studies go only into the kept text.
    EXPECT_EQ(out, one + "\n" + two + "\n");
}

}  // namespace
}  // namespace qvmerk
