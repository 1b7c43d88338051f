/*
 * Reads defaults files and passes their lines to the program's callbacks. readDefaultsFile and
 * readLine call each other, so a nested file is read to its end before the next line of the file
 * that names it. They share the chain of files open at the moment, which each call leaves as it
 * found it; the nesting check relies on that.
 */
#include "cmdline/defaults_file.h"

#include <cstring>

#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qv {

namespace {

// A file already being read, or one level too many, would nest without end.
bool nestsTooDeep(const String& path, const StringList& chain) {
    // The chain does not hold path yet: with 15 files open a 16th may start, with 16 open the next
    // is refused. A file may be named twice in turn, since it leaves the chain once read.
    for (const String& open : chain)
        if (sameFile(open, path)) return true;
    return chain.size() >= kMaxDefaultsFileDepth;
}

// False when the line ends its file.
bool readLine(const DefaultsFileReader& reader, const String& path, const String& line, StringList& chain) {
    const StringList words = splitWords(line);
    if (words.empty() || words[0][0] == '#') return true;
    if (reader.endWord && equalsIgnoreAsciiCase(words[0], "-qvDefaultsEnd")) return false;
    if (reader.nests && equalsIgnoreAsciiCase(words[0], "-qvDefaultsFile")) {
        // The name is passed on as written, not joined to the folder of the file that names it.
        if (words.size() >= 2) readDefaultsFile(reader, words[1], chain);
        return true;
    }
    reader.line(path, line, words);
    return true;
}

}  // namespace

bool programDirectoryIsCurrent(const String& programDir) {
    // stat("") fails: without the root spelt out, a program at the root run
    // from "/" would read "/qvDefaults.txt" twice.
    return sameFile(programDir.empty() ? String("/") : programDir, ".");
}

void readDefaultsFile(const DefaultsFileReader& reader, const String& path, StringList& chain) {
    reader.announce(path);
    String text;
    // Reading comes before the nesting check, so an unreadable file is passed over even at level
    // 17.
    if (!readWholeFile(path, text)) return;
    if (nestsTooDeep(path, chain)) {
        reader.fatal("Defaults file ( " + echoWord(path) +
                     " )\n nests deeper than 16 files or names a file already being read");
        return;
    }
    if (reader.opened) reader.opened(path);
    text.resize(std::strlen(text.c_str()));
    chain.push_back(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without "\n" ends at the text's size: for "a\nb" start goes 0, 2, 4, and 4
        // is past the size of 3.
        if (end == String::npos) end = text.size();
        const String line = text.substr(start, end - start);
        start = end + 1;
        // Ends this file only: the break still reaches pop_back, and a file that named this one
        // goes on with its next line.
        if (!readLine(reader, path, line, chain)) break;
    }
    chain.pop_back();
}

void readTopDefaultsFiles(const DefaultsFileReader& reader, const String& programDir) {
    StringList chain;
    readDefaultsFile(reader, programDir + "/" + kDefaultsFileName, chain);
    if (programDirectoryIsCurrent(programDir))
        reader.announce(kDefaultsFileName);
    else
        readDefaultsFile(reader, kDefaultsFileName, chain);
}

String unrecognizedDefaultsLineMessage(const String& path, const String& line) {
    return "Defaults file ( " + echoWord(path) + " )\n has this line's unrecognized first word:\n" + echoWord(line);
}

}  // namespace qv
