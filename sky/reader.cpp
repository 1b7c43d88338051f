#include "sky/reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_options.h"
#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvtalv {

namespace {

constexpr int32_t kMaxLineValues = 20;
// Data values a line needs at least: up to the elevation column.
constexpr int32_t kMinLineValues = 9;
constexpr double kHoursPerDay = 24.0;

bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The first header line: "lat L long L amsl A name N..."; the name words are
// joined by single blanks.
bool locationLinePasses(const StringList& w) {
    return w.size() >= 7 && w[0] == "lat" && w[2] == "long" && w[4] == "amsl" && w[6] == "name";
}

String joinedName(const StringList& w) {
    String name;
    for (size_t i = 7; i < w.size(); ++i) {
        if (i > 7) name += ' ';
        name += w[i];
    }
    return name;
}

bool frequencyLinePasses(const StringList& w) {
    return w.size() >= 5 && w[0] == "freqMin" && w[2] == "freqMax" && w[4] == "freqBinQty";
}

void appendSample(SkySamples& s, const double* v, int64_t column, double raH, double decDeg, double fileIndex) {
    s.raH.push_back(raH);
    s.decDeg.push_back(decDeg);
    s.gLatDeg.push_back(v[3]);
    s.gLonDeg.push_back(v[4]);
    s.azDeg.push_back(v[7]);
    s.elDeg.push_back(v[8]);
    s.power.push_back(v[column]);
    s.fileIndex.push_back(fileIndex);
    s.count += 1;
}

// The sample columns, in their fixed order.
std::array<DoubleArray*, 8> columnsOf(SkySamples& s) {
    return {&s.raH, &s.decDeg, &s.gLatDeg, &s.gLonDeg, &s.azDeg, &s.elDeg, &s.power, &s.fileIndex};
}

// Takes back the samples from number `count` on (a file that could not be
// read to its end).
void dropSamplesFrom(SkySamples& s, int64_t count) {
    for (DoubleArray* column : columnsOf(s)) column->resize(size_t(count));
    s.count = count;
}

// Room in every sample column for `more` samples beyond those it holds: the
// columns then grow once a file instead of doubling again and again, each
// time copying what they hold. The room at least doubles, so many small files
// still cost few copies. When the memory is not there, the columns just grow
// as the samples come.
void reserveSamples(SkySamples& s, size_t more) {
    const size_t needed = size_t(s.count) + more;
    if (s.raH.capacity() >= needed) return;
    const size_t room = std::max(needed, 2 * s.raH.capacity());
    try {
        for (DoubleArray* column : columnsOf(s)) column->reserve(room);
    } catch (const std::bad_alloc&) {
    }
}

// The data lines of [begin, end), whole lines, appended to the samples in
// order: a line needs the first nine values and the chosen column's, and must
// lie within the sample box when one is set.
void readDataLines(const char* begin, const char* end, const SkyMapperSettings& settings, const SampleBox& box,
                   double fileIndex, SkySamples& samples) {
    const int64_t column = settings.qvTalvInput;
    const bool forcedRa = settings.qvTalvRAH != kNotForced;
    const bool forcedDec = settings.qvTalvDecDeg != kNotForced;
    const char* cursor = begin;
    while (cursor < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
        const size_t length = lineEnd != nullptr ? size_t(lineEnd - cursor) : size_t(end - cursor);
        const QvbLineValues line = parseQvbDataLine(std::string_view(cursor, length));
        cursor += length + (lineEnd != nullptr ? 1 : 0);
        if (line.count < kMinLineValues || line.count <= column) continue;
        double raH = forcedRa ? settings.qvTalvRAH : line.v[1] + settings.qvTalvAddRAH;
        if (raH < 0.0)
            raH += kHoursPerDay;
        else if (raH >= kHoursPerDay)
            raH -= kHoursPerDay;
        const double decDeg = forcedDec ? settings.qvTalvDecDeg : line.v[2] + settings.qvTalvAddDecDeg;
        if (box.set && !(raH >= box.raLow && raH <= box.raHigh && decDeg >= box.decLow && decDeg <= box.decHigh))
            continue;
        appendSample(samples, line.v, column, raH, decDeg, fileIndex);
    }
}

bool startsLikeAPath(const String& word) {
    return !word.empty() && (word[0] == '.' || word[0] == '/');
}

}  // namespace

QvbLineValues parseQvbDataLine(std::string_view line) {
    QvbLineValues values;
    // Numbers are read from a zero-ended copy, so no number can run on into
    // the next line.
    const String copy(line.substr(0, line.find('\0')));
    const char* p = copy.c_str();
    while (isLineBlank(*p)) ++p;
    if (*p == '\0' || *p == '#') return values;
    while (values.count < kMaxLineValues) {
        double v = 0.0;
        const size_t used = qv::parseNumber(p, &v);
        if (used == 0) break;
        values.v[values.count++] = v;
        p += used;
        while (isLineBlank(*p)) ++p;
        if (*p == '\0') break;
    }
    return values;
}

SampleBox sampleBoxFromSettings(const SkyMapperSettings& settings) {
    SampleBox box;
    const DoubleArray& l = settings.qvTalvRaDecNearNearL;
    if (l.size() >= 4) {
        box.set = true;
        box.raLow = l[0] - l[2];
        box.raHigh = l[0] + l[2];
        box.decLow = l[1] - l[3];
        box.decHigh = l[1] + l[3];
    }
    return box;
}

String inputLabelFor(int64_t column, const StringList& menuWords) {
    String label = qv::formatString("%02lld", (long long)column);
    const size_t wordIndex = size_t(column + 1);
    if (column >= 0 && wordIndex < menuWords.size()) {
        String word = qv::fileNamePart(menuWords[wordIndex]);
        if (word.size() > kInputLabelWordMax) word.resize(kInputLabelWordMax);
        label += word;
    }
    return label;
}

bool readQvbText(const char* text, const SkyMapperSettings& settings, const SampleBox& box, double fileIndex,
                 SkyState& state) {
    const char* cursor = text;
    StringList words;
    if (!qv::readLineWords(cursor, words) || !locationLinePasses(words)) return false;
    if (state.observatoryName.empty()) state.observatoryName = joinedName(words);
    if (!qv::readLineWords(cursor, words) || !frequencyLinePasses(words)) return false;
    if (!qv::readLineWords(cursor, words) || words[0] != "qvbMenu:") return false;
    const int64_t column = settings.qvTalvInput;
    state.inputLabel = inputLabelFor(column, words);

    // The data lines end at the text's first zero byte. A large text is cut
    // at line ends into pieces read on helper threads, each into samples of
    // its own, then appended in order: the same samples as one pass.
    const char* const end = cursor + std::strlen(cursor);
    const size_t bytes = size_t(end - cursor);
    const int32_t threads = qv::helperThreadCount();
    const int64_t pieces = qv::textPieceCount(bytes, threads);
    if (pieces == 1) {
        reserveSamples(state.samples, size_t(std::count(cursor, end, '\n')) + 1);
        readDataLines(cursor, end, settings, box, fileIndex, state.samples);
        return true;
    }
    const std::vector<const char*> starts = qv::lineAlignedPieceStarts(cursor, end, pieces);
    std::vector<SkySamples> parts(static_cast<size_t>(pieces));
    std::atomic<bool> outOfMemory{false};
    qv::runPieces(pieces, threads, [&](int64_t k) {
        try {
            readDataLines(starts[size_t(k)], starts[size_t(k + 1)], settings, box, fileIndex, parts[size_t(k)]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    // A piece whose samples did not fit fails the file as one pass would,
    // at the caller's memory check.
    if (outOfMemory) throw std::bad_alloc();
    size_t total = 0;
    for (const SkySamples& part : parts) total += size_t(part.count);
    reserveSamples(state.samples, total);
    for (SkySamples& part : parts) {
        const std::array<DoubleArray*, 8> from = columnsOf(part), to = columnsOf(state.samples);
        for (size_t c = 0; c < from.size(); ++c) to[c]->insert(to[c]->end(), from[c]->begin(), from[c]->end());
        state.samples.count += part.count;
        part = SkySamples();
    }
    return true;
}

void readDataDir(const SkyMapperSettings& settings, SkyState& state) {
    qv::printOut("\n   readDataDir ===============\n");
    const SampleBox box = sampleBoxFromSettings(settings);
    const int64_t wordCount = int64_t(state.inputNames.size());
    int64_t fileIndex = -1;
    int64_t validFiles = 0;
    for (int64_t d = 1; d <= wordCount; ++d) {
        const String& word = state.inputNames[size_t(d - 1)];
        StringList names;
        String directory = ".";
        const bool isFileWord = qv::endsWithIgnoreAsciiCase(word, ".qvb");
        if (isFileWord) {
            names.push_back(word);
        } else {
            directory = word;
            if (!qv::listDirectory(word, names)) qv::explorerFatalError("Can not read directory " + qv::echoWord(word));
        }
        const int64_t n = int64_t(names.size());
        for (int64_t k = 1; k <= n; ++k) {
            const String& name = names[size_t(k - 1)];
            if (!qv::endsWithIgnoreAsciiCase(name, ".qvb")) continue;
            String path;
            if (isFileWord)
                path = startsLikeAPath(word) ? word : "./" + word;
            else
                path = directory + "/" + name;
            qv::printOut("\r file = %s of %s in dir %lld of %lld = %s", qv::formatThousands(k).c_str(),
                         qv::formatThousands(n).c_str(), (long long)d, (long long)wordCount,
                         (directory + "/" + name).c_str());
            String text;
            if (!qv::readWholeFile(path, text)) continue;
            state.inputFilesRead.push_back(path);
            fileIndex += 1;
            const int64_t samplesBefore = state.samples.count;
            bool read = false;
            try {
                read = readQvbText(text.c_str(), settings, box, double(fileIndex), state);
            } catch (const std::bad_alloc&) {
                // A file whose samples do not fit in the memory left is
                // passed over like an unreadable one.
                dropSamplesFrom(state.samples, samplesBefore);
            }
            if (!read) continue;
            state.fileNameLast = name;
            validFiles += 1;
            qv::printOut("       Last sample = %s%38s\n", qv::formatThousands(state.samples.count - 1).c_str(), "");
        }
    }
    qv::printOut("\r%82s\n", "");
    if (validFiles == 0) qv::explorerFatalError("No .qvb data files found.");
    if (state.samples.count == 0) qv::explorerFatalError("No data samples found.");
    qv::printOut(" Total number of valid .qvb files = %s\n\n Total samples read          = 0 through %s\n\n",
                 qv::formatThousands(validFiles).c_str(), qv::formatThousands(state.samples.count - 1).c_str());
}

}  // namespace qvtalv
