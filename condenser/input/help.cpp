// The help text of qvMerk.
#include <cstdlib>

#include "condenser/core/texts.h"
#include "condenser/input/settings_stage.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Option lines: four blanks, the option word in 22 columns, the example
// values in 12 columns, then the explanation in parentheses. A long
// word pushes its values right; the explanation keeps its column while the
// two fit in 34 columns, and one blank stands before it in any case.
constexpr size_t kWordColumns = 22;
// The opening parenthesis written by opt() stands after 4 + 22 + 12 = 38 characters. optAlone()
// doesn't pad its values, so this width has no effect on lines whose explanation follows below.
constexpr size_t kValueColumns = 12;
// Explanations on a line of their own are indented by nine blanks.
const char kExplanationIndent[] = "         ";
// Nothing here measures the text against this length: a help line longer than 94 characters runs
// past the rules and is neither wrapped nor cut.
constexpr size_t kRuleLength = 94;

// Widens text to a column width and never shortens it. The width is compared with size(), which
// counts stored characters and not screen cells, so the alignment holds for the plain ASCII words
// passed in here.
String padded(const String& text, size_t columns) {
    // A word that fills or overruns its column still gets one blank, so it can't run into what
    // follows: 22 characters in 22 columns give 23. The early return also keeps the unsigned
    // subtraction below from wrapping to a huge repeat count.
    if (text.size() >= columns) return text + " ";
    return text + String(columns - text.size(), ' ');
}

// An option line with its explanation on the same line.
String opt(const char* word, const char* values, const char* explanation) {
    // The inner call pads the word, the outer one pads word and values together, so surplus blanks
    // after the values absorb a long word. "-qvMerkRawFreqBinHideL" has 22 characters and becomes
    // 23, "125 127" makes 30, and four blanks restore 34. "-qvTKObsName" with "Lebanon Kansas"
    // reaches 22 + 14 = 36, beyond 34, so one blank follows and the explanation starts three
    // columns late.
    return "    " + padded(padded(word, kWordColumns) + values, kWordColumns + kValueColumns) + "(" + explanation +
           ")";
}

// An option line whose explanation follows on the next line (see why()).
String optAlone(const char* word, const char* values) {
    // The values end the line without padding, so no blanks trail behind them.
    // "-qvMerkAntXTVTPluck" has 19 characters and gets three blanks before its value; a word of 22
    // or more gets one.
    return "    " + padded(word, kWordColumns) + values;
}

// Gives the second half of an optAlone() entry. The two calls must stand next to each other in the
// list, because nothing else ties an explanation to its option.
String why(const char* explanation) {
    return String(kExplanationIndent) + "(" + explanation + ")";
}

// Builds a sample command line for the usage section. The names are plain text: a pattern such as
// hillArray22*.txt is printed with its asterisk and isn't expanded.
String exampleRun(const char* names) {
    return String("         qvMerk  ") + names;
}

// The escaped quotes are part of the printed text. Four help lines take the word from here, while
// the two USAGE lines spell it out without quotes, so a new name has to be entered in both places.
const char kInputWord[] = "\"radioDataFileDirectories\"";

// The 189 lines between the two rules.
StringList helpBody() {
    // The sums below need a String operand: C++ can't add two character arrays, so "  " +
    // kInputWord wouldn't compile, while "  " + input does.
    const String input = kInputWord;
    // Each entry becomes one printed line, in this order, and an empty string gives a blank line.
    // Keep the comma after each literal: two neighboring literals without one are silently joined
    // into a single line. Entries written as whole literals, such as the -qvMerkRefMode table,
    // carry their own blanks, so a change to the column constants moves the opt() and optAlone()
    // lines but not those.
    return {
        "USAGE:",
        "  Windows:   qvMerk.exe [optional arguments] radioDataFileDirectories",
        "  Linux:     ./qvMerk    [optional arguments] radioDataFileDirectories",
        "",
        "  Oskavel (qvTK) qvMerk data Condenser program",
        "  to read qvFarn format .txt radio data file(s),",
        "  analyse them, optionally creating many .png plot files,",
        "  and maybe write one Gal.npz Galaxy crossing velocity data file.",
        "",
        "  " + input + " may be one or more .txt radio data files:",
        exampleRun("hillArray220320_05.txt"),
        exampleRun("hillArray220320_05.txt hillArray220321_00.txt"),
        exampleRun("hillArray22032*.txt"),
        "  " + input + " may be one or more directories:",
        exampleRun("hillArray2203"),
        exampleRun("hillArray2203 hillArray2204"),
        exampleRun("hillArray22*"),
        "  " + input + " may be a mix of .txt radio data files and directories",
        "",
        "  Arguments and " + input + " may be in any mixed order.",
        "",
        "  Arguments are read first from inside the qvMerk program,",
        "  then in order from the qvDefaults.txt in the qvMerk's directory,",
        "  then in order from the qvDefaults.txt in current directory,",
        "  then in order from the command line.  For duplicates, last read wins.",
        "",
        "EXAMPLES:",
        "",
        opt("-help", "", "print this help"),
        opt("-h", "", "print this help"),
        "",
        opt("-qvTKObsName", "Lebanon Kansas", "observatory name, one word"),
        opt("-qvTKObsLat", "39.8282", "observatory latitude, degrees"),
        opt("-qvTKObsLon", "-98.5696", "observatory longitude, degrees"),
        opt("-qvTKObsAmsl", "563.88", "observatory height above mean sea level, meters"),
        "",
        opt("-qvMerkAddMHz", "0.4", "MHz added to every frequency of the radio data files"),
        opt("-qvMerkAzDeg", "180.4", "use this azimuth for every sample, degrees"),
        opt("-qvMerkElDeg", "35.7", "use this elevation for every sample, degrees"),
        opt("-qvMerkAddAzDeg", "9.4", "degrees added to every recorded azimuth"),
        opt("-qvMerkAddElDeg", "-2.6", "degrees added to every recorded elevation"),
        "",
        opt("-qvMerkInputdB", "1", "radio data file power values are in dB"),
        "",
        opt("-qvMerkRawSamplesUseL", "0 100", "use only Raw samples 0 through 100"),
        "",
        opt("-qvMerkRawFreqBinTrimL", "0 512 1.1", "set Raw FreqBins 0 through 512 to 1.1"),
        opt("-qvMerkRawFreqTrimL", "0 1418.2 0.4", "set Raw frequencies 0 through 1418.2 MHz to 0.4"),
        opt("-qvMerkRawFreqBinHide", "125", "hide Raw FreqBin 125"),
        opt("-qvMerkRawFreqBinHideL", "125 127", "hide Raw FreqBins 125 through 127"),
        opt("-qvMerkRawFreqBinHideL", "127 125", "hide Raw FreqBins 127 down through 125"),
        "",
        "    -qvMerkRefMode                    (Dicke Reference sample creation method, default = 10)",
        "    -qvMerkRefMode N < 1: REF = spectrum from -Nth ANT sample",
        "    -qvMerkRefMode -1403: REF = spectrum from ANT sample number 1403",
        "    -qvMerkRefMode     0: REF = spectrum from first ANT sample, sample number 0",
        "    -qvMerkRefMode     1: REF = 1.0 (no REF, neutral spectrum)",
        "    -qvMerkRefMode     2: REF = spectrum from rawByFreqBinAvg spectrum average",
        "    -qvMerkRefMode     5: REF = the one ant spectrum at sample of minimum of antAvg",
        "    -qvMerkRefMode     7: REF = the one antB spectrum at sample of minimum of antBAvg",
        "    -qvMerkRefMode    10: REF = last REF sample marked in data, if none will use sample 0",
        "    -qvMerkRefMode30L  freqAnt  freqRef  bwAnt   = Ant beside Ref in each Raw sample",
        "    -qvMerkRefMode31 11.5 REF = the one antB spectrum closest to Right Ascension 11.5 hours",
        "    -qvMerkRefMode    40: REF = spectrum from antAvgByFreqBinAvg spectrum average",
        "    -qvMerkRefMode    41: REF = spectrum from antMaxByFreqBinAvg spectrum average",
        "    -qvMerkRefMode    44: REF = spectrum from antBAvgByFreqBinAvg spectrum average",
        "    -qvMerkRefMode    45: REF = spectrum from antBMaxByFreqBinAvg spectrum average",
        "",
        optAlone("-qvMerkAntMaxPluckValL", ".01 .03"),
        why("pluck Ant samples with AntMax at or below .01, or at or above .03"),
        opt("-qvMerkAntSamplesUseL", "25 102", "use only Ant samples 25 through 102"),
        opt("-qvMerkAntPluck", "29", "pluck Ant sample 29"),
        optAlone("-qvMerkAntAvgPluckQtyL", "3 5"),
        why("pluck the 3 lowest and the 5 highest AntAvg samples"),
        optAlone("-qvMerkAntAvgPluckFracL", ".02 .03"),
        why("pluck the lowest 2% and the highest 3% of the AntAvg samples"),
        "",
        opt("-qvMerkAntFreqBinHide", "125", "hide Ant FreqBin 125"),
        opt("-qvMerkAntFreqBinHideL", "125 127", "hide Ant FreqBins 125 through 127"),
        opt("-qvMerkAntFreqBinHideL", "127 125", "hide Ant FreqBins 127 down through 125"),
        "",
        opt("-qvMerkAntFreqBinSmooth", "1.1", "limit Ant FreqBin spurs above 1.1 times their neighbors"),
        "",
        optAlone("-qvMerkRefAvgPluckQtyL", "3 5"),
        why("pluck the 3 lowest and the 5 highest RefAvg samples"),
        optAlone("-qvMerkRefAvgPluckFracL", ".02 .03"),
        why("pluck the lowest 2% and the highest 3% of the RefAvg samples"),
        "",
        opt("-qvMerkRefFreqBinHide", "125", "hide Ref FreqBin 125"),
        opt("-qvMerkRefFreqBinHideL", "125 127", "hide Ref FreqBins 125 through 127"),
        opt("-qvMerkRefFreqBinHideL", "127 125", "hide Ref FreqBins 127 down through 125"),
        "",
        optAlone("-qvMerkAntBaselineFreqBinsFracL", "0 0.2344 0.7657 1"),
        why("AntB baseline bands, start stop start stop, as fractions of the bandwidth"),
        "",
        optAlone("-qvMerkAntRABaselineFreqBinsFracL", "0 0.2344 0.7657 1"),
        why("AntRB baseline bands, start stop start stop, as fractions of the bandwidth"),
        "",
        opt("-qvMerkAntXInput", "6", "AntX choice: default -1 for Auto, 0/2/4/5/6 for Ant/Ref/AntB/AntRA/AntRB"),
        "",
        optAlone("-qvMerkAntXTFreqBinsFracL", "0.2344 0.7657"),
        why("AntXT tilt correction band, start stop, as fractions of the bandwidth"),
        "",
        opt("-qvMerkUseVlsr", "1", "Doppler shift AntXTV by the velocity of the local standard of rest"),
        "",
        optAlone("-qvMerkAntXTVTFreqBinsFracL", "0.4 0.6"),
        why("AntXTVT tilt correction band, start stop, as fractions of the bandwidth"),
        "",
        optAlone("-qvMerkAntXTVTMaxPluckQtyL", "3 5"),
        why("pluck the 3 lowest and the 5 highest AntXTVTMax samples"),
        optAlone("-qvMerkAntXTVTMaxPluckValL", ".01 .03"),
        why("pluck AntXTVT samples with AntXTVTMax below .01 or above .03"),
        "",
        optAlone("-qvMerkAntXTVTAvgPluckQtyL", "3 5"),
        why("pluck the 3 lowest and the 5 highest AntXTVTAvg samples"),
        optAlone("-qvMerkAntXTVTAvgPluckValL", ".01 .03"),
        why("pluck AntXTVT samples with AntXTVTAvg below .01 or above .03"),
        "",
        optAlone("-qvMerkAntXTVTPluck", "33"),
        why("pluck AntXTVT sample 33"),
        "",
        optAlone("-qvMerkAntXTVTClipL", ".01 .03"),
        why("clip every AntXTVT value into .01 through .03"),
        "",
        optAlone("-qvMerkAntXTVTSmooth", "2"),
        why("smoothing filter of the AntXTVT heat map"),
        "",
        optAlone("-qvMerkAntXTVTFreqBinsClipL", "203 407"),
        why("keep only AntXTVT FreqBins 203 up to 407"),
        "",
        optAlone("-qvMerkAntXTVTIntegrate", "1"),
        why("integrate one day of drift scan, 0/1/4 for None/Right Ascension/Galactic Longitude"),
        "",
        opt("-qvMerk087Csv", "1", kHelp087CsvMeshText),
        opt("-qvMerk087Csv", "2", "... and also write out qvMerk087 as one directory of ifAvg format files"),
        opt("-qvMerk087Csv", "4", kHelp087CsvSimpleText),
        "",
        opt("-qvMerkPlotRangeL", "0 300", "create only plots numbered 0 through 300"),
        opt("-qvMerkRawDispIndex", "1", "sample axes also show the Raw sample number"),
        opt("-qvMerkDispGrid", "1", "plots show grids"),
        opt("-qvMerkDispFreqBin", "1", "heat map vertical axis: 1 FreqBin numbers, 2 bandwidth fraction"),
        opt("-qvMerkHeatVMinMaxL", "1.0 1.4", "heat map value scale from 1.0 to 1.4"),
        "",
        "    -qvMerkAstroMath      0           (astroMath choice)",
        "      -qvMerkAstroMath  0:    no math (good for faster plots of most signals, but AntXTV is wrong)",
        "      -qvMerkAstroMath  1:    using math from MIT Haystack SRT",
        kHelpAstroMathPreciseLine,
        "",
        optAlone("-qvMerkVelGLonEdgeFrac", "0.5"),
        why("velGLon level fraction for plotQvMerk430velGLonEdges"),
        "",
        optAlone("-qvMerkGalCrossingGLatCenter", "2.4"),
        why("add a Galactic Latitude crossing centered at 2.4 degrees"),
        optAlone("-qvMerkGalCrossingGLatCenterL", "-5.2 6.3 11"),
        why("add 11 Galactic Latitude crossing centers from -5.2 to 6.3 degrees"),
        optAlone("-qvMerkGalCrossingGLatNear", "2.3"),
        why("samples within 2.3 degrees of a Galactic Latitude center are near its crossing"),
        "",
        optAlone("-qvMerkGalCrossingGLonCenter", "72.4"),
        why("add a Galactic Longitude crossing centered at 72.4 degrees"),
        optAlone("-qvMerkGalCrossingGLonCenterL", "69.6 82.4 13"),
        why("add 13 Galactic Longitude crossing centers from 69.6 to 82.4 degrees"),
        optAlone("-qvMerkGalCrossingGLonNear", "2.7"),
        why("samples within 2.7 degrees of a Galactic Longitude center are near its crossing"),
        "",
        optAlone("-qvMerkGalRaDecNearNearL", "0.8 41.3 0.1 0.2"),
        why("add spectra to RGal.npz, from RaDec span 0.8 +/-0.1 hours, 41.3 +/-0.2 degrees"),
        "",
        optAlone("-qvMerkGalNormalize", "2"),
        why("normalize each .npz file, 0/1/2 for None/Average/Maximum of its AntXTVT samples"),
        "",
        optAlone("-qvMerk399SignalSampleByFreqBinL", "18 1423"),
        why("plot antenna sample 1423 spectrum By FreqBin of signal 18 (of qvbMenu columns 10, 12, 14, 16, 18)"),
        "",
        "    -qvDefaultsFile ../hillArray8.txt     (additional file of qvTK arguments)",
        "    -qvDefaultsEnd                      (ignore the rest of this qvDefaults file",
        "",
        "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
        "         (any one word starting with -qX is ignored, handy for long command line editing)",
        "",
        "",
        String(" programRevision = ") + kProgramRevision,
        "",
        "",
        "",
        "",
        "",
        kHelpClosingLine1,
        kHelpClosingLine2,
    };
}

}  // namespace

// Returns the finished text without printing it or ending the program, so a caller that needs the
// lines themselves can use this in place of printHelp(). The list is built anew on each call.
StringList helpLines() {
    // One string serves as both the top and the bottom rule, which keeps the two equal in length.
    const String rule(kRuleLength, '#');
    StringList lines = {"", rule, ""};
    // The temporary list from helpBody() lives until the loop ends, so its strings can be moved
    // out instead of copied. The reference must stay non-const for that; with a const one,
    // std::move would fall back to copying.
    for (String& line : helpBody()) lines.push_back(std::move(line));
    lines.push_back("");
    // These lines are added after the body and therefore appear below its closing lines. Text that
    // belongs above the closing lines has to go into helpBody().
    lines.push_back("  qvMerk extra option:");
    // The blanks are set by hand to the columns opt() would produce: the 14-character word and 8
    // blanks fill 22, the value and 11 blanks fill 12. The word has to agree with its row in the
    // option table, since nothing links the two.
    lines.push_back("    -qvMerkThreads        4           (number of threads writing .png files, default = all CPU cores)");
    lines.push_back("");
    lines.push_back(rule);
    lines.push_back("");
    return lines;
}

// Does not return. Code placed after a call to it won't run, so whatever must happen before the
// program ends has to be done earlier.
void printHelp() {
    // The line is passed as an argument and not as the format string, because some help lines
    // contain percent signs. In "the lowest 2% and the highest 3%", the characters after each sign
    // would otherwise be taken as conversions that have no matching argument.
    for (const String& line : helpLines()) qv::printOut("%s\n", line.c_str());
    // Status 0 tells the shell that asking for help is a success. std::exit flushes the C output
    // streams and destroys static objects, but it doesn't unwind the stack, so destructors of
    // local objects in the calling functions are not run.
    std::exit(0);
}

}  // namespace qvmerk
