#include "runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>

#include "runtime/ascii.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qv {

namespace {

// Opens a regular file for reading; directories, FIFOs and devices fail, so a
// read can neither block nor run without end.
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
constexpr uint64_t kParallelPopulateBytes = uint64_t(32) << 20;  // from here a buffer is made present on helpers
constexpr size_t kOutputFlushSize = 1048577;    // pending bytes that trigger a write
constexpr size_t kOutputFirstSize = 65536;
constexpr int kTempNameAttempts = 100;          // temporary names tried beside a target

// The temporary files of the OutputFiles open in this process. A fatal exit
// leaves through std::exit, which destroys no local OutputFile, so only a
// list kept by the process can find them then (abandonOpenOutputs); it is
// the one program-wide list of this kind. PNG writer threads open and finish
// outputs too, hence the lock. Never destroyed: a thread may still finish a
// file while the program exits.
std::mutex openTemporariesLock;
StringList& openTemporaries() {
    static StringList* list = new StringList;
    return *list;
}

void registerTemporary(const String& tempPath) {
    std::lock_guard<std::mutex> hold(openTemporariesLock);
    openTemporaries().push_back(tempPath);
}

void unregisterTemporary(const String& tempPath) {
    std::lock_guard<std::mutex> hold(openTemporariesLock);
    StringList& list = openTemporaries();
    auto at = std::find(list.begin(), list.end(), tempPath);
    if (at != list.end()) list.erase(at);
}

// The process number of a temporary file name of the target: base + ".tmp"
// + digits, optionally + "." + digits (see openOutputFile); 0 for any other
// name.
long temporaryNameProcess(std::string_view name, std::string_view base) {
    constexpr std::string_view kTmp = ".tmp";
    if (name.size() <= base.size() + kTmp.size() || name.substr(0, base.size()) != base ||
        name.substr(base.size(), kTmp.size()) != kTmp)
        return 0;
    std::string_view rest = name.substr(base.size() + kTmp.size());
    constexpr long kMostProcess = 0x7fffffff;
    long process = 0;
    size_t i = 0;
    for (; i < rest.size() && isAsciiDigit(rest[i]); ++i) {
        process = process * 10 + (rest[i] - '0');
        if (process > kMostProcess) return 0;
    }
    if (i == 0) return 0;
    if (i < rest.size()) {
        // The number added when the first name was taken.
        if (rest[i] != '.' || i + 1 == rest.size()) return 0;
        for (size_t k = i + 1; k < rest.size(); ++k)
            if (!isAsciiDigit(rest[k])) return 0;
    }
    return process;
}

bool processRuns(long process) { return kill(pid_t(process), 0) == 0 || errno == EPERM; }

// Removes the temporary files of the target left by a process that no longer
// runs (killed between its write and its rename). Files of a running process,
// this one included, are left alone.
void removeStaleTemporaries(const String& path) {
    const size_t slash = path.rfind('/');
    const String folder = slash == String::npos ? String(".") : slash == 0 ? String("/") : path.substr(0, slash);
    const String prefix = slash == String::npos ? String() : path.substr(0, slash + 1);
    const std::string_view base = std::string_view(path).substr(slash == String::npos ? 0 : slash + 1);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const long self = long(getpid());
    StringList stale;
    while (const dirent* entry = readdir(listing)) {
        const long process = temporaryNameProcess(entry->d_name, base);
        if (process > 0 && process != self && !processRuns(process)) stale.push_back(prefix + entry->d_name);
    }
    closedir(listing);
    for (const String& name : stale) {
        struct stat st;
        if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(name.c_str());
    }
}

// The largest file read whole: the machine's memory, since a larger file
// could never be held (a sparse file can claim any size on almost no disk).
uint64_t largestWholeFile() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<uint64_t>::max();
    return uint64_t(pages) * uint64_t(pageSize);
}

// Reads fd to its end into data; false for a read error or a file that grows
// past limit.
bool readToEnd(int fd, uint64_t limit, String& data) {
    char piece[kReadPiece];
    for (;;) {
        ssize_t got = read(fd, piece, sizeof piece);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;  // a read error is a failure, never an early end
        }
        if (got == 0) return true;
        if (uint64_t(got) > limit - data.size()) return false;
        data.append(piece, size_t(got));
    }
}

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
    const uint64_t limit = largestWholeFile();
    struct stat st;
    const uint64_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
    bool ok = expected <= limit;
    if (ok) {
        try {
            String data;
            // Room for the whole file at once, so a large file is never copied
            // while its buffer grows; a file that grows meanwhile still reads
            // whole (up to the limit).
            data.reserve(std::max<size_t>({buffer.capacity(), kFirstBufferSize, size_t(expected) + 1}));
            // A large file's buffer is made present on helper threads first,
            // so the reads below fill it without a fault a page. Only from
            // kParallelPopulateBytes: smaller files (a month's day files of
            // 16 MB) are read several at once by the readers' own threads.
            if (expected >= kParallelPopulateBytes)
                populateInPieces(data.data(), size_t(expected), helperThreadCount());
            ok = readToEnd(fd, limit, data);
            if (ok) buffer = std::move(data);
        } catch (const std::bad_alloc&) {
            ok = false;  // too large for the memory this process may take
        }
    }
    close(fd);
    return ok;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file(other.file),
      path(std::move(other.path)),
      tempPath(std::move(other.tempPath)),
      pending(std::move(other.pending)),
      failed(other.failed) {
    other.file = nullptr;
    other.tempPath.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        abandonOutputFile(*this);
        file = other.file;
        path = std::move(other.path);
        tempPath = std::move(other.tempPath);
        pending = std::move(other.pending);
        failed = other.failed;
        other.file = nullptr;
        other.tempPath.clear();
    }
    return *this;
}

OutputFile::~OutputFile() { abandonOutputFile(*this); }

bool openOutputFile(OutputFile& out, const String& path) {
    abandonOutputFile(out);
    out = OutputFile();
    out.path = path;
    // A directory, device or other non-regular file of that name could never
    // be replaced by the finished file: refuse it now, as an open would.
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
    removeStaleTemporaries(path);
    // A name of our own beside the target: made with O_EXCL, so never a file
    // that someone else (or another run) is writing.
    const String stem = path + ".tmp" + std::to_string(long(getpid()));
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const String name = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        out.file = fdopen(fd, "wb");
        if (out.file == nullptr) {
            close(fd);
            unlink(name.c_str());
            return false;
        }
        out.tempPath = name;
        registerTemporary(name);
        out.pending.reserve(kOutputFirstSize);
        return true;
    }
    return false;
}

static void flushPending(OutputFile& out) {
    if (out.pending.empty()) return;
    if (!out.failed && fwrite(out.pending.data(), 1, out.pending.size(), out.file) != out.pending.size())
        out.failed = true;
    out.pending.clear();
}

void writeOutput(OutputFile& out, const char* bytes, size_t count) {
    if (out.file == nullptr) return;
    if (out.pending.size() + count < kOutputFlushSize) {
        out.pending.append(bytes, count);
        return;
    }
    // A large piece (a whole picture) goes to the file without a copy.
    flushPending(out);
    if (!out.failed && fwrite(bytes, 1, count, out.file) != count) out.failed = true;
}

void writeOutputFormat(OutputFile& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text = formatStringV(format, args);
    va_end(args);
    writeOutput(out, text);
}

bool finishOutputFile(OutputFile& out) {
    if (out.file == nullptr) return false;
    flushPending(out);
    if (fflush(out.file) != 0) out.failed = true;
    if (fclose(out.file) != 0) out.failed = true;
    out.file = nullptr;
    if (!out.failed && rename(out.tempPath.c_str(), out.path.c_str()) != 0) out.failed = true;
    if (out.failed) unlink(out.tempPath.c_str());  // no partial file stays behind
    unregisterTemporary(out.tempPath);
    out.tempPath.clear();
    return !out.failed;
}

void abandonOutputFile(OutputFile& out) {
    if (out.file != nullptr) fclose(out.file);
    out.file = nullptr;
    out.pending.clear();
    if (!out.tempPath.empty()) {
        unlink(out.tempPath.c_str());
        unregisterTemporary(out.tempPath);
    }
    out.tempPath.clear();
}

void abandonOpenOutputs() {
    std::lock_guard<std::mutex> hold(openTemporariesLock);
    for (const String& name : openTemporaries()) unlink(name.c_str());
    openTemporaries().clear();
}

bool outputIsAnInput(const String& path, std::span<const String> inputs) {
    return std::any_of(inputs.begin(), inputs.end(), [&](const String& input) { return sameFile(path, input); });
}

String baseName(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return String(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace qv
