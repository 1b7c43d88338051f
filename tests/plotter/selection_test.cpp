// Sample selection: ISO times, the stable argsort it relies on, and a table
// of selection scenarios with the samples each keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plotter/selection.h"
#include "runtime/calendar.h"
#include "runtime/sorting.h"

namespace qvvesk {
namespace {

// These tests cover the steps that choose which samples stay: parseIsoTimeMjd splits a time into a
// day and seconds, argsortValues and argsortEnd rank values, and selectionSteps and applyKeepMask
// remove rows from a PlotterState. For the scenarios, tableOf() writes each row's starting index
// into the kColAntXTVTCmDop column. Rows are renumbered as others drop out, but that id travels
// with its row, so keptIds() can name the survivors afterwards. The order of steps matters,
// because later limits count the rows that earlier ones left.
TEST(ParseIsoTimeMjd, AcceptsDatesTimesAndSecondsRejectsOtherForms) {
    // day and seconds count only where ok is true; the zeros in the rejected cases are fillers.
    struct Case {
        const char* text;
        bool ok;
        int64_t day;
        double seconds;
    };
    const int64_t d20240720 = 60511;  // MJD of 2024-07-20
    // Seconds are counted from midnight: 12:30:15.5 is 43200 + 1800 + 15.5 = 45015.5. Month 13 of
    // 2024 lands on 2025-01-01, which is 165 days after 2024-07-20. The date and the hour and
    // minute need their full digits, while the seconds field is lenient.
    const Case cases[] = {
        {"2024-07-20", true, d20240720, 0.0},
        {"2024-07-20T00:00:00", true, d20240720, 0.0},
        {"2024-07-20 12:30:15.5", true, d20240720, 45015.5},
        {"2024-07-20T12:30", true, d20240720, 45000.0},
        {"2024-07-20T12:30:xx", true, d20240720, 45000.0},  // seconds that are no number read 0
        {"2024-07-20T12:30Z45", true, d20240720, 45045.0},  // character 16 is not looked at
        {"1970-01-01", true, qv::kMjdOfUnixEpoch, 0.0},
        {"2024-13-01", true, d20240720 + 165, 0.0},  // month 13 counts on into the next year
        {"2024-7-20", false, 0, 0.0},
        {"2024-07-2", false, 0, 0.0},
        {"2024-07-20X12:30", false, 0, 0.0},
        {"2024-07-20T12:3", false, 0, 0.0},
        {"2024-07-20T1a:30", false, 0, 0.0},
        {"2024/07/20", false, 0, 0.0},
        {"", false, 0, 0.0},
    };
    for (const Case& c : cases) {
        TimePair t;
        const std::string text = c.text;
        EXPECT_EQ(parseIsoTimeMjd(text.data(), int64_t(text.size()), t), c.ok) << c.text;
        // What a rejected text leaves in t is not part of the contract tested here.
        if (!c.ok) continue;
        EXPECT_EQ(t.mjdDay, c.day) << c.text;
        EXPECT_DOUBLE_EQ(t.seconds, c.seconds) << c.text;
    }
}

TEST(ArgsortValues, StableWithNanAsInfinity) {
    // Each group of equals is spread out, so an unstable sort would show: the zeros at 5 and 6,
    // the ones at 2 and 8, the threes at 0 and 3, and infinity at 4 between the NaNs at 1 and 7.
    const double v[] = {3.0, NAN, 1.0, 3.0, HUGE_VAL, -0.0, 0.0, NAN, 1.0};
    const qv::Int64Array order = qv::argsortValues(v, 9);
    // Equal values keep index order; NaN sorts as +infinity, beside it by index.
    EXPECT_EQ(order, (qv::Int64Array{5, 6, 2, 8, 0, 3, 1, 4, 7}));
    EXPECT_TRUE(qv::argsortValues(v, 0).empty());
}

TEST(ArgsortEnd, EqualsTheEndsOfTheFullOrder) {
    // Few distinct values (many ties), NaN, infinities and signed zeros.
    uint64_t x = 12345;
    // 19, 20 and 21 lie around the largest count asked for below, where taking an end turns into
    // taking everything.
    for (int64_t n : {0, 1, 5, 19, 20, 21, 500}) {
        std::vector<double> v(static_cast<size_t>(n));
        for (double& value : v) {
            // Unsigned arithmetic wraps modulo 2^64, which this generator relies on. Its top four
            // bits are used because the low bits of such a sequence repeat after short periods.
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            const int pick = int(x >> 60);
            value = pick == 0 ? NAN : pick == 1 ? HUGE_VAL : pick == 2 ? -HUGE_VAL : pick == 3 ? -0.0 : double(pick % 5);
        }
        const qv::Int64Array order = qv::argsortValues(v.data(), n);
        for (int64_t count : {0, 3, 20}) {
            // A count above n is cut to n: with n = 5 and count = 20, both ends must return all
            // five indices.
            const int64_t m = std::min(count, n);
            const qv::Int64Array head(order.begin(), order.begin() + m);
            // Reading the full order backwards puts the highest value first and, among equal
            // values, the larger index first. The quantity plucks below expect the same choice on
            // ties.
            const qv::Int64Array tail(order.rbegin(), order.rbegin() + m);
            EXPECT_EQ(qv::argsortEnd(v.data(), n, count, false), head) << n << " " << count;
            EXPECT_EQ(qv::argsortEnd(v.data(), n, count, true), tail) << n << " " << count;
        }
    }
}

// A table of n samples: time, row id in column 9, AntXTVTAvg and AntXTVTMax.
PlotterState tableOf(const std::vector<double>& times, const std::vector<double>& avg,
                     const std::vector<double>& max) {
    // Columns not set below stay 0. An empty avg or max means a column of zeros; a list that is
    // given needs an entry for every time, as it is indexed by sample.
    PlotterState state;
    const size_t n = times.size();
    state.table.values.assign(n * kQvbColumns, 0.0);
    for (size_t s = 0; s < n; ++s) {
        double* row = state.table.values.data() + s * kQvbColumns;
        row[kColTimeUtcMjd] = times[s];
        row[kColAntXTVTCmDop] = double(s);
        row[kColAntXTVTAvg] = avg.empty() ? 0.0 : avg[s];
        row[kColAntXTVTMax] = max.empty() ? 0.0 : max[s];
    }
    // lastSample is an index, one below the length, so an empty table has -1.
    state.table.antLen = int64_t(n);
    state.table.lastSample = int64_t(n) - 1;
    return state;
}

std::vector<double> ramp(size_t n, double start = 0.0, double step = 1.0) {
    std::vector<double> v(n);
    // Each value is computed from its index instead of by adding up steps, so rounding errors do
    // not build up along the ramp.
    for (size_t i = 0; i < n; ++i) v[i] = start + step * double(i);
    return v;
}

std::vector<int64_t> keptIds(const PlotterState& state) {
    std::vector<int64_t> ids;
    for (int64_t s = 0; s < state.table.antLen; ++s) ids.push_back(int64_t(state.table.at(s, kColAntXTVTCmDop)));
    return ids;
}

// Both ends are included: range(45, 47) gives 45, 46, 47.
std::vector<int64_t> range(int64_t first, int64_t last) {
    std::vector<int64_t> ids;
    for (int64_t i = first; i <= last; ++i) ids.push_back(i);
    return ids;
}

TEST(SelectionSteps, ScenariosKeepTheExpectedSamples) {
    const double day20 = 60511.0;   // 2024-07-20 00:00
    const double day802 = 60524.0;  // 2024-08-02 00:00
    struct Scenario {
        const char* what;
        PlotterState state;
        PlotterSettings settings;
        std::vector<int64_t> kept;
    };
    std::vector<Scenario> scenarios;
    // Each scenario starts from default settings and changes only the lists it is about, so no
    // limit leaks from one scenario into the next.
    auto add = [&](const char* what, PlotterState state, auto configure, std::vector<int64_t> kept) {
        PlotterSettings settings;
        configure(settings);
        scenarios.push_back({what, std::move(state), std::move(settings), std::move(kept)});
    };

    // Both bounds are inclusive, and an end date without a time means its midnight, not the whole
    // day: id 4, shortly after 2024-08-02 00:00, is dropped. The NaN time passes the window.
    add("dates without times keep both whole-day instants",
        tableOf({day20 - 0.001, day20, day20 + 5.5, day802, day802 + 0.001, NAN}, {}, {}),
        [](PlotterSettings& s) { s.qvVeskUseTimesL = {"2024-07-20", "2024-08-02"}; }, {1, 2, 3, 5});
    // The second pair lies in the year 2000 and would drop every sample if it were applied.
    add("a blank instead of T, and only the first pair counts",
        tableOf({day20, day20 + 0.5, day20 + 0.75}, {}, {}),
        [](PlotterSettings& s) {
            s.qvVeskUseTimesL = {"2024-07-20 12:00:00", "2024-07-20T18:00:00", "2000-01-01", "2000-01-02"};
        },
        {1, 2});
    add("a reversed time window drops every numeric time", tableOf({day20, day20 + 1, NAN}, {}, {}),
        [](PlotterSettings& s) { s.qvVeskUseTimesL = {"2024-08-02", "2024-07-20"}; }, {2});
    add("a sample window past the end keeps all", tableOf(ramp(50), {}, {}),
        [](PlotterSettings& s) { s.qvVeskUseSamplesL = {0, 100}; }, range(0, 49));
    add("a reversed sample window keeps none", tableOf(ramp(50), {}, {}),
        [](PlotterSettings& s) { s.qvVeskUseSamplesL = {100, 0}; }, {});
    // INT64_MAX guards the end of the window: computing last + 1 from it would overflow.
    add("a negative first and the largest last", tableOf(ramp(5), {}, {}),
        [](PlotterSettings& s) { s.qvVeskUseSamplesL = {-3, INT64_MAX}; }, range(0, 4));
    // The time window leaves ids 40 to 59, so positions 5 to 7 among them are ids 45 to 47, not
    // rows 5 to 7 of the full table.
    add("the sample window counts what the time window kept", tableOf(ramp(100, day20, 0.01), {}, {}),
        [](PlotterSettings& s) {
            s.qvVeskUseTimesL = {"2024-07-20T09:30", "2024-07-20T14:10"};  // samples 40 .. 59
            s.qvVeskUseSamplesL = {5, 7};
        },
        {45, 46, 47});
    // Position 0 is now id 40. Naming it twice removes only that one row, and -1 matches nothing;
    // counted from the end it would have removed id 59.
    add("single plucks count what the time window kept", tableOf(ramp(100, day20, 0.01), {}, {}),
        [](PlotterSettings& s) {
            s.qvVeskUseTimesL = {"2024-07-20T09:30", "2024-07-20T14:10"};
            s.qvVeskAntXTVTPluckL = {0, 0, -1};
        },
        range(41, 59));
    // 3 + 5 exceeds the 6 rows, so the two ends overlap; rows chosen twice are harmless and
    // nothing remains.
    add("3 lowest and 5 highest of 6 drop all", tableOf(ramp(6), {}, ramp(6)),
        [](PlotterSettings& s) { s.qvVeskAntXTVTMaxPluckQtyL = {3, 5}; }, {});
    // The lowest value 1.0 is shared by ids 1 and 2 and the first goes; the highest 5.0 is shared
    // by ids 3 and 4 and the last goes.
    add("quantity plucks on ties: lowest take the first, highest the last",
        tableOf(ramp(6), {}, {2.0, 1.0, 1.0, 5.0, 5.0, 3.0}),
        [](PlotterSettings& s) { s.qvVeskAntXTVTMaxPluckQtyL = {1, 1}; }, {0, 2, 3, 5});
    add("value plucks drop the bounds themselves and keep NaN",
        tableOf(ramp(6), {}, {0.005, 0.01, 0.02, 0.03, 0.04, NAN}),
        [](PlotterSettings& s) { s.qvVeskAntXTVTMaxPluckValL = {0.01, 0.03}; }, {2, 5});
    // The lowest value, id 0, is also below 0.15, so both rules pick it. Were the quantity counted
    // after the value limits, id 1 would go as well.
    add("quantity and value plucks look at the same values",
        tableOf(ramp(6), {}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}),
        [](PlotterSettings& s) {
            s.qvVeskAntXTVTMaxPluckQtyL = {1, 0};
            s.qvVeskAntXTVTMaxPluckValL = {0.15, 0.55};
        },
        {1, 2, 3, 4});
    // Each step works on fewer rows: after ids 6, 7 and then 0 are gone, ids 1 to 5 sit in rows 0
    // to 4, so rows 0 and 4 are ids 1 and 5.
    add("Max pluck, then Avg pluck on the renumbered rows, then single numbers",
        tableOf(ramp(8), {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}),
        [](PlotterSettings& s) {
            s.qvVeskAntXTVTMaxPluckQtyL = {0, 2};  // drops ids 6, 7
            s.qvVeskAntXTVTAvgPluckQtyL = {0, 1};  // then the highest Avg: id 0
            s.qvVeskAntXTVTPluckL = {0, 4};        // then rows 0 and 4: ids 1 and 5
        },
        {2, 3, 4});
    add("no list given changes nothing", tableOf(ramp(4), {}, {}), [](PlotterSettings&) {}, range(0, 3));

    for (Scenario& sc : scenarios) {
        selectionSteps(sc.settings, sc.state);
        EXPECT_EQ(keptIds(sc.state), sc.kept) << sc.what;
        // The row count, last index and storage must shrink together; when nothing is kept, they
        // are 0, -1 and empty.
        EXPECT_EQ(sc.state.table.lastSample, sc.state.table.antLen - 1) << sc.what;
        EXPECT_EQ(int64_t(sc.state.table.values.size()), sc.state.table.antLen * kQvbColumns) << sc.what;
    }
}

TEST(ApplyKeepMask, DropsWhatWasDerivedFromTheOldRows) {
    PlotterState state = tableOf(ramp(3), {}, {});
    state.derived.timeOrder = {0, 1, 2};
    // The mask has one entry per sample, and here it keeps them all. The stored time order must be
    // cleared even so, while the rows stay as they were.
    applyKeepMask(state, {1, 1, 1});
    EXPECT_TRUE(state.derived.timeOrder.empty());
    EXPECT_EQ(keptIds(state), (std::vector<int64_t>{0, 1, 2}));
}

}  // namespace
}  // namespace qvvesk
