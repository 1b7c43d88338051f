// The qvFarn radio data file reader (readDataDir) and the pointing of each
// stored sample.
#include "condenser/input/reader.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdarg>
#include <filesystem>
#include <memory>
#include <mutex>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/core/texts.h"
#include "condenser/input/astronomy.h"
#include "condenser/core/fatal.h"
#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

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

// ------------------------------------------------------------------ numbers

// Exact powers of ten: every one up to 1e22 is a double without rounding.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits a whole number below 2^53 always holds.
constexpr int kExactDigits = 15;

// Reads a word of the form [-]digits[.digits] with at most 15 digits, at
// least one, from p up to the first blank or end: its value is
// digits / 10^fraction digits, both exact doubles, so the one rounding of the
// division gives the correctly rounded value every decimal reader gives.
// Returns the byte after the word, or nullptr for a word of any other form.
inline const char* shortDecimalWord(const char* p, const char* end, double& value) {
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0, fraction = -1;  // fraction: digits after the point; -1 before it
    for (; p < end; ++p) {
        const char c = *p;
        if (qv::isAsciiDigit(c)) {
            if (++count > kExactDigits) return nullptr;
            digits = digits * 10 + uint64_t(c - '0');
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else if (qv::isAsciiBlank(c)) {
            break;
        } else {
            return nullptr;
        }
    }
    if (count == 0) return nullptr;
    const double magnitude = double(digits) / kExactPowersOfTen[fraction > 0 ? fraction : 0];
    value = negative ? -magnitude : magnitude;
    return p;
}

// ------------------------------------------------------------------ one run

// The -qvMerkRawSamplesUseL window in force.
struct SampleWindow {
    int64_t first = 0;
    int64_t last = kWholeWindowLast;
    size_t nextPair = 0;
    int64_t lastElement = kWholeWindowLast;  // reading ends after this data line
};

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
    qv::String& study = state.studyText;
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

// What the inputs stand for, in reading order: a data file to read, or the
// message of a directory that can not be listed.
struct InputItem {
    bool isFile = false;
    qv::String path;     // the file, or the directory of the message
    qv::String prefix;   // shown before the name in the "data file" line ("/" joins)
    qv::String name;
    size_t bytes = 0;    // size when listed, to size the store ahead
};

void listInputs(const qv::StringList& inputNames, std::vector<InputItem>& items) {
    for (const qv::String& word : inputNames) {  // the words as received
        if (hasTxtEnding(word)) {
            items.push_back(InputItem{true, word, "./", word, 0});
            continue;
        }
        qv::StringList listed;
        if (!qv::listDirectory(word, listed)) {  // sorted by bytes
            items.push_back(InputItem{false, word, {}, {}, 0});
            continue;
        }
        for (qv::String& name : listed)
            if (hasTxtEnding(name)) items.push_back(InputItem{true, word + "/" + name, word + "/", std::move(name), 0});
    }
    for (InputItem& item : items) {
        std::error_code error;
        const auto size = item.isFile ? std::filesystem::file_size(item.path, error) : 0;
        item.bytes = error ? 0 : size_t(size);
    }
}

// ------------------------------------------------------------------ one file, parsed alone

// A file read on its own: everything the run needs from it, with the faults
// kept as marks, so that files can be read on several threads and still be
// taken in order, a fault ending the run only when its line is reached.
enum class FileKind { CannotOpen, NotData, Data };
enum class LineKind : uint8_t { Pointing, BadPointing, Data };

// Marks of a data line.
constexpr uint8_t kBadTime = 1;        // the time stamp can not be read
constexpr uint8_t kFewValues = 2;      // fewer value words than bins
constexpr uint8_t kRefMark = 4;        // REF sample with -qvMerkRefMode 10
constexpr uint8_t kPointingKnown = 8;  // a pointing line of the same file is in force

struct ParsedLine {
    LineKind kind = LineKind::Data;
    uint8_t marks = 0;
    uint32_t pointing = 0;     // pointing lines: index into ParsedFile::pointings
    int64_t mjdDay = 0;
    double seconds = 0.0;
    int64_t valueWords = 0;    // with kFewValues
    size_t valueStart = 0;     // first of the line's bin values in ParsedFile::values
    HorizonPointing corrected; // with kPointingKnown
    size_t echoStart = 0;      // with kPointingKnown: its console lines in ParsedFile::echo
    size_t echoEnd = 0;
};

struct ParsedFile {
    FileKind kind = FileKind::CannotOpen;
    int headerLines = 0;  // header lines present after the marker line: 0, 1 or 2
    bool locationGood = false;
    double lat = 0.0, lon = 0.0, amsl = 0.0;
    bool hasName = false;
    qv::String name;
    bool frequencyGood = false;
    double freqMin = 0.0, freqMax = 0.0;
    int64_t bins = 0;
    size_t bytes = 0;
    std::vector<ParsedLine> lines;
    std::vector<qv::StringList> pointings;
    std::vector<qv::String> badTimeWords;  // in the order of the kBadTime lines
    std::vector<double> values;
    qv::String echo;
};

bool isPointingWord(const char* word, size_t length) {
    const std::string_view first(word, length);
    return qv::equalsIgnoreAsciiCase(first, "azdeg") || qv::equalsIgnoreAsciiCase(first, "az") ||
           qv::equalsIgnoreAsciiCase(first, "rah") || qv::equalsIgnoreAsciiCase(first, "glatdeg");
}

qv::StringList lineWords(const LineCursor& cursor, const WordSpanList& words) {
    qv::StringList list;
    list.reserve(words.size());
    for (const WordSpan& w : words) list.emplace_back(cursor.data + w.start, w.length);
    return list;
}

double spanValue(const LineCursor& cursor, const WordSpanList& words, size_t index) {
    return wordNumber(cursor.data + words[index].start, words[index].length);
}

// Values the rest of a file can add: one spectrum a line at most, and never
// more than one value per two bytes of text (a digit and a blank), so that a
// hostile file can not make the reader ask for more than its size allows.
size_t remainingValueBound(const LineCursor& cursor, int64_t bins) {
    if (bins <= 0) return 0;
    const char* p = cursor.data + cursor.next;
    const char* end = cursor.data + cursor.end;
    size_t lines = 1;
    while (p < end) {
        const void* feed = std::memchr(p, '\n', size_t(end - p));
        if (feed == nullptr) break;
        lines += 1;
        p = static_cast<const char*>(feed) + 1;
    }
    const size_t byBytes = (cursor.end - cursor.next) / 2 + 1;
    if (lines > byBytes / size_t(bins)) return byBytes;
    return lines * size_t(bins);
}

// The value words of a data line from p on, up to lineEnd: the first `bins`
// go to out (dB readings become linear powers); returns the number of value
// words, counted up to bins unless the last word is wanted.
int64_t scanValueWords(const Settings& settings, const char* p, const char* lineEnd, int64_t bins, double* out,
                       bool wantLast, std::string_view& lastWord) {
    const bool inDecibels = settings.qvMerkInputdB != 0;
    int64_t count = 0;
    while (true) {
        while (p < lineEnd && qv::isAsciiBlank(*p)) ++p;
        if (p == lineEnd) break;
        const char* word = p;
        if (count < bins) {
            double v = 0.0;
            const char* after = shortDecimalWord(word, lineEnd, v);
            if (after == nullptr) {
                while (p < lineEnd && !qv::isAsciiBlank(*p)) ++p;
                v = wordNumber(word, size_t(p - word));
            } else {
                p = after;
            }
            out[count] = inDecibels ? std::pow(10.0, v * 0.1) * 0.001 : v;
        } else {
            while (p < lineEnd && !qv::isAsciiBlank(*p)) ++p;
        }
        ++count;
        lastWord = std::string_view(word, size_t(p - word));
        if (count >= bins && !wantLast) break;
    }
    return count;
}

bool marksRef(std::string_view word) {
    return word.find_first_of("rR") != std::string_view::npos;
}

// Room for the values the rest of the file can add.
void reserveValues(const LineCursor& cursor, ParsedFile& file) {
    const size_t bound = remainingValueBound(cursor, file.bins);
    if (bound <= kReserveAheadMaxValues && bound > file.values.capacity()) {
        file.values.reserve(bound);
        qv::adviseHugePages(file.values.data(), file.values.capacity() * sizeof(double));
    }
}

// The pointing of a data line under the pointing line of words, with its
// console lines appended to echo.
void setLinePointing(const Settings& settings, const qv::StringList& words, const ObservatoryPosition& observatory,
                     ParsedLine& line, qv::String& echo) {
    const SamplePointing pointing = pointingFromLine(words, observatory, sampleMjd(line.mjdDay, line.seconds),
                                                     settings.qvMerkAddAzDeg, settings.qvMerkAddElDeg);
    line.marks |= kPointingKnown;
    line.corrected = pointing.corrected;
    line.echoStart = echo.size();
    appendSamplePointingText(echo, pointing);
    line.echoEnd = echo.size();
}

// Reads the sample lines of a file whose header lines were good, from the
// cursor on, as if no pointing line came before them.
void parseSampleLines(const Settings& settings, LineCursor& cursor, ParsedFile& file) {
    const int64_t bins = file.bins;
    reserveValues(cursor, file);
    const ObservatoryPosition observatory = observatoryFromDegrees(file.lat, file.lon, file.amsl);
    const bool wantLast = settings.qvMerkRefMode == 10;
    WordSpanList words;
    int64_t pointingInForce = -1;  // index into file.pointings
    while (cursor.next < cursor.end) {
        const size_t start = cursor.next;
        const void* feed = std::memchr(cursor.data + start, '\n', cursor.end - start);
        const size_t end = feed ? size_t(static_cast<const char*>(feed) - cursor.data) : cursor.end;
        const char* lineEnd = cursor.data + end;
        const char* p = cursor.data + start;
        while (p < lineEnd && qv::isAsciiBlank(*p)) ++p;
        if (p == lineEnd || *p == '#') {
            cursor.next = feed ? end + 1 : cursor.end;
            continue;
        }
        const char* first = p;
        while (p < lineEnd && !qv::isAsciiBlank(*p)) ++p;
        const size_t firstLength = size_t(p - first);
        ParsedLine line;
        if (isPointingWord(first, firstLength)) {
            size_t lineStart = 0, lineStop = 0;
            nextDataLineWords(cursor, words, lineStart, lineStop);  // this very line
            if (words.size() < kPointingMinWords) {
                line.kind = LineKind::BadPointing;
            } else {
                line.kind = LineKind::Pointing;
                line.pointing = uint32_t(file.pointings.size());
                pointingInForce = int64_t(file.pointings.size());
                file.pointings.push_back(lineWords(cursor, words));
            }
            file.lines.push_back(line);
            continue;
        }
        cursor.next = feed ? end + 1 : cursor.end;
        const ParsedTime time = parseTimeStamp(first, firstLength);
        if (!time.valid) {
            line.marks = kBadTime;
            file.badTimeWords.emplace_back(first, firstLength);
            file.lines.push_back(line);
            continue;
        }
        line.mjdDay = time.mjdDay;
        line.seconds = time.seconds;
        line.valueStart = file.values.size();
        file.values.resize(line.valueStart + size_t(bins));
        std::string_view last(first, firstLength);
        const int64_t count =
            scanValueWords(settings, p, lineEnd, bins, file.values.data() + line.valueStart, wantLast, last);
        if (count < bins) {
            file.values.resize(line.valueStart);
            line.marks = kFewValues;
            line.valueWords = count;
            file.lines.push_back(line);
            continue;
        }
        if (wantLast && marksRef(last)) line.marks |= kRefMark;
        if (pointingInForce >= 0)
            setLinePointing(settings, file.pointings[size_t(pointingInForce)], observatory, line, file.echo);
        file.lines.push_back(line);
    }
}

// ------------------------------------------------------------------ one large file, in pieces

// The sample lines of a file parsed on the main thread (one file, or no
// worker) are parsed in pieces on helper threads when each piece has at least
// this many bytes: the day of one file (16 MB) otherwise holds every other
// core idle for most of the reading stage.
constexpr size_t kMinPieceBytes = size_t(2) << 20;

// Starts of the pieces' first lines, from cursor.next on, and cursor.end
// last; no piece is empty.
std::vector<size_t> pieceBounds(const LineCursor& cursor, int32_t threads) {
    const size_t bytes = cursor.end - cursor.next;
    const int64_t pieces = std::clamp<int64_t>(int64_t(bytes / kMinPieceBytes), 1, std::max(threads, 1));
    const char* const begin = cursor.data + cursor.next;
    std::vector<size_t> bounds;
    for (const char* start : qv::lineAlignedPieceStarts(begin, cursor.data + cursor.end, pieces)) {
        const size_t at = cursor.next + size_t(start - begin);
        if (bounds.empty() || at > bounds.back()) bounds.push_back(at);
    }
    if (bounds.size() == 1) bounds.push_back(cursor.end);  // an empty text: one empty piece
    return bounds;
}

// Where the pointing line in force at the start of a piece stands: in which
// piece, and its index among that piece's pointing lines (piece -1: none).
struct PointingSource {
    int64_t piece = -1;
    size_t index = 0;
};

// The lines of a piece before its own first pointing line that a pointing
// line of an earlier piece applies to: those whose values were read.
void pointEarlyLines(const Settings& settings, const qv::StringList& words, const ObservatoryPosition& observatory,
                     ParsedFile& part) {
    for (ParsedLine& line : part.lines) {
        if (line.kind != LineKind::Data) {
            if (line.kind == LineKind::Pointing) return;
            continue;
        }
        if ((line.marks & (kBadTime | kFewValues)) == 0)
            setLinePointing(settings, words, observatory, line, part.echo);
    }
}

// Appends a later piece to the file, its indices moved past the file's own,
// and frees the piece's values, so that the values are held about once, not
// twice, while the pieces join.
void appendPiece(ParsedFile& file, ParsedFile& part) {
    const size_t values = file.values.size(), pointings = file.pointings.size(), echo = file.echo.size();
    for (ParsedLine& line : part.lines) {
        if (line.kind == LineKind::Pointing) line.pointing += uint32_t(pointings);
        if (line.kind == LineKind::Data && (line.marks & kBadTime) == 0) line.valueStart += values;
        if (line.marks & kPointingKnown) {
            line.echoStart += echo;
            line.echoEnd += echo;
        }
        file.lines.push_back(line);
    }
    file.values.insert(file.values.end(), part.values.begin(), part.values.end());
    std::vector<double>().swap(part.values);
    for (qv::StringList& words : part.pointings) file.pointings.push_back(std::move(words));
    for (qv::String& word : part.badTimeWords) file.badTimeWords.push_back(std::move(word));
    file.echo += part.echo;
}

// parseSampleLines over the pieces between bounds on helper threads: the
// first piece into the file itself, the others apart; then the lines before
// a piece's first pointing line take the pointing line in force from the
// pieces before it, and the pieces join the file in order. Every line, value,
// pointing and text is the one a single pass gives (a line's console text
// may stand elsewhere in the echo; lines keep their own ranges of it).
void parseSampleLinesInPieces(const Settings& settings, LineCursor& cursor, ParsedFile& file,
                              const std::vector<size_t>& bounds, int32_t threads) {
    const int64_t count = int64_t(bounds.size()) - 1;
    reserveValues(cursor, file);
    std::vector<ParsedFile> parts(static_cast<size_t>(count));
    for (ParsedFile& part : parts) {
        part.bins = file.bins;
        part.lat = file.lat;
        part.lon = file.lon;
        part.amsl = file.amsl;
    }
    qv::runPieces(count, threads, [&](int64_t k) {
        LineCursor piece{cursor.data, bounds[size_t(k)], bounds[size_t(k) + 1]};
        parseSampleLines(settings, piece, k == 0 ? file : parts[size_t(k)]);
    });
    cursor.next = cursor.end;
    std::vector<PointingSource> inForce(static_cast<size_t>(count));
    for (int64_t k = 1; k < count; ++k) {
        const ParsedFile& before = k == 1 ? file : parts[size_t(k) - 1];
        inForce[size_t(k)] = before.pointings.empty() ? inForce[size_t(k) - 1]
                                                      : PointingSource{k - 1, before.pointings.size() - 1};
    }
    const ObservatoryPosition observatory = observatoryFromDegrees(file.lat, file.lon, file.amsl);
    qv::runPieces(count - 1, threads, [&](int64_t j) {
        const PointingSource source = inForce[size_t(j) + 1];
        if (source.piece < 0) return;
        const ParsedFile& owner = source.piece == 0 ? file : parts[size_t(source.piece)];
        pointEarlyLines(settings, owner.pointings[source.index], observatory, parts[size_t(j) + 1]);
    });
    for (int64_t k = 1; k < count; ++k) appendPiece(file, parts[size_t(k)]);
}

// threads: helper threads the sample lines may be parsed on (1: here alone).
void parseDataFile(const Settings& settings, const qv::String& path, ParsedFile& file, int32_t threads) {
    qv::String buffer;
    if (!qv::readWholeFile(path, buffer)) {  // non-regular files too
        file.kind = FileKind::CannotOpen;
        return;
    }
    file.bytes = buffer.size();
    LineCursor cursor = lineCursorOver(buffer);
    WordSpanList words;
    size_t lineStart = 0, lineEnd = 0;
    file.kind = FileKind::NotData;
    if (!nextDataLineWords(cursor, words, lineStart, lineEnd)) return;
    if (lineEnd - lineStart < kFileMarkerLength ||
        std::memcmp(cursor.data + lineStart, kFileMarker, kFileMarkerLength) != 0)
        return;
    file.kind = FileKind::Data;
    if (!nextDataLineWords(cursor, words, lineStart, lineEnd)) return;
    file.headerLines = 1;
    file.locationGood = words.size() > kHeaderMinWordsExclusive;
    if (!file.locationGood) return;
    file.lat = spanValue(cursor, words, 1);
    file.lon = spanValue(cursor, words, 3);
    file.amsl = spanValue(cursor, words, 5);
    if (words.size() > kNameFirstWord) {
        file.hasName = true;
        for (size_t i = kNameFirstWord; i < words.size(); ++i) {
            if (i > kNameFirstWord) file.name += " ";
            file.name.append(cursor.data + words[i].start, words[i].length);
        }
    }
    if (!nextDataLineWords(cursor, words, lineStart, lineEnd)) return;
    file.headerLines = 2;
    if (words.size() <= kHeaderMinWordsExclusive) return;
    file.freqMin = spanValue(cursor, words, 1) + settings.qvMerkAddMHz;
    file.freqMax = spanValue(cursor, words, 3) + settings.qvMerkAddMHz;
    file.bins = qv::truncToInt64(spanValue(cursor, words, 5));
    // A band the later stages can work with, of a bounded size.
    file.frequencyGood = file.bins >= kMinFreqBins && file.bins <= kMaxFreqBins && std::isfinite(file.freqMin) &&
                         std::isfinite(file.freqMax) && file.freqMin != file.freqMax;
    if (!file.frequencyGood) return;
    const std::vector<size_t> bounds = pieceBounds(cursor, threads);
    if (bounds.size() > 2)
        parseSampleLinesInPieces(settings, cursor, file, bounds, threads);
    else
        parseSampleLines(settings, cursor, file);
}

// ------------------------------------------------------------------ files on several threads

// Files are parsed ahead on worker threads, in list order; the main thread
// takes them in the same order (and parses them itself when there is one file
// or one core, or no worker could start). At most kFilesAheadExtra files more than the workers wait parsed, so
// the memory held stays bounded whatever the number of files.
constexpr size_t kFilesAheadExtra = 2;

struct ParsePool {
    const Settings* settings = nullptr;
    const std::vector<InputItem>* items = nullptr;
    std::mutex mutex;
    std::condition_variable parsed;   // a file is ready
    std::condition_variable taken;    // a file was taken by the main thread
    std::vector<std::unique_ptr<ParsedFile>> files;
    std::vector<char> ready;
    size_t nextItem = 0;  // the next item to start
    size_t takenItems = 0;
    size_t ahead = 1;
    bool stopping = false;
    std::vector<qv::ThreadHandle> threads;
    // Files already taken, kept for their buffers: a worker fills one again
    // instead of paging in fresh memory.
    std::vector<std::unique_ptr<ParsedFile>> spare;
};

// An empty parsed file, with the buffers of a spare one when there is one;
// called under the lock.
std::unique_ptr<ParsedFile> emptyParsedFile(ParsePool& pool) {
    if (pool.spare.empty()) return std::make_unique<ParsedFile>();
    std::unique_ptr<ParsedFile> file = std::move(pool.spare.back());
    pool.spare.pop_back();
    return file;
}

// Keeps a taken file's buffers for the next one, emptied, as long as the
// files held (waiting, being parsed and spare) stay within pool.ahead.
void recycleParsedFile(ParsePool& pool, std::unique_ptr<ParsedFile> file) {
    std::vector<ParsedLine> lines = std::move(file->lines);
    std::vector<double> values = std::move(file->values);
    qv::String echo = std::move(file->echo);
    lines.clear();
    values.clear();
    echo.clear();
    *file = ParsedFile{};
    file->lines = std::move(lines);
    file->values = std::move(values);
    file->echo = std::move(echo);
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.spare.size() + (pool.nextItem - pool.takenItems) < pool.ahead) pool.spare.push_back(std::move(file));
}

// The next item to parse under the lock, or false when there is none.
bool claimItem(ParsePool& pool, size_t& index) {
    while (pool.nextItem < pool.items->size() && !(*pool.items)[pool.nextItem].isFile) ++pool.nextItem;
    if (pool.nextItem >= pool.items->size()) return false;
    index = pool.nextItem++;
    return true;
}

void* parseWorker(void* arg) {
    ParsePool& pool = *static_cast<ParsePool*>(arg);
    std::unique_lock<std::mutex> lock(pool.mutex);
    while (true) {
        pool.taken.wait(lock, [&pool] {
            return pool.stopping || pool.nextItem >= pool.items->size() ||
                   pool.nextItem < pool.takenItems + pool.ahead;
        });
        size_t index = 0;
        if (pool.stopping || !claimItem(pool, index)) return nullptr;
        std::unique_ptr<ParsedFile> file = emptyParsedFile(pool);
        lock.unlock();
        parseDataFile(*pool.settings, (*pool.items)[index].path, *file, 1);
        lock.lock();
        pool.files[index] = std::move(file);
        pool.ready[index] = 1;
        pool.parsed.notify_all();
    }
}

void startPool(ParsePool& pool, const Settings& settings, const std::vector<InputItem>& items) {
    pool.settings = &settings;
    pool.items = &items;
    pool.files.resize(items.size());
    pool.ready.assign(items.size(), 0);
    size_t fileCount = 0;
    for (const InputItem& item : items) fileCount += item.isFile ? 1 : 0;
    // The main thread mostly waits for the files in order: a worker a core.
    const size_t cores = size_t(std::max(1, qv::activeProcessorCount()));
    const size_t workers = fileCount > 1 && cores > 1 ? std::min(cores, fileCount) : 0;
    pool.ahead = workers + kFilesAheadExtra;
    for (size_t i = 0; i < workers; ++i) {
        qv::ThreadHandle handle;
        if (!qv::startThread(handle, parseWorker, &pool)) break;  // fewer workers then
        pool.threads.push_back(handle);
    }
}

void stopPool(ParsePool& pool) {
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.stopping = true;
    }
    pool.taken.notify_all();
    for (qv::ThreadHandle& handle : pool.threads) qv::joinThread(handle);
    pool.threads.clear();
}

// The parsed file of item index, parsed here when there are no workers.
std::unique_ptr<ParsedFile> takeParsedFile(ParsePool& pool, size_t index) {
    std::unique_ptr<ParsedFile> file;
    {
        std::unique_lock<std::mutex> lock(pool.mutex);
        size_t claimed = 0;
        if (pool.threads.empty() && claimItem(pool, claimed)) {
            file = emptyParsedFile(pool);
            lock.unlock();  // claimed == index: items are claimed in order
            parseDataFile(*pool.settings, (*pool.items)[claimed].path, *file, qv::helperThreadCount());
            lock.lock();
        } else {
            pool.parsed.wait(lock, [&pool, index] { return pool.ready[index] != 0; });
            file = std::move(pool.files[index]);
        }
        pool.takenItems = index + 1;
    }
    pool.taken.notify_all();
    return file;
}

// ------------------------------------------------------------------ the run, in file order

// What the reader carries from file to file.
struct ReaderRun {
    const Settings& settings;
    CondenserState& state;
    ParsePool& pool;
    SampleWindow window;
    int64_t acceptedFile = -1;  // number of the last accepted data file
    int64_t samplesRead = 0;    // data lines met over all files
    bool pointingSeen = false;  // a pointing line has been read in this run
    qv::StringList pointingWords;  // words of the pointing line in force
    HorizonPointing filePointing;  // starting pointing of the current file
    qv::String console;            // console text not yet written
    size_t bytesAfter = 0;         // listed size of the files after the current one
};

// Console text is gathered and written at the end of each file, before a
// fatal error and at the end of the stage.
void writeConsole(ReaderRun& run) {
    qv::printText(run.console);
    run.console.clear();
}

void say(ReaderRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say(ReaderRun& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    run.console += qv::formatStringV(format, args);
    va_end(args);
}

[[noreturn]] void fail(ReaderRun& run, const qv::String& message) {
    writeConsole(run);
    stopPool(run.pool);
    fatalError(message);
}

void acceptFile(ReaderRun& run, const InputItem& item) {
    run.acceptedFile += 1;
    // The console line starts with a blank, the study line does not.
    const qv::String line = "data file = " + formatThousands(run.acceptedFile) + " = " + item.prefix + item.name;
    say(run, " %s\n", qv::echoWord(line).c_str());
    run.state.studyText += line;
    run.state.studyText += "\n";
}

void takeLocation(ReaderRun& run, const ParsedFile& file, const qv::String& path) {
    CondenserState& state = run.state;
    if (!file.locationGood) fail(run, "bad location line in " + qv::echoWord(path));
    state.qvTKObsLatFile = file.lat;
    state.qvTKObsLonFile = file.lon;
    state.qvTKObsAmslFile = file.amsl;
    if (file.hasName) state.qvTKObsNameFile = file.name;
    say(run, "   qvTKObsLatFile  =  %s\n", formatFloatRepr(state.qvTKObsLatFile).c_str());
    say(run, "   qvTKObsLonFile  =  %s\n", formatFloatRepr(state.qvTKObsLonFile).c_str());
    say(run, "   qvTKObsAmslFile =  %s\n", formatFloatRepr(state.qvTKObsAmslFile).c_str());
    say(run, "   qvTKObsNameFile =  %s\n", qv::echoWord(state.qvTKObsNameFile).c_str());
}

void takeFrequency(ReaderRun& run, const ParsedFile& file, const qv::String& path) {
    CondenserState& state = run.state;
    if (!file.frequencyGood) fail(run, "bad frequency line in " + qv::echoWord(path));
    state.freqMin = file.freqMin;
    state.freqMax = file.freqMax;
    state.freqBinQty = file.bins;
    if (state.raw.rowLength != 0 && state.raw.rowLength != file.bins)
        fail(run, "data files have different freqBinQty: " + qv::echoWord(path));
    state.raw.rowLength = file.bins;
}

// Stored values are copied in runs of consecutive lines; a file stored whole
// into an empty store is moved, not copied.
struct ValueRun {
    size_t start = 0;
    size_t end = 0;
};

void storeValues(ReaderRun& run, ParsedFile& file, ValueRun& pending) {
    if (pending.end == pending.start) return;
    std::vector<double>& values = run.state.raw.values;
    if (values.empty() && pending.start == 0 && pending.end == file.values.size()) {
        values.swap(file.values);
    } else {
        const size_t count = pending.end - pending.start;
        const size_t need = values.size() + count;
        if (need > values.capacity()) {
            // Room for this run and, at this file's values per byte, for the
            // files still to come, with an eighth more (files of one kind
            // differ a little in size, and a last reallocation would copy
            // the whole store); beyond kReserveAheadMaxValues the store grows
            // with the values actually read. Room never written takes no memory.
            const double perByte = file.bytes > 0 ? double(file.values.size()) / double(file.bytes) : 0.0;
            const double ahead = double(need) + perByte * double(run.bytesAfter) * 1.125;
            size_t target = ahead < double(kReserveAheadMaxValues) ? size_t(ahead) : 0;
            target = std::max({target, need, values.capacity() * 2});
            if (target <= kReserveAheadMaxValues || need > kReserveAheadMaxValues) {
                values.reserve(target);
                qv::adviseHugePages(values.data(), values.capacity() * sizeof(double));
            }
        }
        values.insert(values.end(), file.values.begin() + std::ptrdiff_t(pending.start),
                      file.values.begin() + std::ptrdiff_t(pending.end));
    }
    pending = ValueRun{};
}

void storeSample(ReaderRun& run, ParsedFile& file, const ParsedLine& line, size_t& badTime, ValueRun& pending,
                 int64_t& fileRawLen, const qv::String& path) {
    CondenserState& state = run.state;
    if (line.marks & kBadTime)
        fail(run, "can not read time '" + qv::echoWord(file.badTimeWords[badTime]) + "' in " + qv::echoWord(path));
    if (line.marks & kFewValues)
        fail(run, formatString("data line has %lld values, expected %lld, in ", (long long)line.valueWords,
                               (long long)state.freqBinQty) +
                      qv::echoWord(path));
    const size_t bins = size_t(file.bins);
    if (pending.end != line.valueStart) {
        storeValues(run, file, pending);
        pending.start = line.valueStart;
    }
    pending.end = line.valueStart + bins;
    const bool isRef = (line.marks & kRefMark) != 0;
    HorizonPointing pointing = run.filePointing;
    if (line.marks & kPointingKnown) {
        pointing = line.corrected;
        run.console.append(file.echo, line.echoStart, line.echoEnd - line.echoStart);
    } else if (run.pointingSeen) {
        // The pointing line in force came from an earlier file; sky points are
        // converted with the location line of the file being read.
        const ObservatoryPosition observatory =
            observatoryFromDegrees(state.qvTKObsLatFile, state.qvTKObsLonFile, state.qvTKObsAmslFile);
        const SamplePointing converted =
            pointingFromLine(run.pointingWords, observatory, sampleMjd(line.mjdDay, line.seconds),
                             run.settings.qvMerkAddAzDeg, run.settings.qvMerkAddElDeg);
        appendSamplePointingText(run.console, converted);
        pointing = converted.corrected;
    }
    state.antFileIndex.push_back(run.acceptedFile);
    state.rawSampleTime.push_back(SampleTime{line.mjdDay, line.seconds});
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
    fileRawLen += 1;
    state.rawLen += 1;
}

// Room in the per-sample lists for every line of the file at once.
void reserveSampleLists(CondenserState& state, size_t lines) {
    const size_t need = size_t(state.rawLen) + lines;
    if (need <= state.antFileIndex.capacity()) return;
    const size_t target = std::max(need, state.antFileIndex.capacity() * 2);
    state.antFileIndex.reserve(target);
    state.rawSampleTime.reserve(target);
    state.dataAzimuthDeg.reserve(target);
    state.dataElevationDeg.reserve(target);
    state.rawSampleNumber.reserve(target);
}

int64_t takeSampleLines(ReaderRun& run, ParsedFile& file, const qv::String& path) {
    int64_t fileRawLen = 0;
    if (run.samplesRead > run.window.lastElement) return fileRawLen;
    reserveSampleLists(run.state, file.lines.size());
    const qv::Int64Array& pairs = run.settings.qvMerkRawSamplesUseL;
    SampleWindow& window = run.window;
    size_t badTime = 0;
    ValueRun pending;
    for (const ParsedLine& line : file.lines) {
        if (line.kind == LineKind::BadPointing) fail(run, "bad pointing line in " + qv::echoWord(path));
        if (line.kind == LineKind::Pointing) {
            run.pointingWords = file.pointings[line.pointing];
            run.pointingSeen = true;
            continue;
        }
        if (window.last < run.samplesRead) advanceWindow(window, pairs);
        if (run.samplesRead >= window.first && run.samplesRead <= window.last)
            storeSample(run, file, line, badTime, pending, fileRawLen, path);
        if (line.marks & kBadTime) ++badTime;
        run.samplesRead += 1;
        if (run.samplesRead > window.lastElement) break;
    }
    storeValues(run, file, pending);
    return fileRawLen;
}

void takeFile(ReaderRun& run, const InputItem& item, size_t index) {
    CondenserState& state = run.state;
    const qv::String& path = item.path;
    say(run, " inspecting %s\n", qv::echoWord(path).c_str());
    std::unique_ptr<ParsedFile> file = takeParsedFile(run.pool, index);
    if (file->kind == FileKind::CannotOpen) {
        say(run, " ========== Can not open %s\n", qv::echoWord(path).c_str());
        return;
    }
    if (file->kind == FileKind::NotData) return;
    // Only files that hold radio data count as inputs for the never-over-an-
    // input check: an earlier run's study text in the same folder is passed
    // over here and is replaced by this run's.
    state.dataFilesRead.push_back(path);
    acceptFile(run, item);
    if (file->headerLines < 1) return;
    takeLocation(run, *file, path);
    if (file->headerLines < 2) return;
    takeFrequency(run, *file, path);
    run.filePointing = startingPointing(run.settings.qvMerkAzDeg, run.settings.qvMerkAddAzDeg,
                                        run.settings.qvMerkElDeg, run.settings.qvMerkAddElDeg);
    const int64_t fileRawLen = takeSampleLines(run, *file, path);
    recycleParsedFile(run.pool, std::move(file));
    say(run, "\r samplesRead= %s   fileRawLen= %s   rawLen= %s   antLen ?= %s             \n",
        formatThousands(run.samplesRead).c_str(), formatThousands(fileRawLen).c_str(),
        formatThousands(state.rawLen).c_str(), formatThousands(state.rawLen - state.refQty).c_str());
    state.studyText += qv::String(kStudyTotalIndent, ' ');
    state.studyText += formatString("Total raw samples = %s, fileRawLen = %s\n", formatThousands(state.rawLen).c_str(),
                                    formatThousands(fileRawLen).c_str());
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
    state.studyText += formatString("\n Total           samples read   = %s", total.c_str());
    state.studyText += formatString("\n Total Reference samples read   = %s", refs.c_str());
    state.studyText += formatString("\n Total Antenna   samples read   = %s\n", ants.c_str());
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

double wordNumber(const char* word, size_t length) {
    double shortValue = 0.0;
    if (length > 0 && shortDecimalWord(word, word + length, shortValue) == word + length) return shortValue;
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
    startStudyText(state);
    std::vector<InputItem> items;
    listInputs(state.inputNames, items);
    ParsePool pool;
    startPool(pool, settings, items);
    ReaderRun run{settings, state, pool, firstWindow(settings.qvMerkRawSamplesUseL), -1, 0, false, {}, {}, {}, 0};
    for (const InputItem& item : items) run.bytesAfter += item.bytes;
    for (size_t i = 0; i < items.size(); ++i) {
        const InputItem& item = items[i];
        run.bytesAfter -= item.bytes;
        if (item.isFile) {
            takeFile(run, item, i);
        } else {
            say(run, " ========== Can not read directory %s\n", qv::echoWord(item.path).c_str());
        }
        writeConsole(run);
    }
    stopPool(pool);
    if (state.rawLen == 0) fatalError("no data file loaded");
    state.raw.rows = state.rawLen;
    printTotals(state);
    settleObservatory(settings, state);
    applyForcedPointing(state.dataAzimuthDeg, state.dataElevationDeg, settings.qvMerkAzDeg, settings.qvMerkAddAzDeg,
                        settings.qvMerkElDeg, settings.qvMerkAddElDeg);
}

}  // namespace qvmerk
