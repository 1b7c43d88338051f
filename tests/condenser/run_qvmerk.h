// Runs the real qvMerk program in a scratch directory and captures its output.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

struct RunResult {
    int exitCode = -1;
    std::string out;
    long peakKb = 0;  // the program's peak resident memory
};

// Runs exe with the words in dir; standard output is captured, standard
// input is empty. maxFileBytes >= 0 limits the size of every file the program
// writes, so that a write past it fails (instead of ending the program).
inline RunResult runProgram(const std::string& exe, const std::vector<std::string>& words,
                            const std::string& dir, long maxFileBytes = -1) {
    int pipeFds[2];
    RunResult result;
    if (pipe(pipeFds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (maxFileBytes >= 0) {
            const struct rlimit limit = {rlim_t(maxFileBytes), rlim_t(maxFileBytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            std::signal(SIGXFSZ, SIG_IGN);
        }
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        int nullFd = open("/dev/null", O_RDONLY);
        if (nullFd >= 0) dup2(nullFd, 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKb = usage.ru_maxrss;
    return result;
}

// A fresh directory under the system's temporary directory, removed at the end.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvmerk_test_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        // The resolved path, as the program sees its own directory.
        path = made ? std::filesystem::canonical(made).string() : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names (relative to dir, at any depth) of the files that look like the
// temporary file of an output ("<name>.tmp" + digits): a run, however it
// ends, leaves none behind.
inline std::vector<std::string> temporaryFilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.rfind(".tmp");
        if (at != std::string::npos && at + 4 < name.size() && std::isdigit(static_cast<unsigned char>(name[at + 4])))
            names.push_back(std::filesystem::relative(it->path(), dir).string());
    }
    return names;
}

// Holds the lock a run of the suite takes on its folder, as a run that is
// still writing there would, until it goes away.
struct FolderHold {
    int fd = -1;
    explicit FolderHold(const std::string& dir) {
        fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~FolderHold() {
        if (fd >= 0) close(fd);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
};

// A copy of the program in dir, so that dir is its program directory.
inline std::string copyProgram(const std::string& exe, const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::string copy = dir + "/qvMerk";
    std::filesystem::copy_file(exe, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
}

}  // namespace qvtest
