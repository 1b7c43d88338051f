// Runs one of the Python oracle scripts beside the tests with Debian's Python.
#pragma once

#include <cstdlib>
#include <string>

inline int runOracle(const std::string& script, const std::string& args) {
    const char* python = getenv("QV_PYTHON");
    const char* source = getenv("QV_SOURCE_DIR");
    if (!python || !source) return -1;
    std::string command = std::string(python) + " " + source + "/tests/runtime/" + script + " " + args;
    return system(command.c_str());
}
