#include "runtime/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "runtime/sorting.h"

namespace qv {

String programDirectory(const String& argv0) {
    // The running executable's own path (not argv[0]), with a growing buffer.
    for (size_t size = 256; size <= (size_t(1) << 20); size *= 2) {
        String buf(size, '\0');
        ssize_t n = readlink("/proc/self/exe", buf.data(), size);
        if (n < 0) break;
        if (size_t(n) < size) {
            buf.resize(size_t(n));
            size_t slash = buf.rfind('/');
            if (slash == String::npos) break;
            return buf.substr(0, slash);  // "" for a program at the root: "" + "/qvDefaults.txt"
        }
    }
    size_t slash = argv0.rfind('/');
    if (slash != String::npos) return argv0.substr(0, slash);
    return ".";
}

bool listDirectory(const String& dir, StringList& names) {
    names.clear();
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (struct dirent* e = readdir(d)) {
        String name = e->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
    }
    closedir(d);
    sortStrings(names);
    return true;
}

bool fileExists(const String& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool isDirectory(const String& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const String& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool deleteFile(const String& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool makeDirectory(const String& path) { return mkdir(path.c_str(), 0777) == 0; }

bool sameFile(const String& a, const String& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void holdOutputFolder() {
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) return;  // held until the process ends
    if (errno == EWOULDBLOCK) {
        std::fwrite(kFolderBusyText, 1, sizeof kFolderBusyText - 1, stdout);
        std::fflush(stdout);
        std::exit(1);
    }
    close(folder);
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

void adviseHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

namespace {

// Bytes of the white source every white layer maps, a whole number of pages.
constexpr size_t kWhiteSourceBytes = size_t(4) << 20;

// A memory file of kWhiteSourceBytes of 1.0 floats, made once and never
// changed, that white layers map copy-on-write; -1 when it can not be made.
int whiteSourceFile() {
    static const int fd = [] {
        const int f = memfd_create("qv-white", MFD_CLOEXEC);
        if (f < 0) return -1;
        std::vector<float> chunk(size_t(16) << 10, 1.0f);
        const size_t chunkBytes = chunk.size() * sizeof(float);
        for (size_t at = 0; at < kWhiteSourceBytes; at += chunkBytes) {
            const char* p = reinterpret_cast<const char*>(chunk.data());
            size_t done = 0;
            while (done < chunkBytes) {
                const ssize_t n = pwrite(f, p + done, chunkBytes - done, off_t(at + done));
                if (n <= 0) {
                    close(f);
                    return -1;
                }
                done += size_t(n);
            }
        }
        return f;
    }();
    return fd;
}

}  // namespace

float* mapFloats(size_t count, bool white, size_t& mappedBytes) {
    mappedBytes = 0;
    if (count == 0 || count > SIZE_MAX / sizeof(float) - 4096) return nullptr;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = (count * sizeof(float) + page - 1) / page * page;
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    char* at = static_cast<char*>(base);
    bool mapped = !white;
    // White: the white source mapped copy-on-write over the whole range,
    // piece by piece; a page is copied only when written.
    const int source = white ? whiteSourceFile() : -1;
    if (source >= 0 && kWhiteSourceBytes % page == 0) {
        mapped = true;
        for (size_t done = 0; done < bytes && mapped; done += kWhiteSourceBytes) {
            const size_t piece = std::min(kWhiteSourceBytes, bytes - done);
            mapped = mmap(at + done, piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, source, 0) != MAP_FAILED;
        }
        if (!mapped) {
            // A piece failed: a plain range, filled.
            munmap(base, bytes);
            base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (base == MAP_FAILED) return nullptr;
        }
    }
    float* values = static_cast<float*>(base);
    if (!mapped) std::fill(values, values + count, 1.0f);
    mappedBytes = bytes;
    return values;
}

void populateForWriting(void* data, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    if (data == nullptr || bytes == 0) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void unmapFloats(float* data, size_t mappedBytes) {
    if (data != nullptr) munmap(data, mappedBytes);
}

namespace {

constexpr size_t kStackBytes = 16u << 20;  // 16 MiB, as the PNG writers need

// The stacks of joined threads, ready for the next ones.
struct ThreadStacks {
    std::mutex mutex;
    std::vector<void*> kept;
};

ThreadStacks& threadStacks() {
    static ThreadStacks stacks;
    return stacks;
}

size_t stackGuardBytes() { return size_t(sysconf(_SC_PAGESIZE)); }

// A kept stack, else a new mapping with a guard page below the stack; null
// when the system gives none.
void* takeStack() {
    {
        ThreadStacks& stacks = threadStacks();
        std::lock_guard<std::mutex> lock(stacks.mutex);
        if (!stacks.kept.empty()) {
            void* stack = stacks.kept.back();
            stacks.kept.pop_back();
            return stack;
        }
    }
    const size_t guard = stackGuardBytes();
    void* base = mmap(nullptr, guard + kStackBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    if (mprotect(base, guard, PROT_NONE) != 0) {
        munmap(base, guard + kStackBytes);
        return nullptr;
    }
    return base;
}

// Keeps the stack of a joined thread, or unmaps it when enough are kept.
void giveBackStack(void* stack) {
    if (stack == nullptr) return;
    {
        ThreadStacks& stacks = threadStacks();
        std::lock_guard<std::mutex> lock(stacks.mutex);
        if (stacks.kept.size() < kThreadStacksKept) {
            stacks.kept.push_back(stack);
            return;
        }
    }
    munmap(stack, stackGuardBytes() + kStackBytes);
}

}  // namespace

bool startThread(ThreadHandle& handle, void* (*entry)(void*), void* arg) {
    handle = ThreadHandle();
    void* stack = takeStack();
    if (stack == nullptr) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        giveBackStack(stack);
        return false;
    }
    pthread_attr_setstack(&attr, static_cast<char*>(stack) + stackGuardBytes(), kStackBytes);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        giveBackStack(stack);
        return false;
    }
    handle.id = uint64_t(thread);
    handle.valid = true;
    handle.stack = stack;
    return true;
}

void joinThread(ThreadHandle& handle) {
    if (!handle.valid) return;
    pthread_join(pthread_t(handle.id), nullptr);
    handle.valid = false;
    // The thread has ended: its stack is free for the next one.
    giveBackStack(handle.stack);
    handle.stack = nullptr;
}

int64_t peakResidentBytes() {
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return int64_t(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// Under AddressSanitizer the sanitizer's allocator owns the heap: the C
// library's own heap was never used, and trimming it from several writer
// threads at once would first set it up concurrently, which the C library
// does not guard. There is nothing to hand back then.
#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZED_HEAP 1
#endif
#endif

void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(QV_SANITIZED_HEAP)
    malloc_trim(0);
#endif
}

}  // namespace qv
