/*
 * Turns one fuzz input into command words and a defaults file on disk, and makes a program exit
 * unwind by exception so the process survives for the next input.
 */
#include "explorer_fuzz.h"

#include <unistd.h>

#include "runtime/fatal_exit.h"

namespace qv {

// The fuzz build's exit: back to the target's untilExplorerExit.
void exitProgram(int code) {
    std::fflush(stdout);
    // Outside untilExplorerExit nothing here catches this, and the process would terminate.
    throw fuzz::ExplorerExit{code};
}

}  // namespace qv

namespace fuzz {

ExplorerInput splitExplorerInput(const uint8_t* data, size_t size) {
    ExplorerInput input;
    size_t i = 0;
    String word;
    for (; i < size && data[i] != 0; ++i) {
        const char c = char(data[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) input.commandWords.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) input.commandWords.push_back(word);
    // Skips the zero byte itself: "a  b\0x=1" has i = 4 and size 8, leaving 3 bytes, "x=1".
    // Without a zero byte the text stays empty.
    if (i < size) input.defaultsText.assign(reinterpret_cast<const char*>(data) + i + 1, size - i - 1);
    return input;
}

String writeDefaultsScratchFile(const String& text) {
    const String path = "/tmp/qv_fuzz_defaults_" + std::to_string(getpid()) + ".txt";
    // Mode "wb" truncates, so no tail of a longer earlier input remains.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) __builtin_trap();
    std::fclose(file);
    return path;
}

}  // namespace fuzz
