// The option table of qvMerk and its value readers.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/settings_stage.h"
#include "condenser/core/fatal.h"
#include "runtime/ascii.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Most values one option word may append.
constexpr int64_t kMaxValuesPerOption = 1000000;
// 2^63: the first magnitude that no int64 holds.
constexpr double kInt64Limit = 9223372036854775808.0;

// Selects how a row's values are read and stored. Each enumerator needs its own case in
// runHandler(); without one the call ends in return 0, which reads the same as an unknown word.
enum class Handler {
    ScalarNumber,     // value 1, a number
    ScalarInteger,    // value 1, an integer
    Text,             // value 1, the word itself
    AppendInteger,    // value 1 appended
    AppendNumber,     // value 1 appended
    // Pairs pile up when the word is repeated: "25 102" followed by "200 300" leaves the four
    // values 25, 102, 200, 300.
    IntegerPair,      // values 1 and 2 appended
    NumberPair,       // values 1 and 2 appended
    // Unlike the pair handlers, a repeated word discards the earlier values, so ".01 .03" followed
    // by ".02 .04" leaves just the second pair.
    ReplaceNumbers,   // the list emptied, then `count` numbers appended
    // The current length of the list sets how many values the word takes, so the list must have
    // its full size before options are read.
    FixedNumbers,     // values 1..size overwrite the list in place
    FixedIntegers,    // values 1..size overwrite the list in place
    BinRange,         // every integer from value 1 to value 2
    BinTriple,        // smaller bin, larger bin (as doubles), a number
    MHzTriple,        // smaller MHz, larger MHz, a number
    Spaced,           // start, stop, count: evenly spaced values
    RefMode30,        // mode 30 and its three numbers
    RefMode31,        // mode 31 and its number
    // Reads through a double even when the word is an integer, so integers beyond 2^53 may be
    // rounded. ScalarInteger keeps them exact.
    TruncatedNumber,  // value 1 as a number, truncated toward zero
};

// Ties an option word to a Settings field through member pointers. A row fills the pointers its
// handler uses and leaves the others null; runHandler() follows them directly, so handler and
// pointer have to match.
struct OptionRow {
    const char* word;
    // For a ScalarNumber row this is an alias that writes the same field, as with -qvMerkAzimuth
    // and -qvMerkAzDeg. In a Spaced row it selects a different list.
    const char* secondWord;  // null when the row holds one word
    Handler handler;
    // The RefMode30 row needs it as well, because that handler continues into the ReplaceNumbers
    // code.
    int64_t count;           // values of a ReplaceNumbers row
    double Settings::*number;
    int64_t Settings::*integer;
    DoubleArray Settings::*numbers;
    Int64Array Settings::*integers;
    DoubleArray Settings::*secondNumbers;  // list of the second word (Spaced)
};

using S = Settings;

// The row builders fill the struct by position, so adding or moving a field of OptionRow means
// changing all four of them and the rows written out in braces.
constexpr OptionRow number(const char* w, double S::*f, const char* w2 = nullptr) {
    return {w, w2, Handler::ScalarNumber, 0, f, nullptr, nullptr, nullptr, nullptr};
}
constexpr OptionRow integer(const char* w, int64_t S::*f, Handler h = Handler::ScalarInteger) {
    return {w, nullptr, h, 0, nullptr, f, nullptr, nullptr, nullptr};
}
// A ReplaceNumbers row has to pass count. With the default of 0 the word would empty the list and
// take no values.
constexpr OptionRow numbers(const char* w, DoubleArray S::*f, Handler h, int64_t count = 0) {
    return {w, nullptr, h, count, nullptr, nullptr, f, nullptr, nullptr};
}
constexpr OptionRow integers(const char* w, Int64Array S::*f, Handler h) {
    return {w, nullptr, h, 0, nullptr, nullptr, nullptr, f, nullptr};
}

// Row 5 (-qvMerkInputdB) matches every word that begins with it.
constexpr size_t kPrefixRow = 4;

// The option rows in matching order; the first match decides.
const OptionRow kOptionRows[] = {
    number("-qvTKObsLat", &S::qvTKObsLat),
    number("-qvTKObsLon", &S::qvTKObsLon),
    number("-qvTKObsAmsl", &S::qvTKObsAmsl),
    {"-qvTKObsName", nullptr, Handler::Text, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    integer("-qvMerkInputdB", &S::qvMerkInputdB),
    integer("-qvMerkUseRefSub", &S::qvMerkUseRefSub),
    integer("-qvMerkAntXInput", &S::qvMerkAntXInput),
    integer("-qvMerkUseVlsr", &S::qvMerkUseVlsr),
    integer("-qvMerkRawDispIndex", &S::qvMerkRawDispIndex),
    integer("-qvMerkDispGrid", &S::qvMerkDispGrid),
    integer("-qvMerkDispFreqBin", &S::qvMerkDispFreqBin),
    integer("-qvMerkAstroMath", &S::qvMerkAstroMath),
    integer("-qvMerkRefMode", &S::qvMerkRefMode),
    numbers("-qvMerkRefMode30L", &S::qvMerkRefMode30L, Handler::RefMode30, 3),
    {"-qvMerkRefMode31", nullptr, Handler::RefMode31, 0, &S::qvMerkRefMode31, nullptr, nullptr, nullptr,
     nullptr},
    integers("-qvMerkAntPluck", &S::qvMerkAntPluckL, Handler::AppendInteger),
    integer("-qvMerkGalNormalize", &S::qvMerkGalNormalize),
    number("-qvMerkAddMHz", &S::qvMerkAddMHz),
    number("-qvMerkAzimuth", &S::qvMerkAzDeg, "-qvMerkAzDeg"),
    number("-qvMerkElevation", &S::qvMerkElDeg, "-qvMerkElDeg"),
    number("-qvMerkAddAzDeg", &S::qvMerkAddAzDeg),
    number("-qvMerkAddElDeg", &S::qvMerkAddElDeg),
    number("-qvMerkAntFreqBinSmooth", &S::qvMerkAntFreqBinSmooth),
    numbers("-qvMerkGalCrossingGLatCenter", &S::qvMerkGalCrossingGLatCenterL, Handler::AppendNumber),
    {"-qvMerkGalCrossingGLatCenterL", "-qvMerkGalCrossingGLonCenterL", Handler::Spaced, 0, nullptr,
     nullptr, &S::qvMerkGalCrossingGLatCenterL, nullptr, &S::qvMerkGalCrossingGLonCenterL},
    number("-qvMerkGalCrossingGLat", &S::qvMerkGalCrossingGLatNear, "-qvMerkGalCrossingGLatNear"),
    numbers("-qvMerkGalCrossingGLonCenter", &S::qvMerkGalCrossingGLonCenterL, Handler::AppendNumber),
    number("-qvMerkGalCrossingGLonNear", &S::qvMerkGalCrossingGLonNear),
    number("-qvMerkVelGLonEdgeFrac", &S::qvMerkVelGLonEdgeFrac),
    number("-qvMerkVelGLonEdgeLevel", &S::qvMerkVelGLonEdgeLevel),
    numbers("-qvMerkRawFreqBinTrimL", &S::qvMerkRawFreqBinTrimL, Handler::BinTriple),
    numbers("-qvMerkRawFreqTrimL", &S::qvMerkRawFreqTrimL, Handler::MHzTriple),
    integers("-qvMerkRawFreqBinHide", &S::qvMerkRawFreqBinHideL, Handler::AppendInteger),
    integers("-qvMerkRawFreqBinHideL", &S::qvMerkRawFreqBinHideL, Handler::BinRange),
    integers("-qvMerkAntFreqBinHide", &S::qvMerkAntFreqBinHideL, Handler::AppendInteger),
    integers("-qvMerkAntFreqBinHideL", &S::qvMerkAntFreqBinHideL, Handler::BinRange),
    integers("-qvMerkRefFreqBinHide", &S::qvMerkRefFreqBinHideL, Handler::AppendInteger),
    integers("-qvMerkRefFreqBinHideL", &S::qvMerkRefFreqBinHideL, Handler::BinRange),
    integers("-qvMerkRawSamplesUseL", &S::qvMerkRawSamplesUseL, Handler::IntegerPair),
    numbers("-qvMerkAntMaxPluckValL", &S::qvMerkAntMaxPluckValL, Handler::ReplaceNumbers, 2),
    integers("-qvMerkAntSamplesUseL", &S::qvMerkAntSamplesUseL, Handler::IntegerPair),
    integers("-qvMerkAntAvgPluckQtyL", &S::qvMerkAntAvgPluckQtyL, Handler::IntegerPair),
    numbers("-qvMerkAntAvgPluckFracL", &S::qvMerkAntAvgPluckFracL, Handler::NumberPair),
    integers("-qvMerkRefAvgPluckQtyL", &S::qvMerkRefAvgPluckQtyL, Handler::IntegerPair),
    numbers("-qvMerkRefAvgPluckFracL", &S::qvMerkRefAvgPluckFracL, Handler::NumberPair),
    numbers("-qvMerkAntBaselineFreqBinsFracL", &S::qvMerkAntBaselineFreqBinsFracL, Handler::FixedNumbers),
    numbers("-qvMerkAntRABaselineFreqBinsFracL", &S::qvMerkAntRABaselineFreqBinsFracL,
            Handler::FixedNumbers),
    numbers("-qvMerkAntXTFreqBinsFracL", &S::qvMerkAntXTFreqBinsFracL, Handler::FixedNumbers),
    numbers("-qvMerkAntXTVTFreqBinsFracL", &S::qvMerkAntXTVTFreqBinsFracL, Handler::FixedNumbers),
    integers("-qvMerkAntXTVTFreqBinsClipL", &S::qvMerkAntXTVTFreqBinsClipL, Handler::IntegerPair),
    integer("-qvMerkAntXTVTIntegrate", &S::qvMerkAntXTVTIntegrate, Handler::TruncatedNumber),
    integers("-qvMerkAntXTVTMaxPluckQtyL", &S::qvMerkAntXTVTMaxPluckQtyL, Handler::IntegerPair),
    numbers("-qvMerkAntXTVTMaxPluckValL", &S::qvMerkAntXTVTMaxPluckValL, Handler::NumberPair),
    integers("-qvMerkAntXTVTAvgPluckQtyL", &S::qvMerkAntXTVTAvgPluckQtyL, Handler::IntegerPair),
    numbers("-qvMerkAntXTVTAvgPluckValL", &S::qvMerkAntXTVTAvgPluckValL, Handler::NumberPair),
    integers("-qvMerkAntXTVTPluck", &S::qvMerkAntXTVTPluckL, Handler::AppendInteger),
    numbers("-qvMerkAntXTVTClipL", &S::qvMerkAntXTVTClipL, Handler::ReplaceNumbers, 2),
    integer("-qvMerkAntXTVTSmooth", &S::qvMerkAntXTVTSmooth),
    integer("-qvMerk087Csv", &S::qvMerk087Csv),
    numbers("-qvMerkAntXTVTLevelL", &S::qvMerkAntXTVTLevelL, Handler::FixedNumbers),
    integers("-qvMerk399SignalSampleByFreqBinL", &S::qvMerk399SignalSampleByFreqBinL,
             Handler::FixedIntegers),
    numbers("-qvMerkHeatVMinMaxL", &S::qvMerkHeatVMinMaxL, Handler::FixedNumbers),
    integers("-qvMerkPlotRangeL", &S::qvMerkPlotRangeL, Handler::IntegerPair),
    numbers("-qvMerkGalRaDecNearNearL", &S::qvMerkGalRaDecNearNearL, Handler::ReplaceNumbers, 4),
    integer("-qvMerkThreads", &S::qvMerkThreads),
};

// One option word being read: its word list, position and source.
struct OptionCall {
    SettingsReading& reading;
    const StringList& words;
    // Position of the option word itself; value k stands at index + k, so k starts at 1.
    int64_t index;
    const String& typed;  // the option word as typed
    const String& sourceName;
};

// True when the word is the option word, ASCII case ignored.
bool optionWordIs(std::string_view word, const char* optionWord) {
    // Rows with a single word pass null here, and the test keeps it from the comparison. The whole
    // word must match, so "-qvMerkRefMode30L" doesn't stop at the "-qvMerkRefMode" row above its
    // own.
    return optionWord != nullptr && qv::equalsIgnoreAsciiCase(word, optionWord);
}

// Call requireOptionValues() for the same k first, directly or through one of the value readers.
// The result refers into the word list and is not a copy.
const String& valueWord(const OptionCall& call, int64_t k) {
    return call.words[size_t(call.index + k)];
}

// Stops the run when value k is not in the list.
void requireOptionValues(const OptionCall& call, int64_t k) {
    // With five words and the option at index 3, value 1 is the last word and value 2 stops the
    // run. A word that begins with a minus sign counts as a value, as negative numbers such as
    // -98.5696 require.
    if (call.index + k >= int64_t(call.words.size()))
        fatalError("missing value(s) after " + qv::echoWord(call.typed) + " in " + qv::echoWord(call.sourceName));
}

// Checks that the word exists before looking at it, then demands that all of it is a number.
// Handlers can store the result directly, since a bad word ends the run here.
double optionNumberValue(const OptionCall& call, int64_t k) {
    requireOptionValues(call, k);
    const String& word = valueWord(call, k);
    double value = 0.0;
    if (!qv::parseWholeNumber(word, &value))
        fatalError("bad number '" + qv::echoWord(word) + "' after " + qv::echoWord(call.typed));
    return value;
}

// How a word reads as a whole-word base-10 integer (strtoll).
enum class WholeInteger {
    Read,      // the whole word is an integer that fits
    Overflow,  // the whole word is an integer beyond int64
    NotOne,    // not an integer word; it may still be a number
};

// Writes *out only when it returns Read; after the other two results the caller's variable is
// unchanged.
WholeInteger parseWholeInteger(const String& word, int64_t* out) {
    if (word.empty()) return WholeInteger::NotOne;
    const char* text = word.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so a leftover ERANGE from an
    // earlier call would make a good integer look too large.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Three ways to fail: no digits at all, a leftover character as in "2.5", where reading stops
    // at the point, or a zero byte inside the word, which looks like the end to strtoll but leaves
    // the length short.
    if (end == text || *end != '\0' || size_t(end - text) != word.size()) return WholeInteger::NotOne;
    if (errno == ERANGE) return WholeInteger::Overflow;
    *out = value;
    return WholeInteger::Read;
}

// A whole-word number whose truncation fits an int64.
bool parseTruncatedInteger(const String& word, int64_t* out) {
    double value = 0.0;
    if (!qv::parseWholeNumber(word, &value)) return false;
    // The range is half open because -2^63 is a valid int64 while 2^63 is one too many. It has to
    // be tested before the conversion, as a double outside the range has no int64 value.
    if (!(value >= -kInt64Limit && value < kInt64Limit)) return false;  // NaN fails too
    *out = qv::truncToInt64(value);
    return true;
}

// Tries the exact integer reading first and turns to the double only for words such as "2.7",
// which gives 2. Going through a double at once would change large integers: 9007199254740993
// would become 9007199254740992.
int64_t optionIntegerValue(const OptionCall& call, int64_t k) {
    requireOptionValues(call, k);
    const String& word = valueWord(call, k);
    int64_t value = 0;
    // An integer word beyond int64 is bad as it stands: read as a number it
    // could round back into range (-9223372036854775809 to INT64_MIN).
    const WholeInteger read = parseWholeInteger(word, &value);
    if (read == WholeInteger::Read) return value;
    // The order matters: for Overflow the || skips the second reading, so such a word can't be
    // rounded into range.
    if (read == WholeInteger::Overflow || !parseTruncatedInteger(word, &value))
        fatalError("bad integer '" + qv::echoWord(word) + "' after " + qv::echoWord(call.typed));
    return value;
}

int64_t optionTruncatedValue(const OptionCall& call, int64_t k) {
    requireOptionValues(call, k);
    const String& word = valueWord(call, k);
    int64_t value = 0;
    // The second parse only picks the message: a word that isn't a number is reported as a bad
    // number, a number that doesn't fit an int64 as a bad integer.
    if (!parseTruncatedInteger(word, &value)) {
        double ignored = 0.0;
        if (!qv::parseWholeNumber(word, &ignored))
            fatalError("bad number '" + qv::echoWord(word) + "' after " + qv::echoWord(call.typed));
        fatalError("bad integer '" + qv::echoWord(word) + "' after " + qv::echoWord(call.typed));
    }
    return value;
}

// Records the option word and its n value words, as typed; returns n + 1.
int64_t echoOption(const OptionCall& call, int64_t n) {
    // Handlers call this after reading their values, so the words are known to exist.
    // "-qvMerkPlotRangeL 0 300" adds those three words, each with a blank in front, and returns 3,
    // the count of words used up.
    String& out = call.reading.state.commandString;
    out += " ";
    out += call.typed;
    for (int64_t k = 1; k <= n; ++k) {
        out += " ";
        out += valueWord(call, k);
    }
    return n + 1;
}

// Shared by the two handlers that turn a few words into many values. Both call it before
// appending, so a mistyped bound can't fill the memory.
void stopTooMany(const OptionCall& call) {
    fatalError("range too large after " + qv::echoWord(call.typed));
}

// Includes both ends and keeps the typed direction: "125 127" appends 125, 126, 127 and "127 125"
// appends 127, 126, 125. Equal ends append one value.
int64_t optionBinRange(const OptionCall& call, Int64Array& list) {
    int64_t a = optionIntegerValue(call, 1);
    int64_t b = optionIntegerValue(call, 2);
    // |b - a| + 1 without overflow.
    uint64_t span = a <= b ? uint64_t(b) - uint64_t(a) : uint64_t(a) - uint64_t(b);
    // span is one less than the number of values, hence >=: 0 to 999999 is a million values and
    // passes, 0 to 1000000 stops.
    if (span >= uint64_t(kMaxValuesPerOption)) stopTooMany(call);
    int64_t step = a <= b ? 1 : -1;
    // The limit above keeps i small enough for the cast, and each sum lies between a and b, so the
    // signed arithmetic can't overflow.
    for (uint64_t i = 0; i <= span; ++i) list.push_back(a + step * int64_t(i));
    return echoOption(call, 2);
}

// Appends to what the list already holds, so centers from earlier words remain. A count of zero or
// less adds nothing, yet the words are still echoed and counted as used.
int64_t optionSpaced(const OptionCall& call, DoubleArray& list) {
    double start = optionNumberValue(call, 1);
    double stop = optionNumberValue(call, 2);
    int64_t n = optionIntegerValue(call, 3);
    if (n > kMaxValuesPerOption) stopTooMany(call);
    // A single value is the start, and stop is ignored; the formula below would divide by n - 1 =
    // 0.
    if (n == 1) {
        list.push_back(start);
    } else if (n >= 2) {
        // n values have n - 1 gaps: "-5.2 6.3 11" gives 11.5 / 10 = 1.15, so the list runs -5.2,
        // -4.05 and so on up to 6.3.
        double step = (stop - start) / double(n - 1);
        // Each value is computed from start, because adding step again and again would let
        // rounding errors grow.
        for (int64_t i = 0; i < n; ++i) list.push_back(start + double(i) * step);
        // Replaces the computed last value, which may be off by rounding, with the stop exactly as
        // read.
        list.back() = stop;
    }
    return echoOption(call, 3);
}

// Stores the values, then returns the word count from echoOption(). A bad value in the middle can
// leave a list partly filled, which doesn't matter because the run stops there. secondWord has an
// effect for Spaced alone.
int64_t runHandler(const OptionRow& row, const OptionCall& call, bool secondWord) {
    Settings& s = call.reading.settings;
    switch (row.handler) {
        case Handler::ScalarNumber:
            s.*row.number = optionNumberValue(call, 1);
            return echoOption(call, 1);
        case Handler::ScalarInteger:
            s.*row.integer = optionIntegerValue(call, 1);
            return echoOption(call, 1);
        case Handler::TruncatedNumber:
            s.*row.integer = optionTruncatedValue(call, 1);
            return echoOption(call, 1);
        // The target is fixed to qvTKObsName because OptionRow has no member pointer for text. A
        // second Text row would write the same field.
        case Handler::Text:
            requireOptionValues(call, 1);
            s.qvTKObsName = valueWord(call, 1);
            return echoOption(call, 1);
        case Handler::AppendInteger:
            (s.*row.integers).push_back(optionIntegerValue(call, 1));
            return echoOption(call, 1);
        case Handler::AppendNumber:
            (s.*row.numbers).push_back(optionNumberValue(call, 1));
            return echoOption(call, 1);
        case Handler::IntegerPair:
            (s.*row.integers).push_back(optionIntegerValue(call, 1));
            (s.*row.integers).push_back(optionIntegerValue(call, 2));
            return echoOption(call, 2);
        case Handler::NumberPair:
            (s.*row.numbers).push_back(optionNumberValue(call, 1));
            (s.*row.numbers).push_back(optionNumberValue(call, 2));
            return echoOption(call, 2);
        // Sets the mode, then uses the next case to store its three numbers. The two cases must
        // stay adjacent and in this order.
        case Handler::RefMode30:
            s.qvMerkRefMode = 30;
            [[fallthrough]];
        case Handler::ReplaceNumbers: {
            DoubleArray& list = s.*row.numbers;
            list.clear();
            for (int64_t k = 1; k <= row.count; ++k) list.push_back(optionNumberValue(call, k));
            return echoOption(call, row.count);
        }
        // Mode and number are separate fields: a later "-qvMerkRefMode 10" changes the mode and
        // leaves the number as it was.
        case Handler::RefMode31:
            s.qvMerkRefMode = 31;
            s.*row.number = optionNumberValue(call, 1);
            return echoOption(call, 1);
        case Handler::FixedNumbers: {
            DoubleArray& list = s.*row.numbers;
            const int64_t size = int64_t(list.size());
            // Value k goes to slot k - 1. A list of four makes the word take four values, and one
            // of them missing stops the run.
            for (int64_t k = 1; k <= size; ++k) list[size_t(k - 1)] = optionNumberValue(call, k);
            return echoOption(call, size);
        }
        case Handler::FixedIntegers: {
            Int64Array& list = s.*row.integers;
            const int64_t size = int64_t(list.size());
            for (int64_t k = 1; k <= size; ++k) list[size_t(k - 1)] = optionIntegerValue(call, k);
            return echoOption(call, size);
        }
        case Handler::BinRange:
            return optionBinRange(call, s.*row.integers);
        // Triples are stored flat, three entries per word, so "512 0 1.1" appends 0, 512, 1.1. The
        // bins are read as integers and become doubles to share a list with the third value.
        case Handler::BinTriple: {
            DoubleArray& list = s.*row.numbers;
            int64_t a = optionIntegerValue(call, 1);
            int64_t b = optionIntegerValue(call, 2);
            list.push_back(double(a < b ? a : b));
            list.push_back(double(a < b ? b : a));
            list.push_back(optionNumberValue(call, 3));
            return echoOption(call, 3);
        }
        case Handler::MHzTriple: {
            DoubleArray& list = s.*row.numbers;
            double f1 = optionNumberValue(call, 1);
            double f2 = optionNumberValue(call, 2);
            // Swaps only when the second frequency is smaller, so equal ones stay as typed.
            bool firstSmaller = !(f2 < f1);
            list.push_back(firstSmaller ? f1 : f2);
            list.push_back(firstSmaller ? f2 : f1);
            list.push_back(optionNumberValue(call, 3));
            return echoOption(call, 3);
        }
        case Handler::Spaced:
            return optionSpaced(call, secondWord ? s.*row.secondNumbers : s.*row.numbers);
    }
    return 0;
}

}  // namespace

// Returns how many words the option used, itself included, or 0 when no row matches. Rows are
// tried from the top, and within a row the first word before the second.
int64_t qvMerkOptionWord(SettingsReading& reading, const StringList& words, int64_t index,
                         const String& sourceName) {
    if (index < 0 || index >= int64_t(words.size())) return 0;
    const String typed = words[size_t(index)];
    const OptionCall call{reading, words, index, typed, sourceName};
    size_t rowIndex = 0;
    for (const OptionRow& row : kOptionRows) {
        // The prefix row is found by its position, so inserting or removing a row above it
        // requires changing kPrefixRow too.
        bool first = rowIndex == kPrefixRow ? qv::startsWithIgnoreAsciiCase(typed, row.word)
                                            : optionWordIs(typed, row.word);
        // Must come after the comparison with kPrefixRow and before the returns, so that the index
        // matches the row in each pass.
        ++rowIndex;
        if (first) return runHandler(row, call, false);
        if (optionWordIs(typed, row.secondWord)) return runHandler(row, call, true);
    }
    return 0;
}

void printSettingText(const char* name, const String& text) {
    qv::printOut("   %s = %s\n", name, text.c_str());
}

// Turns the number into text and hands it to printSettingText(), so numbers and texts share one
// line layout.
void printSettingNumber(const char* name, double value) {
    printSettingText(name, qv::formatFloatRepr(value));
}

}  // namespace qvmerk
