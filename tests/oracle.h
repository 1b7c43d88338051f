// The one way the tests run an independent oracle: a Python script, run with
// the Python that has the oracle packages (numpy, astropy, erfa, PIL), given
// by QV_PYTHON, which the tests' main sets.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qvtest {

// The text as one shell word: in single quotes, each quote inside written '\''.
inline std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Runs the script (a path relative to the source tree, such as
// "tests/codec/png_oracle.py", or an absolute path) with the arguments, each
// passed as one word. Returns the script's exit code; -1 when QV_PYTHON or
// QV_SOURCE_DIR is not set or the script did not exit normally.
inline int runPythonOracle(const std::string& script, const std::vector<std::string>& arguments = {}) {
    const char* python = std::getenv("QV_PYTHON");
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (python == nullptr || source == nullptr) return -1;
    const std::string path = !script.empty() && script[0] == '/' ? script : std::string(source) + "/" + script;
    std::string command = shellWord(python) + " " + shellWord(path);
    for (const std::string& argument : arguments) command += " " + shellWord(argument);
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvtest
