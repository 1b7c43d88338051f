// Runs the qvTalv program in a folder and hands back its exit code and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/oracle.h"

namespace qvtest {

struct TalvRun {
    int exitCode = -1;
    std::string out;
};

inline TalvRun runQvTalv(const std::string& folder, const std::vector<std::string>& args) {
    std::string command = "cd " + shellWord(folder) + " && TZ=UTC " + shellWord(QV_QVTALV);
    for (const std::string& a : args) command += " " + shellWord(a);
    command += " 2>&1";
    TalvRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// What the explorers' fatal exit prints for a message.
inline std::string fatalText(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\n";
}

}  // namespace qvtest
