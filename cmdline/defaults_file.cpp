#include "cmdline/defaults_file.h"

#include <cstring>

#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qv {

bool programDirectoryIsCurrent(const String& programDir) {
    // stat("") fails: without the root spelt out, a program at the root run
    // from "/" would read "/qvDefaults.txt" twice.
    return sameFile(programDir.empty() ? String("/") : programDir, ".");
}

void readTopDefaultsFiles(const String& programDir, const std::function<void(const String& path)>& readFile,
                          const std::function<void(const String& path)>& announceOnly) {
    readFile(programDir + "/" + kDefaultsFileName);
    if (programDirectoryIsCurrent(programDir))
        announceOnly(kDefaultsFileName);
    else
        readFile(kDefaultsFileName);
}

DefaultsFileOpen openDefaultsFile(const String& path, const StringList& chain, String& text) {
    if (!readWholeFile(path, text)) return DefaultsFileOpen::Unreadable;
    // A file already being read, or one level too many, would nest without end.
    for (const String& open : chain)
        if (sameFile(open, path)) return DefaultsFileOpen::Nested;
    if (chain.size() >= kMaxDefaultsFileDepth) return DefaultsFileOpen::Nested;
    text.resize(std::strlen(text.c_str()));
    return DefaultsFileOpen::Opened;
}

void forEachDefaultsLine(const String& text, const std::function<bool(const String& line)>& lineRoutine) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == String::npos) end = text.size();
        const String line = text.substr(start, end - start);
        start = end + 1;
        if (!lineRoutine(line)) return;
    }
}

String defaultsNestingMessage(const String& path) {
    return "Defaults file ( " + echoWord(path) + " )\n nests deeper than 16 files or names a file already being read";
}

String unrecognizedDefaultsLineMessage(const String& path, const String& line) {
    return "Defaults file ( " + echoWord(path) + " )\n has this line's unrecognized first word:\n" + echoWord(line);
}

}  // namespace qv
