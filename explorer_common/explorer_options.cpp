/*
 * Describes each of the four explorers as a small record of rules and does the shared work of
 * their settings stage. The program builders fill the record, and helpText and
 * unrecognizedCommandWordMessage read it later to shape their text. nextOptionValue and
 * printHelpTable can end the program, while unrecognizedCommandWordMessage only builds a string
 * and leaves the stop to its caller. readLineWords uses no record: it moves a cursor the caller
 * keeps through a zero-ended text.
 */
#include "explorer_common/explorer_options.h"

#include <cstdio>
#include <cstring>

#include "cmdline/command_line.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/fatal_exit.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qv {

namespace {

constexpr size_t kHelpRuleLength = 94;

}  // namespace

const char kExplorerClosingBanner[] =
    "\n\n\n\n"
    "       Oskavel suite for 21-cm hydrogen line radio astronomy (qvTK)\n"
    "                    qvTK suite programs qvMerk, qvTalv, qvBrin, qvVesk and qvLumi\n\n\n\n\n";

// The record keeps only a span and a pointer, so the help table and revision text must outlive it.
ExplorerProgram skyMapperProgram(std::span<const char* const> helpLines, const char* revisionText) {
    // Designated initialisers must stay in the order in which ExplorerProgram declares its fields.
    return {.programWord = "qvTalv",
            .defaultsRule = DefaultsWordRule::AnyObservatoryWord,
            .nestsDefaultsFiles = false,
            .commandWordEcho = CommandWordEcho::LowerCasedWord,
            .helpLines = helpLines,
            .revisionText = revisionText};
}

ExplorerProgram galaxyExplorerProgram(std::span<const char* const> helpLines, const char* revisionText) {
    return {.programWord = "qvBrin",
            .defaultsRule = DefaultsWordRule::ObservatoryNameOnly,
            .nestsDefaultsFiles = false,
            .commandWordEcho = CommandWordEcho::FirstWordWithDash,
            .helpLines = helpLines,
            .revisionText = revisionText};
}

ExplorerProgram dataPlotterProgram(std::span<const char* const> helpLines, const char* revisionText) {
    return {.programWord = "qvVesk",
            .defaultsRule = DefaultsWordRule::EveryWordWithDash,
            .nestsDefaultsFiles = true,
            .commandWordEcho = CommandWordEcho::WordAsTyped,
            .helpLines = helpLines,
            .revisionText = revisionText};
}

ExplorerProgram longitudeExplorerProgram(std::span<const char* const> helpLines, const char* revisionText) {
    return {.programWord = "qvLumi",
            .defaultsRule = DefaultsWordRule::ObservatoryNameOnly,
            .nestsDefaultsFiles = false,
            .commandWordEcho = CommandWordEcho::FirstWordWithDash,
            .helpLines = helpLines,
            .revisionText = revisionText};
}

int64_t nextOptionValue(const OptionCursor& cursor, uint32_t n) {
    // With position 3 and n 2 the target is word 5, which a list of five words (0 to 4) lacks, so
    // the program stops.
    const int64_t target = cursor.position + int64_t(n);
    // A null list counts as empty, so it ends in the fatal message and is never dereferenced.
    const int64_t count = cursor.words == nullptr ? 0 : int64_t(cursor.words->size());
    if (target < count) return target;
    if (cursor.name != nullptr) explorerFatalError("Missing value after -" + echoWord(*cursor.name));
    // Stays empty when position itself lies outside the list.
    String typed;
    if (cursor.position >= 0 && cursor.position < count) typed = (*cursor.words)[size_t(cursor.position)];
    explorerFatalError("Missing value after " + echoWord(typed));
}

String unrecognizedCommandWordMessage(const ExplorerProgram& program, const String& word) {
    switch (program.commandWordEcho) {
        case CommandWordEcho::LowerCasedWord:
            return "Command line has this unrecognized word:\n" + echoWord(optionKey(word));
        case CommandWordEcho::FirstWordWithDash:
            return "Command line has this unrecognized first word:\n-" + echoWord(optionKey(word));
        // Leaves the switch for the shared return below, which also gives every path a result.
        case CommandWordEcho::WordAsTyped:
            break;
    }
    return "Command line has this unrecognized word:\n" + echoWord(word);
}

String helpText(const ExplorerProgram& program) {
    String text;
    for (const char* line : program.helpLines) {
        text += line;
        text += "\n";
    }
    text += " programRevision = ";
    text += program.revisionText;
    text += "\n";
    text += kExplorerClosingBanner;
    text += "\n";
    text += String(kHelpRuleLength, '#') + "\n\n";
    return text;
}

void printHelpTable(const ExplorerProgram& program) {
    printText(helpText(program));
    std::fflush(stdout);
    exitProgram(0);
}

// For "# note\n\na b\nc" the first call skips two lines, yields "a" and "b" and leaves the cursor
// on "c". After false, words may still hold a skipped line's words.
bool readLineWords(const char*& cursor, StringList& words) {
    while (*cursor != '\0') {
        const char* end = cursor;
        while (*end != '\0' && *end != '\n') ++end;
        words = splitWords(String(cursor, size_t(end - cursor)));
        // Stays on the closing zero when no newline follows, so the next test ends the loop inside
        // the text.
        cursor = *end == '\n' ? end + 1 : end;
        // The empty test must come first, because a blank line has no words[0].
        if (!words.empty() && words[0][0] != '#') return true;
    }
    return false;
}

}  // namespace qv
