#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "runtime/text.h"

namespace qv {

namespace {

// Opens a regular file for reading; directories, FIFOs and devices fail (R0.9).
int openRegularForRead(const String& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

constexpr size_t kReadPiece = 65536;            // bytes per read call
constexpr size_t kFirstBufferSize = 1048576;    // a typical data file fits at once
constexpr size_t kOutputFlushSize = 1048577;    // pending bytes that trigger a write
constexpr size_t kOutputFirstSize = 65536;

}  // namespace

FILE* openUtf8(const String& path, const char* mode) {
    if (mode[0] == 'r') {
        int fd = openRegularForRead(path);
        if (fd < 0) return nullptr;
        FILE* f = fdopen(fd, mode);
        if (!f) close(fd);
        return f;
    }
    return fopen(path.c_str(), mode);
}

bool readWholeFile(const String& path, String& buffer) {
    int fd = openRegularForRead(path);
    if (fd < 0) return false;
    String data;
    // Room for the whole file at once, so a large file is never copied while
    // its buffer grows; a file that grows meanwhile still reads whole.
    struct stat st;
    const size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) + 1 : 0;
    data.reserve(std::max({buffer.capacity(), kFirstBufferSize, expected}));
    char piece[kReadPiece];
    for (;;) {
        ssize_t got = read(fd, piece, sizeof piece);
        if (got < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return false;  // a read error is a failure, never an early end (R0.9)
        }
        if (got == 0) break;
        data.append(piece, size_t(got));
    }
    close(fd);
    buffer = std::move(data);
    return true;
}

StringList splitWords(const char* text) {
    StringList words;
    const char* s = text;
    for (;;) {
        while (*s == ' ' || (*s >= 9 && *s <= 13)) ++s;
        if (*s == 0) break;
        const char* start = s;
        while (*s != 0 && *s != ' ' && !(*s >= 9 && *s <= 13)) ++s;
        words.emplace_back(start, size_t(s - start));
    }
    return words;
}

StringList splitWords(const String& text) { return splitWords(text.c_str()); }

int compareDoubles(double a, double b) {
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    if (aNan || bNan) return int(aNan) - int(bNan);  // NaN after every number (R1.7)
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int compareStrings(const String& a, const String& b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.c_str());
    while (*x && *x == *y) ++x, ++y;
    return int(*x) - int(*y);
}

void sortDoubles(DoubleArray& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](double a, double b) { return compareDoubles(a, b) < 0; });
}

void sortStrings(StringList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const String& a, const String& b) { return compareStrings(a, b) < 0; });
}

Int64Array argsortValues(const double* values, int64_t n) {
    if (n < 1) return {};
    // Sort (key, index) pairs: the keys are read once, and the pairs sort by
    // key then index, which is the stable order without a stable sort.
    struct Keyed {
        double key;
        int64_t index;
    };
    std::vector<Keyed> keyed(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double v = values[i];
        keyed[size_t(i)] = {std::isnan(v) ? HUGE_VAL : v, i};
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    Int64Array order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) order[size_t(i)] = keyed[size_t(i)].index;
    return order;
}

Int64Array argsortEnd(const double* values, int64_t n, int64_t count, bool fromTop) {
    const int64_t m = std::min(std::max<int64_t>(count, 0), std::max<int64_t>(n, 0));
    if (m == 0) return {};
    auto key = [values](int64_t i) { return std::isnan(values[i]) ? HUGE_VAL : values[i]; };
    // True when a comes before b in argsortValues' order.
    auto before = [&key](int64_t a, int64_t b) {
        const double ka = key(a), kb = key(b);
        return ka < kb || (ka == kb && a < b);
    };
    // The m best seen so far, best first: "better" is earlier in the order
    // for the first entries, later for the last ones.
    auto better = [&](int64_t a, int64_t b) { return fromTop ? before(b, a) : before(a, b); };
    Int64Array best;
    best.reserve(size_t(m));
    for (int64_t i = 0; i < n; ++i) {
        if (int64_t(best.size()) == m && !better(i, best.back())) continue;
        if (int64_t(best.size()) == m) best.pop_back();
        auto at = std::upper_bound(best.begin(), best.end(), i, better);
        best.insert(at, i);
    }
    return best;
}

double pairwiseSum(const double* data, int64_t n, int64_t stride) {
    constexpr int64_t kBlock = 128;
    if (n < 1) return 0.0;
    if (n < 8) {
        double sum = 0.0;
        for (int64_t i = 0; i < n; ++i) sum += data[i * stride];
        return sum;
    }
    if (n <= kBlock) {
        double r[8];
        for (int j = 0; j < 8; ++j) r[j] = data[j * stride];
        const int64_t whole = n - n % 8;
        int64_t i = 8;
        for (; i < whole; i += 8)
            for (int j = 0; j < 8; ++j) r[j] += data[(i + j) * stride];
        double sum = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) sum += data[i * stride];
        return sum;
    }
    int64_t half = n / 2;
    half -= half % 8;
    return pairwiseSum(data, half, stride) + pairwiseSum(data + half * stride, n - half, stride);
}

void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out) {
    constexpr int64_t kBlock = 128;
    const size_t width = size_t(rowLength > 0 ? rowLength : 0);
    auto row = [&](int64_t r) { return data + r * rowLength; };
    if (rows < 1) {
        std::fill(out, out + width, 0.0);
        return;
    }
    if (rows < 8) {
        std::fill(out, out + width, 0.0);
        for (int64_t i = 0; i < rows; ++i)
            for (size_t c = 0; c < width; ++c) out[c] += row(i)[c];
        return;
    }
    if (rows <= kBlock) {
        // The eight partial sums of every column, side by side.
        DoubleArray partial(8 * width);
        for (int j = 0; j < 8; ++j) std::copy(row(j), row(j) + width, partial.data() + j * width);
        const int64_t whole = rows - rows % 8;
        int64_t i = 8;
        for (; i < whole; i += 8)
            for (int j = 0; j < 8; ++j) {
                double* r = partial.data() + j * width;
                const double* x = row(i + j);
                for (size_t c = 0; c < width; ++c) r[c] += x[c];
            }
        const double* r = partial.data();
        for (size_t c = 0; c < width; ++c)
            out[c] = ((r[c] + r[width + c]) + (r[2 * width + c] + r[3 * width + c])) +
                     ((r[4 * width + c] + r[5 * width + c]) + (r[6 * width + c] + r[7 * width + c]));
        for (; i < rows; ++i)
            for (size_t c = 0; c < width; ++c) out[c] += row(i)[c];
        return;
    }
    int64_t half = rows / 2;
    half -= half % 8;
    DoubleArray second(width);
    pairwiseSumColumns(data, half, rowLength, out);
    pairwiseSumColumns(row(half), rows - half, rowLength, second.data());
    for (size_t c = 0; c < width; ++c) out[c] += second[c];
}

bool openOutputFile(OutputFile& out, const String& path) {
    out = OutputFile();
    out.path = path;
    out.file = fopen(path.c_str(), "wb");
    if (!out.file) return false;
    out.pending.reserve(kOutputFirstSize);
    return true;
}

static void flushPending(OutputFile& out) {
    if (out.pending.empty()) return;
    if (!out.failed && fwrite(out.pending.data(), 1, out.pending.size(), out.file) != out.pending.size())
        out.failed = true;
    out.pending.clear();
}

void writeOutput(OutputFile& out, const char* bytes, size_t count) {
    out.pending.append(bytes, count);
    if (out.pending.size() >= kOutputFlushSize) flushPending(out);
}

void writeOutputFormat(OutputFile& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text = formatStringV(format, args);
    va_end(args);
    writeOutput(out, text);
}

bool finishOutputFile(OutputFile& out) {
    if (!out.file) return false;
    flushPending(out);
    if (fflush(out.file) != 0) out.failed = true;
    if (fclose(out.file) != 0) out.failed = true;
    out.file = nullptr;
    if (out.failed) unlink(out.path.c_str());  // no partial file stays behind (R0.17)
    return !out.failed;
}

void abandonOutputFile(OutputFile& out) {
    if (out.file) fclose(out.file);
    out.file = nullptr;
    out.pending.clear();
    unlink(out.path.c_str());
}

}  // namespace qv
