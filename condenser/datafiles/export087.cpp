/*
 * Turns the spectra in state.antXTVT into CSV text whose layout depends on the mode, and writes it
 * beside the plot's name. writeQvMerk087Csv drives the work: it derives the file name, refuses to
 * overwrite an input, and writes what export087CsvText builds. In mode 2 it goes on to write one
 * text file per sample into a folder named from the plot text. Sample times pass through
 * exportTime into a stamp with fixed character positions, which the per-sample headings and file
 * names then cut up. The state is only read, and failures to open or write a file go to
 * fatalError.
 */
#include "condenser/datafiles/export087.h"

#include <algorithm>
#include <cmath>

#include "condenser/core/sample_times.h"
#include "condenser/core/fatal.h"
#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qvmerk {

namespace {

constexpr int64_t kModeIfAvg = 2;
constexpr int64_t kModeSimple = 4;
constexpr int64_t kModeDated = 5;
// Modes up to this one export averaged rows from meshRows, mode 2 included; modes 4 and 5 are
// tested earlier, and other higher modes write every row.
constexpr int64_t kLastReducedMode = 3;
constexpr int64_t kFewestReducedRows = 4;
constexpr size_t kPngEndingLength = 4;
constexpr size_t kDataFileEndingLength = 4;
constexpr double kIfAvgScale = 10000000.0;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kNoonHour = 13;
constexpr char kFallbackFolder[] = "qvMerk087ifAvg";
// Has the same length and separators as a known stamp, so cutting it by position still works and
// yields zeros.
constexpr char kUnknownTime[] = "0000-00-00 00:00:00.000";

// A date and time of day in whole milliseconds, or none.
struct ExportTime {
    // While this is false, date and ms carry no meaning.
    bool known = false;
    qv::CivilDate date;
    int64_t ms = 0;
};

ExportTime exportTime(double mjd) {
    ExportTime t;
    const double day = std::floor(mjd);
    // Runs before the finite test below, so it depends on truncToInt64 accepting NaN and infinity.
    const int64_t dayNumber = qv::truncToInt64(day);
    // Rounds to the nearest millisecond: a day fraction of 0.5 gives 43200000. Just before
    // midnight the result can be 86400000, a full day, so it goes through carryMilliseconds before
    // the date is taken.
    const int64_t ms = qv::truncToInt64(std::floor((mjd - day) * 86400.0 * 1000.0 + 0.5));
    // Days far beyond any observation are refused, so that the calendar
    // arithmetic can never overflow.
    if (!std::isfinite(mjd) || dayNumber == INT64_MIN || ms == INT64_MIN || std::fabs(day) > 1.0e12) return t;
    const qv::DayMs carried = qv::carryMilliseconds(dayNumber, ms);
    t.known = true;
    t.date = qv::civilFromMjd(carried.day);
    t.ms = carried.ms;
    return t;
}

// The frequency of bin i of the final spectra: bins spread evenly from
// fileFreqMin to fileFreqMax.
double binFrequency(const CondenserState& state, int64_t i) {
    const int64_t n = state.fileFreqBinQty;
    // With fewer than two bins there is no spacing, and n - 1 could be a zero divisor.
    if (n < 2) return state.fileFreqMin;
    // For 1420 to 1421 MHz in 5 bins the step is 0.25, so bin 1 lies at 1420.25 and bin 4 exactly
    // at the upper end.
    return state.fileFreqMin + double(i) * (state.fileFreqMax - state.fileFreqMin) / double(n - 1);
}

void appendValues(String& text, const double* row, int64_t bins) {
    for (int64_t b = 0; b < bins; ++b) {
        if (b > 0) text += ",";
        // Three significant digits are kept, so 1.23456 is written as 1.23.
        text += qv::formatString("%.3g", qv::cleanNan(row[b]));
    }
    text += "\n";
}

void writeWholeFile(const String& path, const String& text) {
    qv::OutputFile out;
    if (!qv::openOutputFile(out, path)) fatalError("Can not open " + qv::echoWord(path));
    qv::writeOutput(out, text);
    if (!qv::finishOutputFile(out)) fatalError("Can not write " + qv::echoWord(path));
}

// Characters [at, at + 2) of a time stamp read as a decimal number.
int64_t twoDigits(const String& text, size_t at) {
    // A text that is too short reads as 0; the characters themselves are taken as digits without a
    // test.
    if (at + 2 > text.size()) return 0;
    return int64_t(text[at] - '0') * 10 + int64_t(text[at + 1] - '0');
}

}  // namespace

SpectraMatrix meshRows(const SpectraMatrix& spectra) {
    const int64_t n = wholeMatrixRows(spectra);
    const int64_t bins = std::max<int64_t>(spectra.rowLength, 0);
    // Too few rows to average: they are copied as they are, without the repeated last row.
    // Returning here also keeps n / 4 below from being 0.
    if (n < kFewestReducedRows) {
        SpectraMatrix all = qv::newSpectraMatrix(bins, n);
        std::copy(spectra.values.begin(), spectra.values.begin() + n * bins, all.values.begin());
        return all;
    }
    // The step lies between 5 and 8 rows. For n = 10 it is 10 / 2 + 1 = 6, giving 2 groups and 3
    // output rows; for n = 100 it is 5, giving 20 groups and 21 rows.
    const int64_t step = n / (n / 4) + 1;
    const int64_t groups = (n - 1) / step + 1;  // the last group is the first that reaches n
    SpectraMatrix out = qv::newSpectraMatrix(bins, groups + 1);
    for (int64_t g = 0; g < groups; ++g) {
        const int64_t s = g * step, e = std::min(s + step, n);
        for (int64_t b = 0; b < bins; ++b) {
            double sum = 0.0;
            for (int64_t r = s; r < e; ++r) sum += spectra.row(r)[b];
            // Divides by the group's own size, because the last group may be shorter: with n = 10
            // it holds rows 6 to 9, so 4 rows.
            out.row(g)[b] = sum / double(e - s);
        }
    }
    // The last group once more: the mesh ends with a repeated row.
    std::copy(out.row(groups - 1), out.row(groups - 1) + bins, out.row(groups));
    return out;
}

String exportDateTimeText(double mjd) {
    const ExportTime t = exportTime(mjd);
    if (!t.known) return kUnknownTime;
    // For a four-digit year the month starts at character 5, the day at 8, the hour at 11, the
    // minute at 14 and the second at 17. ifAvgFirstLine and the file prefix rely on these
    // positions, so the format must not change alone.
    return qv::formatString("%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld", (long long)t.date.year,
                            (long long)t.date.month, (long long)t.date.day, (long long)(t.ms / kMsPerHour),
                            (long long)(t.ms / 60000 % 60), (long long)(t.ms / 1000 % 60), (long long)(t.ms % 1000));
}

String ifAvgFirstLine(const String& text) {
    const int64_t month = twoDigits(text, 5), day = twoDigits(text, 8), hour = twoDigits(text, 11);
    const auto part = [&](size_t at, size_t length) { return at + length <= text.size() ? text.substr(at, length) : String(); };
    // The stamp 2024-03-05 09:07:08.250 becomes 3/5/2024 9:07:08 AM. Month, day and hour lose
    // their leading zeros by passing through integers; minutes and seconds are copied as text, and
    // milliseconds are dropped.
    return qv::formatString("%lld/%lld/", (long long)month, (long long)day) + part(0, 4) +
           qv::formatString(" %lld:", (long long)hour) + part(14, 2) + ":" + part(17, 2) +
           (hour < kNoonHour ? " AM  Counts:451000\n" : " PM  Counts:451000\n");
}

String ifAvgFolderName(const String& caption) {
    const StringList words = qv::splitWords(caption);
    const String first = words.empty() ? String() : words[0];
    // Cuts four characters whatever they are, so run7.txt gives run7; a first word of four
    // characters or fewer leads to the fallback folder.
    const String stem = first.size() > kDataFileEndingLength ? first.substr(0, first.size() - kDataFileEndingLength)
                                                             : String();
    const String clean = qv::fileNamePart(stem);
    // The names . and .. would denote the current or parent directory instead of a new folder.
    if (clean.empty() || clean == "." || clean == "..") return kFallbackFolder;
    return clean;
}

String export087CsvText(int64_t mode, const CondenserState& state) {
    const SpectraMatrix& spectra = state.antXTVT;
    const int64_t n = wholeMatrixRows(spectra);
    const int64_t bins = std::max<int64_t>(spectra.rowLength, 0);
    String text;
    if (mode == kModeSimple) {
        for (int64_t s = 0; s < n; ++s) appendValues(text, spectra.row(s), bins);
    } else if (mode == kModeDated) {
        // The leading comma leaves the heading above the time column empty. Headings are counted
        // by fileFreqBinQty and values by the row length, so the two must agree for the columns to
        // line up.
        for (int64_t i = 0; i < state.fileFreqBinQty; ++i) text += "," + qv::formatFloatRepr(binFrequency(state, i));
        text += "\n";
        // Spectra beyond the rows of qvMerkOut are still written, with the unknown time.
        const int64_t timed = std::min(n, wholeMatrixRows(state.qvMerkOut));
        for (int64_t s = 0; s < n; ++s) {
            text += (s < timed ? exportDateTimeText(state.qvMerkOut.row(s)[kColTimeUtcMjd]) : String(kUnknownTime)) +
                    ".,";
            appendValues(text, spectra.row(s), bins);
        }
    } else {
        // Holds its own matrix either way, so the unreduced modes copy all the spectra here.
        const SpectraMatrix rows = mode <= kLastReducedMode ? meshRows(spectra) : spectra;
        for (int64_t b = 0; b < bins; ++b) text += qv::formatString(",%lld", (long long)b);
        text += "\n";
        for (int64_t r = 0; r < wholeMatrixRows(rows); ++r) {
            // In the reduced modes this number counts averaged groups, not samples.
            text += qv::formatString("%lld.,", (long long)r);
            appendValues(text, rows.row(r), bins);
        }
    }
    text += "\n";
    return text;
}

void writeQvMerk087Csv(int64_t mode, const CondenserState& state, const String& plotName) {
    const String csvName =
        plotName.substr(0, plotName.size() > kPngEndingLength ? plotName.size() - kPngEndingLength : 0) + "Msh.csv";
    qv::printOut("                         writing     %s\n", qv::echoWord(csvName).c_str());
    // The test has to precede the write, or a data file read in this run could be replaced.
    if (qv::outputIsAnInput(csvName, state.dataFilesRead))
        fatalError("Can not write " + qv::echoWord(csvName) + " over an input file");
    writeWholeFile(csvName, export087CsvText(mode, state));
    if (mode != kModeIfAvg) return;

    const SpectraMatrix& spectra = state.antXTVT;
    // Each sample needs both its spectrum and its table row, so the shorter matrix sets the count.
    const int64_t n = std::min(wholeMatrixRows(spectra), wholeMatrixRows(state.qvMerkOut));
    const int64_t bins = std::min<int64_t>(std::max<int64_t>(spectra.rowLength, 0), state.fileFreqBinQty);
    const String folder = ifAvgFolderName(state.plotText);
    String prefix;
    for (int64_t s = 0; s < n; ++s) {
        const double* row = state.qvMerkOut.row(s);
        const String stamp = exportDateTimeText(row[kColTimeUtcMjd]);
        // The folder is created inside the loop, so a run without samples leaves no empty folder
        // behind.
        if (s == 0) {
            // Every file of the run carries the first sample's pointing and date.
            prefix = qv::formatString("%04lld_%04lld_", (long long)qv::truncToInt64(10.0 * row[kColAzimuthDeg]),
                                      (long long)qv::truncToInt64(10.0 * row[kColElevationDeg])) +
                     stamp.substr(2, 2) + stamp.substr(5, 2) + stamp.substr(8, 2) + "_";
            qv::printOut("\n   dirOut = %s\n", folder.c_str());
            if (!qv::isDirectory(folder)) {
                qv::makeDirectory(folder);
                qv::printOut("   Created new    %s    output directory\n", folder.c_str());
            }
        }
        // Azimuth 180.5, elevation 45.25 and date 2024-03-05 give 1805_0452_240305_0007.txt for
        // sample 7. The angles are truncated tenths of a degree; sample numbers from 10000 on
        // simply grow wider and stay distinct.
        const String path = folder + "/" + prefix + qv::formatString("%04lld.txt", (long long)s);
        if (qv::outputIsAnInput(path, state.dataFilesRead))
            fatalError("Can not write " + qv::echoWord(path) + " over an input file");
        String text = ifAvgFirstLine(stamp);
        for (int64_t i = 0; i < bins; ++i)
            text += qv::formatString("%0.9f  %0.9f\n", qv::cleanNan(binFrequency(state, i)),
                                     qv::cleanNan(spectra.row(s)[i] / kIfAvgScale));
        text += "\n";
        writeWholeFile(path, text);
    }
}

}  // namespace qvmerk
