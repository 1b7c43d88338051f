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

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

bool startThread(ThreadHandle& handle, void* (*entry)(void*), void* arg) {
    constexpr size_t kStackBytes = 16u << 20;  // 16 MiB, as the PNG writers need
    handle = ThreadHandle();
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, kStackBytes);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    handle.id = uint64_t(thread);
    handle.valid = true;
    return true;
}

void joinThread(ThreadHandle& handle) {
    if (!handle.valid) return;
    pthread_join(pthread_t(handle.id), nullptr);
    handle.valid = false;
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
