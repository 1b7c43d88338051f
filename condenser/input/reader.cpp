// The qvFarn radio data file reader (readDataDir) and the pointing of each
// stored sample.
#include "condenser/input/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>

#include "condenser/input/astronomy.h"
#include "condenser/input/settings.h"
#include "condenser/input/texts.h"
#include "condenser/pipeline/fatal.h"
#include "condenser/pipeline/state.h"
#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

using qv::formatFloatRepr;
using qv::formatString;
using qv::formatThousands;
using qv::printOut;

constexpr char kFileMarker[] = "from qvFarn";
constexpr size_t kFileMarkerLength = sizeof kFileMarker - 1;
constexpr char kTxtEnding[] = ".txt";

// Without -qvMerkRawSamplesUseL every data line lies in the window.
constexpr int64_t kWholeWindowLast = 99999999999;
// Values reserved in raw before the first file.
constexpr size_t kRawReserveValues = 1048576;
// Values the reader reserves ahead of reading at most (2 GiB of doubles).
constexpr size_t kReserveAheadMaxValues = size_t(1) << 28;
// Header lines need more than this many words.
constexpr size_t kHeaderMinWordsExclusive = 5;
// A location line with this many words or more carries a name from word 7 on.
constexpr size_t kNameFirstWord = 7;
// Pointing lines need words 0 to 3.
constexpr size_t kPointingMinWords = 4;
// Frequency line bin count limits.
constexpr int64_t kMinFreqBins = 2;
constexpr int64_t kMaxFreqBins = 1048576;
// Number words are read from at most this many bytes.
constexpr size_t kNumberMaxBytes = 63;
// Time stamp lengths and positions.
constexpr size_t kDateOnlyLength = 10;
constexpr size_t kMinuteLength = 16;
constexpr size_t kSecondsFirst = 17;
constexpr size_t kSecondsLast = 54;  // last byte position read for the seconds
// Blanks before the per-file total line of the study text.
constexpr int kStudyTotalIndent = 41;

// The study text's lines on the tools this program was built with.
constexpr char kStudyRuntimeLine[] =
    "qvMerk runtime version = not used, qvMerk is one self-contained program";
constexpr char kStudyPlottingLine[] =
    "plotting library version = not used, plotting is built into qvMerk";
constexpr char kStudyCommandLabel[] = "qvMerk";

// Names of data files end with ".txt", any case.
bool hasTxtEnding(std::string_view name) { return qv::endsWithIgnoreAsciiCase(name, kTxtEnding); }

// Decimal value of count digits at pos; the caller has checked they are digits.
int64_t digitsValue(const char* word, size_t pos, size_t count) {
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 10 + (word[pos + i] - '0');
    return value;
}

bool digitsAt(const char* word, size_t pos, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!qv::isAsciiDigit(word[pos + i])) return false;
    return true;
}

// ------------------------------------------------------------------ one run

// The -qvMerkRawSamplesUseL window in force.
struct SampleWindow {
    int64_t first = 0;
    int64_t last = kWholeWindowLast;
    size_t nextPair = 0;
    int64_t lastElement = kWholeWindowLast;  // reading ends after this data line
};

// What the reader carries from file to file.
struct ReaderRun {
    const Settings& settings;
    CondenserState& state;
    SampleWindow window;
    int64_t acceptedFile = -1;  // number of the last accepted data file
    int64_t samplesRead = 0;    // data lines met over all files
    bool pointingSeen = false;  // a pointing line has been read in this run
    qv::StringList pointingWords;  // words of the pointing line in force
    HorizonPointing filePointing;  // starting pointing of the current file
};

// The file being read.
struct DataFile {
    qv::String path;
    qv::String buffer;
    LineCursor cursor;
    WordSpanList words;
    size_t lineStart = 0;
    size_t lineEnd = 0;
    int64_t fileRawLen = 0;
};

const char* wordAt(const DataFile& file, size_t index) { return file.cursor.data + file.words[index].start; }

qv::String wordString(const DataFile& file, size_t index) {
    return qv::String(wordAt(file, index), file.words[index].length);
}

double wordValue(const DataFile& file, size_t index) {
    return wordNumber(wordAt(file, index), file.words[index].length);
}

bool nextLine(DataFile& file) { return nextDataLineWords(file.cursor, file.words, file.lineStart, file.lineEnd); }

SampleWindow firstWindow(const qv::Int64Array& pairs) {
    SampleWindow window;
    if (pairs.size() >= 2) {
        window.first = pairs[0];
        window.last = pairs[1];
        window.nextPair = 2;
        window.lastElement = pairs.back();
    }
    return window;
}

// One pair per data line, in list order, once the window has been passed.
void advanceWindow(SampleWindow& window, const qv::Int64Array& pairs) {
    if (window.nextPair + 1 < pairs.size()) {
        window.first = pairs[window.nextPair];
        window.last = pairs[window.nextPair + 1];
        window.nextPair += 2;
    }
}

void startStudyText(CondenserState& state) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    qv::String& study = state.StudyText;
    study = "\n";
    study += formatString("now = UTC time %04d-%02d-%02dT%02d:%02d:%02d\n", utc.tm_year + 1900, utc.tm_mon + 1,
                          utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    study += "programRevision = ";
    study += kProgramRevision;
    study += "\n";
    study += kStudyRuntimeLine;
    study += "\n";
    study += kStudyPlottingLine;
    study += "\n\n";
    study += kStudyCommandLabel;
    study += " commandString = ";
    study += state.commandString;
    study += "\n\n";
}

void resetRawData(CondenserState& state) {
    state.rawLen = 0;
    state.refQty = 0;
    state.raw = qv::SpectraMatrix{};
    state.raw.values.reserve(kRawReserveValues);
    state.rawSampleTime.clear();
    state.rawSampleNumber.clear();
    state.antFileIndex.clear();
    state.dataAzimuthDeg.clear();
    state.dataElevationDeg.clear();
}

// The data files one input word stands for.
struct InputFiles {
    bool isFileWord = false;  // the word names a file itself
    qv::String prefix;        // shown before each name ("/" joins)
    qv::StringList names;     // the word itself, or the .txt entries of the directory
};

// False when the word is a directory that can not be listed.
bool filesOfInputWord(const qv::String& word, InputFiles& files) {
    files.names.clear();
    files.isFileWord = hasTxtEnding(word);
    if (files.isFileWord) {
        files.names.push_back(word);
        files.prefix = "./";
        return true;
    }
    qv::StringList listed;
    if (!qv::listDirectory(word, listed)) {  // sorted by bytes
        printOut(" ========== Can not read directory %s\n", qv::echoWord(word).c_str());
        return false;
    }
    for (qv::String& name : listed)
        if (hasTxtEnding(name)) files.names.push_back(std::move(name));
    files.prefix = word + "/";
    return true;
}

// ------------------------------------------------------------------ header lines

bool startsWithMarker(const DataFile& file) {
    if (file.lineEnd - file.lineStart < kFileMarkerLength) return false;
    return std::memcmp(file.cursor.data + file.lineStart, kFileMarker, kFileMarkerLength) == 0;
}

void acceptFile(ReaderRun& run, const qv::String& prefix, const qv::String& name) {
    run.acceptedFile += 1;
    // The console line starts with a blank, the study line does not.
    const qv::String line = "data file = " + formatThousands(run.acceptedFile) + " = " + prefix + name;
    printOut(" %s\n", qv::echoWord(line).c_str());
    run.state.StudyText += line;
    run.state.StudyText += "\n";
}

void readLocationLine(CondenserState& state, const DataFile& file) {
    if (file.words.size() <= kHeaderMinWordsExclusive) fatalError("bad location line in " + qv::echoWord(file.path));
    state.qvTKObsLatFile = wordValue(file, 1);
    state.qvTKObsLonFile = wordValue(file, 3);
    state.qvTKObsAmslFile = wordValue(file, 5);
    if (file.words.size() > kNameFirstWord) {
        qv::String name;
        for (size_t i = kNameFirstWord; i < file.words.size(); ++i) {
            if (i > kNameFirstWord) name += " ";
            name += wordString(file, i);
        }
        state.qvTKObsNameFile = name;
    }
    printOut("   qvTKObsLatFile  =  %s\n", formatFloatRepr(state.qvTKObsLatFile).c_str());
    printOut("   qvTKObsLonFile  =  %s\n", formatFloatRepr(state.qvTKObsLonFile).c_str());
    printOut("   qvTKObsAmslFile =  %s\n", formatFloatRepr(state.qvTKObsAmslFile).c_str());
    printOut("   qvTKObsNameFile =  %s\n", qv::echoWord(state.qvTKObsNameFile).c_str());
}

void readFrequencyLine(const Settings& settings, CondenserState& state, const DataFile& file) {
    if (file.words.size() <= kHeaderMinWordsExclusive) fatalError("bad frequency line in " + qv::echoWord(file.path));
    const double freqMin = wordValue(file, 1) + settings.qvMerkAddMHz;
    const double freqMax = wordValue(file, 3) + settings.qvMerkAddMHz;
    const int64_t bins = qv::truncToInt64(wordValue(file, 5));
    // A band the later stages can work with, of a bounded size.
    if (bins < kMinFreqBins || bins > kMaxFreqBins || !std::isfinite(freqMin) || !std::isfinite(freqMax) ||
        freqMin == freqMax)
        fatalError("bad frequency line in " + qv::echoWord(file.path));
    state.freqMin = freqMin;
    state.freqMax = freqMax;
    state.freqBinQty = bins;
    if (state.raw.rowLength != 0 && state.raw.rowLength != bins)
        fatalError("data files have different freqBinQty: " + qv::echoWord(file.path));
    state.raw.rowLength = bins;
}

// ------------------------------------------------------------------ sample lines

void readPointingLine(ReaderRun& run, const DataFile& file) {
    if (file.words.size() < kPointingMinWords) fatalError("bad pointing line in " + qv::echoWord(file.path));
    run.pointingWords.clear();
    for (size_t i = 0; i < file.words.size(); ++i) run.pointingWords.push_back(wordString(file, i));
    run.pointingSeen = true;
}

bool isPointingLine(const DataFile& file) {
    const char* word = wordAt(file, 0);
    const size_t length = file.words[0].length;
    const std::string_view first(word, length);
    return qv::equalsIgnoreAsciiCase(first, "azdeg") || qv::equalsIgnoreAsciiCase(first, "az") ||
           qv::equalsIgnoreAsciiCase(first, "rah") || qv::equalsIgnoreAsciiCase(first, "glatdeg");
}

void appendPowerValues(const Settings& settings, CondenserState& state, const DataFile& file) {
    const int64_t bins = state.freqBinQty;
    const bool inDecibels = settings.qvMerkInputdB != 0;
    for (int64_t b = 1; b <= bins; ++b) {
        const double v = wordValue(file, size_t(b));
        // A dB reading becomes a linear power.
        state.raw.values.push_back(inDecibels ? std::pow(10.0, v * 0.1) * 0.001 : v);
    }
}

bool lastWordMarksRef(const Settings& settings, const DataFile& file) {
    if (settings.qvMerkRefMode != 10) return false;
    const WordSpan& last = file.words.back();
    const char* word = file.cursor.data + last.start;
    for (size_t i = 0; i < last.length; ++i)
        if (word[i] == 'r' || word[i] == 'R') return true;
    return false;
}

HorizonPointing samplePointing(const ReaderRun& run, const ParsedTime& time) {
    if (!run.pointingSeen) return run.filePointing;
    const Settings& settings = run.settings;
    const CondenserState& state = run.state;
    // Sky points are converted with the location line of the file being read.
    const ObservatoryPosition observatory =
        observatoryFromDegrees(state.qvTKObsLatFile, state.qvTKObsLonFile, state.qvTKObsAmslFile);
    const SamplePointing pointing = pointingFromLine(run.pointingWords, observatory,
                                                     sampleMjd(time.mjdDay, time.seconds),
                                                     settings.qvMerkAddAzDeg, settings.qvMerkAddElDeg);
    printSamplePointing(pointing);
    return pointing.corrected;
}

void storeSample(ReaderRun& run, DataFile& file) {
    CondenserState& state = run.state;
    const ParsedTime time = parseTimeStamp(wordAt(file, 0), file.words[0].length);
    if (!time.valid)
        fatalError("can not read time '" + qv::echoWord(wordString(file, 0)) + "' in " + qv::echoWord(file.path));
    const int64_t valueWords = int64_t(file.words.size()) - 1;
    if (valueWords < state.freqBinQty)
        fatalError(formatString("data line has %lld values, expected %lld, in ", (long long)valueWords,
                                (long long)state.freqBinQty) +
                   qv::echoWord(file.path));
    appendPowerValues(run.settings, state, file);
    const bool isRef = lastWordMarksRef(run.settings, file);
    const HorizonPointing pointing = samplePointing(run, time);
    state.antFileIndex.push_back(run.acceptedFile);
    state.rawSampleTime.push_back(SampleTime{time.mjdDay, time.seconds});
    state.dataAzimuthDeg.push_back(pointing.azimuthDeg);
    if (isRef) {
        state.dataElevationDeg.push_back(kRefElevationMark);
        state.refQty += 1;
    } else {
        state.dataElevationDeg.push_back(pointing.elevationDeg);
    }
    // The sample's number among all data lines read, so that plots name the
    // samples by their true numbers when -qvMerkRawSamplesUseL skips some.
    state.rawSampleNumber.push_back(run.samplesRead);
    file.fileRawLen += 1;
    state.rawLen += 1;
}

void readDataLine(ReaderRun& run, DataFile& file) {
    SampleWindow& window = run.window;
    if (window.last < run.samplesRead) advanceWindow(window, run.settings.qvMerkRawSamplesUseL);
    if (run.samplesRead >= window.first && run.samplesRead <= window.last) storeSample(run, file);
    run.samplesRead += 1;
}

// Values the rest of a file can add: one spectrum a line at most, and never
// more than one value per two bytes of text (a digit and a blank), so that a
// hostile file can not make the reader ask for more than its size allows.
size_t remainingValueBound(const DataFile& file, int64_t bins) {
    if (bins <= 0) return 0;
    const char* p = file.cursor.data + file.cursor.next;
    const char* end = file.cursor.data + file.cursor.end;
    size_t lines = 1;
    while (p < end) {
        const void* feed = std::memchr(p, '\n', size_t(end - p));
        if (feed == nullptr) break;
        lines += 1;
        p = static_cast<const char*>(feed) + 1;
    }
    const size_t byBytes = (file.cursor.end - file.cursor.next) / 2 + 1;
    if (lines > byBytes / size_t(bins)) return byBytes;
    return lines * size_t(bins);
}

// Room for a file's spectra taken at once: a day in one file is stored
// without the copies and fresh pages of a doubling vector; files after the
// first grow the store at least twofold, so a month stays linear. The room
// is only taken ahead up to kReserveAheadMaxValues: beyond, the store grows
// with the values actually read, so a file of blank lines asks for nothing.
void reserveFileValues(CondenserState& state, const DataFile& file) {
    std::vector<double>& values = state.raw.values;
    const size_t need = values.size() + remainingValueBound(file, state.freqBinQty);
    if (need <= values.capacity() || need > kReserveAheadMaxValues) return;
    values.reserve(std::max(need, values.capacity() * 2));
}

void readSampleLines(ReaderRun& run, DataFile& file) {
    if (run.samplesRead > run.window.lastElement) return;
    while (nextLine(file)) {
        if (isPointingLine(file)) {
            readPointingLine(run, file);
            continue;
        }
        readDataLine(run, file);
        if (run.samplesRead > run.window.lastElement) return;
    }
}

// ------------------------------------------------------------------ one file

void readOneFile(ReaderRun& run, const qv::String& path, const qv::String& prefix, const qv::String& name) {
    const Settings& settings = run.settings;
    CondenserState& state = run.state;
    printOut(" inspecting %s\n", qv::echoWord(path).c_str());
    DataFile file;
    file.path = path;
    if (!qv::readWholeFile(path, file.buffer)) {  // non-regular files too
        printOut(" ========== Can not open %s\n", qv::echoWord(path).c_str());
        return;
    }
    file.cursor = lineCursorOver(file.buffer);
    if (!nextLine(file) || !startsWithMarker(file)) return;
    // Only files that hold radio data count as inputs for the never-over-an-
    // input check: an earlier run's study text in the same folder is passed
    // over here and is replaced by this run's.
    state.dataFilesRead.push_back(path);
    acceptFile(run, prefix, name);
    if (!nextLine(file)) return;
    readLocationLine(state, file);
    if (!nextLine(file)) return;
    readFrequencyLine(settings, state, file);
    run.filePointing = startingPointing(settings.qvMerkAzDeg, settings.qvMerkAddAzDeg, settings.qvMerkElDeg,
                                        settings.qvMerkAddElDeg);
    if (run.samplesRead <= run.window.lastElement) reserveFileValues(state, file);
    readSampleLines(run, file);
    printOut("\r samplesRead= %s   fileRawLen= %s   rawLen= %s   antLen ?= %s             \n",
             formatThousands(run.samplesRead).c_str(), formatThousands(file.fileRawLen).c_str(),
             formatThousands(state.rawLen).c_str(), formatThousands(state.rawLen - state.refQty).c_str());
    state.StudyText += qv::String(kStudyTotalIndent, ' ');
    state.StudyText += formatString("Total raw samples = %s, fileRawLen = %s\n", formatThousands(state.rawLen).c_str(),
                                    formatThousands(file.fileRawLen).c_str());
    state.dataFileName = path;
}

// ------------------------------------------------------------------ stage end

void printTotals(CondenserState& state) {
    const qv::String total = formatThousands(state.rawLen);
    const qv::String refs = formatThousands(state.refQty);
    const qv::String ants = formatThousands(state.rawLen - state.refQty);
    printOut("                         Total           samples read   = %s\n", total.c_str());
    printOut("                         Total Reference samples read   = %s\n", refs.c_str());
    printOut("                         Total Antenna   samples read   = %s\n", ants.c_str());
    state.StudyText += formatString("\n Total           samples read   = %s", total.c_str());
    state.StudyText += formatString("\n Total Reference samples read   = %s", refs.c_str());
    state.StudyText += formatString("\n Total Antenna   samples read   = %s\n", ants.c_str());
}

void settleObservatory(const Settings& settings, CondenserState& state) {
    Observatory& obs = state.observatory;
    obs.lat = settings.qvTKObsLat == kUnsetValue ? state.qvTKObsLatFile : settings.qvTKObsLat;
    obs.lon = settings.qvTKObsLon == kUnsetValue ? state.qvTKObsLonFile : settings.qvTKObsLon;
    obs.amsl = settings.qvTKObsAmsl == kUnsetValue ? state.qvTKObsAmslFile : settings.qvTKObsAmsl;
    obs.name = settings.qvTKObsName.empty() ? state.qvTKObsNameFile : settings.qvTKObsName;
    printOut("   qvTKObsLat  =  %s\n", formatFloatRepr(obs.lat).c_str());
    printOut("   qvTKObsLon  =  %s\n", formatFloatRepr(obs.lon).c_str());
    printOut("   qvTKObsAmsl =  %s\n", formatFloatRepr(obs.amsl).c_str());
    printOut("   qvTKObsName =  %s\n", qv::echoWord(obs.name).c_str());
    // Written so that NaN fails too.
    const double lat = obs.lat;
    const double lon = obs.lon;
    if (!(lat >= -90.0 && lat <= 90.0))
        fatalError("qvTKObsLat = " + formatFloatRepr(lat) +
                   " is silly\n                            Required: -90 <= qvTKObsLat <= +90");
    if (!(lon >= -180.0 && lon <= 180.0))
        fatalError("qvTKObsLon = " + formatFloatRepr(lon) +
                   " is silly\n                            Required: -180 <= qvTKObsLon <= +180");
}

}  // namespace

// ------------------------------------------------------------------ public helpers

LineCursor lineCursorOver(const qv::String& buffer) {
    LineCursor cursor;
    cursor.data = buffer.data();
    const void* nul = std::memchr(buffer.data(), 0, buffer.size());
    // The text ends at its first NUL byte.
    cursor.end = nul ? size_t(static_cast<const char*>(nul) - buffer.data()) : buffer.size();
    return cursor;
}

bool nextDataLineWords(LineCursor& cursor, WordSpanList& words, size_t& lineStart, size_t& lineEnd) {
    while (cursor.next < cursor.end) {
        const size_t start = cursor.next;
        const void* feed = std::memchr(cursor.data + start, '\n', cursor.end - start);
        const size_t end = feed ? size_t(static_cast<const char*>(feed) - cursor.data) : cursor.end;
        cursor.next = feed ? end + 1 : cursor.end;
        words.clear();
        size_t i = start;
        while (i < end) {
            while (i < end && qv::isAsciiBlank(cursor.data[i])) ++i;
            if (i == end) break;
            const size_t wordStart = i;
            while (i < end && !qv::isAsciiBlank(cursor.data[i])) ++i;
            words.push_back(WordSpan{wordStart, i - wordStart});
        }
        if (words.empty() || cursor.data[words[0].start] == '#') continue;
        lineStart = start;
        lineEnd = end;
        return true;
    }
    words.clear();
    return false;
}

ParsedTime parseTimeStamp(const char* word, size_t length) {
    ParsedTime result;
    if (length != kDateOnlyLength && length < kMinuteLength) return result;
    if (!digitsAt(word, 0, 4) || word[4] != '-' || !digitsAt(word, 5, 2) || word[7] != '-' || !digitsAt(word, 8, 2))
        return result;
    int64_t hours = 0, minutes = 0;
    double seconds = 0.0;
    if (length >= kMinuteLength) {
        if (word[10] != 'T' || !digitsAt(word, 11, 2) || word[13] != ':' || !digitsAt(word, 14, 2)) return result;
        hours = digitsValue(word, 11, 2);
        minutes = digitsValue(word, 14, 2);
        if (length >= kSecondsFirst) {
            const size_t secondsEnd = length < kSecondsLast + 1 ? length : kSecondsLast + 1;
            seconds = wordNumber(word + kSecondsFirst, secondsEnd - kSecondsFirst);
            if (!std::isfinite(seconds)) return result;  // infinite or NaN seconds: no time
        }
    }
    const int64_t year = digitsValue(word, 0, 4);
    const int64_t month = digitsValue(word, 5, 2);
    const int64_t day = digitsValue(word, 8, 2);
    result.mjdDay = qv::mjdFromCivil(year, month, day);
    result.seconds = double(hours * 3600 + minutes * 60) + seconds;
    result.valid = true;
    return result;
}

namespace {

// Exact powers of ten: every one up to 1e22 is a double without rounding.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits a whole number below 2^53 always holds.
constexpr int kExactDigits = 15;

// A word of the form [-]digits[.digits] with at most 15 digits, at least one
// before the end: its value is digits / 10^fraction digits, both exact
// doubles, so the one rounding of the division gives the correctly rounded
// value every decimal reader gives. False for any other word.
bool shortDecimalValue(const char* word, size_t length, double& value) {
    size_t i = word[0] == '-' ? 1 : 0;
    uint64_t digits = 0;
    int count = 0, fraction = -1;  // fraction: digits after the point; -1 before it
    for (; i < length; ++i) {
        const char c = word[i];
        if (qv::isAsciiDigit(c)) {
            if (++count > kExactDigits) return false;
            digits = digits * 10 + uint64_t(c - '0');
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double magnitude = double(digits) / kExactPowersOfTen[fraction > 0 ? fraction : 0];
    value = word[0] == '-' ? -magnitude : magnitude;
    return true;
}

}  // namespace

double wordNumber(const char* word, size_t length) {
    double shortValue = 0.0;
    if (length > 0 && shortDecimalValue(word, length, shortValue)) return shortValue;
    // Most words are plain decimal numbers ("-12.5", "3e4"): when from_chars
    // takes the whole word, a sign and digits first, the value is the one
    // the general rule below gives, without the copy and the second scan.
    if (length > 0 && length <= kNumberMaxBytes) {
        const size_t body = word[0] == '-' ? 1 : 0;
        if (body < length && (qv::isAsciiDigit(word[body]) || word[body] == '.')) {
            double value = 0.0;
            const auto result = std::from_chars(word, word + length, value, std::chars_format::general);
            if (result.ec == std::errc() && result.ptr == word + length) return value;
        }
    }
    char text[kNumberMaxBytes + 1];
    const size_t n = length < kNumberMaxBytes ? length : kNumberMaxBytes;
    std::memcpy(text, word, n);
    text[n] = 0;
    double value = 0.0;
    if (qv::parseNumber(text, &value) == 0) return 0.0;
    return value;
}

void readDataDir(const Settings& settings, CondenserState& state) {
    printOut("\n   readDataDir ===============\n");
    resetRawData(state);
    ReaderRun run{settings, state, firstWindow(settings.qvMerkRawSamplesUseL), -1, 0, false, {}, {}};
    startStudyText(state);
    InputFiles files;
    for (const qv::String& word : state.InputNames) {  // the words as received
        if (!filesOfInputWord(word, files)) continue;
        for (const qv::String& name : files.names) {
            const qv::String path = files.isFileWord ? word : word + "/" + name;
            readOneFile(run, path, files.prefix, name);
        }
        files.names.clear();
    }
    if (state.rawLen == 0) fatalError("no data file loaded");
    state.raw.rows = state.rawLen;
    printTotals(state);
    settleObservatory(settings, state);
    applyForcedPointing(state.dataAzimuthDeg, state.dataElevationDeg, settings.qvMerkAzDeg, settings.qvMerkAddAzDeg,
                        settings.qvMerkElDeg, settings.qvMerkAddElDeg);
}

}  // namespace qvmerk
