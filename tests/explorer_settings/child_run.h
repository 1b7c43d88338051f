// Runs a piece of test code that ends the program (fatal exit, help) in a
// forked child and hands back its exit code and everything it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace qvtest {

struct ChildRun {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string out;    // its standard output
};

// The child's standard output goes to a scratch file; a body that returns
// ends the child with exit code 99.
inline ChildRun runInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    char path[] = "/tmp/qv_child_outXXXXXX";
    const int fd = mkstemp(path);
    ChildRun run;
    if (fd < 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, STDOUT_FILENO);
        body();
        std::fflush(stdout);
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    std::remove(path);
    return run;
}

// What the explorers' fatal exit prints for a message.
inline std::string fatalFrame(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\n";
}

}  // namespace qvtest
