#include "plotter/reader.h"

#include <algorithm>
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

namespace qvvesk {

namespace {

constexpr size_t kClearLineBlanks = 82;

bool isQvbName(const String& name) { return qv::endsWithIgnoreAsciiCase(name, ".qvb"); }

// Blanks inside a data line: everything the number reader would pass over
// except the newline that ends the line.
bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

double headerNumber(const String& word) {
    double value = 0.0;
    return qv::parseNumber(word.c_str(), &value) == 0 ? 0.0 : value;
}

// Header line 1; on success the observatory takes its values.
bool readObservatoryLine(const StringList& w, Observatory& observatory) {
    if (w.size() < 7 || w[0] != "lat" || w[2] != "long" || w[4] != "amsl" || w[6] != "name") return false;
    observatory.lat = headerNumber(w[1]);
    observatory.lon = headerNumber(w[3]);
    observatory.amsl = headerNumber(w[5]);
    if (observatory.name.empty()) {
        for (size_t i = 7; i < w.size(); ++i) {
            if (i > 7) observatory.name += " ";
            observatory.name += w[i];
        }
    }
    return true;
}

bool isFrequencyLine(const StringList& w) {
    return w.size() >= 5 && w[0] == "freqMin" && w[2] == "freqMax" && w[4] == "freqBinQty";
}

// One data word list: a path and the name it has in its list, plus the
// directory text shown in the study file.
struct NameList {
    String directory;
    StringList names;
    bool listedDirectory = false;
};

// The data lines of [begin, end), whole lines, appended to values in order;
// false at the first line with fewer than kQvbColumns numbers (the rows of
// the lines before it stay appended).
bool readDataLines(const char* begin, const char* end, DoubleArray& values) {
    const char* line = begin;
    while (line < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (lineEnd == nullptr) lineEnd = end;
        const char* p = line;
        line = lineEnd + 1;
        while (p < lineEnd && isLineBlank(*p)) ++p;
        if (p == lineEnd || *p == '#') continue;
        double row[kQvbColumns];
        int64_t count = 0;
        while (count < kQvbColumns && p < lineEnd) {
            // p stands on a byte that is not blank, so the reader cannot pass
            // the newline into the next line; a number never holds one.
            const size_t used = qv::parseNumber(p, &row[count]);
            if (used == 0) break;
            ++count;
            p += used;
            while (p < lineEnd && isLineBlank(*p)) ++p;
        }
        if (count < kQvbColumns) return false;
        values.insert(values.end(), row, row + kQvbColumns);
    }
    return true;
}

}  // namespace

bool readDataLinesInPieces(const char* begin, const char* end, int64_t pieces, int32_t threads,
                           DoubleArray& values) {
    const size_t firstNew = values.size();
    const size_t bytes = size_t(end - begin);
    pieces = std::clamp<int64_t>(pieces, 1, std::max<int64_t>(int64_t(bytes), 1));
    if (pieces == 1) {
        if (readDataLines(begin, end, values)) return true;
        values.resize(firstNew);
        return false;
    }
    const std::vector<const char*> starts = qv::lineAlignedPieceStarts(begin, end, pieces);
    std::vector<DoubleArray> parts(static_cast<size_t>(pieces));
    std::vector<uint8_t> read(static_cast<size_t>(pieces), 0);
    std::vector<uint8_t> outOfMemory(static_cast<size_t>(pieces), 0);
    qv::runPieces(pieces, threads, [&](int64_t k) {
        const size_t i = size_t(k);
        try {
            // About the rows of the piece's bytes: a data line is rarely
            // shorter than 8 bytes a number.
            parts[i].reserve(size_t(starts[i + 1] - starts[i]) / 8);
            read[i] = readDataLines(starts[i], starts[i + 1], parts[i]) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            outOfMemory[i] = 1;
        }
    });
    // A piece that did not fit in memory fails the file as one pass would.
    for (uint8_t failed : outOfMemory)
        if (failed != 0) throw std::bad_alloc();
    for (uint8_t ok : read)
        if (ok == 0) return false;
    size_t total = firstNew;
    for (const DoubleArray& part : parts) total += part.size();
    if (values.capacity() < total) values.reserve(std::max(total, 2 * values.capacity()));
    // The rows' new pages are made present on the helper threads, so the
    // copies below take no fault a page.
    qv::populateInPieces(values.data() + firstNew, (total - firstNew) * sizeof(double), threads);
    for (DoubleArray& part : parts) {
        values.insert(values.end(), part.begin(), part.end());
        DoubleArray().swap(part);
    }
    return true;
}

QvbTextResult parseQvbText(const String& text, Observatory& observatory, DoubleArray& values) {
    const char* cursor = text.c_str();
    StringList words;
    if (!qv::readLineWords(cursor, words) || !readObservatoryLine(words, observatory)) return QvbTextResult::HeaderFailed;
    if (!qv::readLineWords(cursor, words) || !isFrequencyLine(words)) return QvbTextResult::HeaderFailed;
    if (!qv::readLineWords(cursor, words) || words[0] != "qvbMenu:") return QvbTextResult::HeaderFailed;

    // The data lines end at the text's first zero byte. A large text is read
    // in pieces cut at line ends on helper threads, each into rows of its
    // own, appended in order: the same rows as one pass.
    const char* const end = cursor + std::strlen(cursor);
    const int32_t threads = qv::helperThreadCount();
    const int64_t pieces = qv::textPieceCount(size_t(end - cursor), threads);
    if (!readDataLinesInPieces(cursor, end, pieces, threads, values)) return QvbTextResult::BadDataLine;
    return QvbTextResult::Read;
}

void readDataDir(PlotterState& state) {
    using qv::formatThousands;
    qv::printOut("\n   readDataDir ===============\n");
    const StringList& dataWords = state.inputNames;
    const int64_t wordCount = int64_t(dataWords.size());
    state.studyText = "\n";
    int64_t valid = 0;
    String text;

    for (int64_t i = 1; i <= wordCount; ++i) {
        const String& word = dataWords[size_t(i - 1)];
        NameList list;
        if (isQvbName(word)) {
            list.directory = ".";
            list.names.push_back(word);
        } else {
            list.directory = word;
            list.listedDirectory = true;
            if (!qv::listDirectory(word, list.names)) {
                qv::printOut(" ========== Can not read directory %s\n", qv::echoWord(word).c_str());
                continue;
            }
        }
        const int64_t nameCount = int64_t(list.names.size());
        for (int64_t j = 1; j <= nameCount; ++j) {
            const String& name = list.names[size_t(j - 1)];
            if (!isQvbName(name)) continue;
            // A listed entry is always inside its directory; a command-line
            // word starting with "/" or "." is a path of its own.
            const bool ownPath = !list.listedDirectory && (name[0] == '/' || name[0] == '.');
            const String path = ownPath ? name : list.directory + "/" + name;
            qv::printOut("\r %s  file = %s of %s in dir %lld of %lld =  %s", formatThousands(valid + 1).c_str(),
                         formatThousands(j).c_str(), formatThousands(nameCount).c_str(), (long long)i,
                         (long long)wordCount, path.c_str());
            state.studyText += " file = " + formatThousands(valid) + " = " + list.directory + "/" + name;
            QvbTextResult result = QvbTextResult::HeaderFailed;
            const size_t rowsBefore = state.table.values.size();
            try {
                if (!qv::readWholeFile(path, text)) continue;
                result = parseQvbText(text, state.observatory, state.table.values);
            } catch (const std::bad_alloc&) {
                // A file too large for the memory left is passed over like an
                // unreadable one.
                state.table.values.resize(rowsBefore);
                continue;
            }
            if (result == QvbTextResult::BadDataLine)
                qv::explorerFatalError("Wrong number of columns in " + qv::echoWord(path));
            if (result == QvbTextResult::HeaderFailed) continue;
            state.fileNameLast = name;
            state.dataFilesRead.push_back(path);
            state.table.antLen = int64_t(state.table.values.size()) / kQvbColumns;
            qv::printOut("       Total samples = %s                                      \n",
                         formatThousands(state.table.antLen).c_str());
            state.studyText += " ,  Total samples = " + formatThousands(state.table.antLen) + "\n";
            ++valid;
        }
    }
    // The file's text is no longer needed; give its memory back before the plots.
    String().swap(text);

    qv::printOut("\r%s\n", String(kClearLineBlanks, ' ').c_str());
    if (valid == 0) qv::explorerFatalError("No .qvb data files found.");
    qv::printOut(" Total number of valid .qvb files = %s\n\n Total samples read          = 1 through %s\n\n",
                 formatThousands(valid).c_str(), formatThousands(state.table.antLen).c_str());
    state.studyText += "\n Total number of valid .qvb files = " + formatThousands(valid) + "\n";
}

}  // namespace qvvesk
