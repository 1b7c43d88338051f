/*
 * Hands the process arguments to a driver, and separately splits a UTF-16 command line into UTF-8
 * words. splitCommandLine gathers each word in UTF-16 and converts it through wideToUtf8 only when
 * the word is complete, so a surrogate pair is never cut. programEntry takes argv as it comes and
 * uses neither.
 */
#include "runtime/entry.h"

#include <cstdio>

namespace qv {

String wideToUtf8(const std::u16string& text) {
    // An unpaired surrogate becomes U+FFFD, as the platform conversion does.
    String out;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

StringList splitCommandLine(const std::u16string& commandLine) {
    constexpr char16_t kQuote = u'"', kBackslash = u'\\';
    StringList words;
    const size_t n = commandLine.size();
    size_t i = 0;
    bool firstWord = true;
    for (;;) {
        while (i < n && (commandLine[i] == u' ' || commandLine[i] == u'\t')) ++i;
        if (i >= n || commandLine[i] == 0) break;
        std::u16string word;
        bool inQuotes = false;
        while (i < n && commandLine[i] != 0) {
            char16_t c = commandLine[i];
            if (!inQuotes && (c == u' ' || c == u'\t')) break;
            if (c == kBackslash) {
                size_t run = 0;
                while (i < n && commandLine[i] == kBackslash) ++run, ++i;
                // Backslashes are special only before a quote, where each pair gives one. Three
                // and a quote give a backslash and a literal quote; two give a backslash, and the
                // quote then switches quoting.
                if (i < n && commandLine[i] == kQuote) {
                    word.append(run / 2, kBackslash);
                    if (run % 2 == 1) {
                        word.push_back(kQuote);
                        ++i;
                    }
                    // An even run leaves the quote to the quote rule below.
                } else {
                    word.append(run, kBackslash);
                }
                continue;
            }
            if (c == kQuote) {
                // Inside quotes a doubled quote is one literal quote and quoting goes on; in the
                // first word both merely toggle.
                if (!firstWord && inQuotes && i + 1 < n && commandLine[i + 1] == kQuote) {
                    word.push_back(kQuote);
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            word.push_back(c);
            ++i;
        }
        // Pushed even when empty, so a lone pair of quotes still counts as a word.
        words.push_back(wideToUtf8(word));
        firstWord = false;
        if (i < n && commandLine[i] != 0) ++i;  // the blank or tab that ended the word
    }
    return words;
}

int programEntry(int argc, char** argv, const char* builtinName, ProgramDriver driver) {
    StringList args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    String programName = (argc > 0 && argv[0]) ? String(argv[0]) : String(builtinName);
    driver(args, programName);
    // The driver returns no status, so coming back from it means exit code 0; a failing run has to
    // end the program inside the driver.
    fflush(stdout);
    return 0;
}

}  // namespace qv
