/*
 * Walks the text once, skipping blanks and then copying the run up to the next blank or NUL, so
 * repeated or outer blanks give no empty words.
 */
#include "runtime/words.h"

#include "runtime/ascii.h"

namespace qv {

StringList splitWords(const char* text) {
    StringList words;
    const char* s = text;
    for (;;) {
        while (isAsciiBlank(*s)) ++s;
        if (*s == 0) break;
        const char* start = s;
        while (*s != 0 && !isAsciiBlank(*s)) ++s;
        words.emplace_back(start, size_t(s - start));
    }
    return words;
}

StringList splitWords(const String& text) { return splitWords(text.c_str()); }

}  // namespace qv
