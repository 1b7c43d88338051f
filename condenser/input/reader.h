// The condenser's input stage: reads qvFarn .txt radio data files into the raw
// spectra, with the UTC time, the data-file number, the pointing and the REF
// mark of every spectrum, and settles the observatory in force: each value of
// the options when given, else the one of the data files.
//
// A radio data file, as this reader accepts it (text ending at its first NUL
// byte; lines end at a line feed; words are separated by blanks and the
// control bytes 9..13; empty lines and lines whose first word begins with "#"
// are skipped wherever they stand):
//   line 1   begins at its first byte with "from qvFarn"
//   line 2   location: words 1, 3, 5 = latitude deg, longitude deg, height m;
//            words 7.. = observatory name
//   line 3   frequency: words 1, 3, 5 = lowest MHz, highest MHz, bin count
//   then     pointing lines ("azdeg", "az", "rah", "glatdeg", any case) and
//            data lines: a UTC time stamp, one power value per bin, more
//            words allowed (a last word holding r or R marks a REF sample
//            with -qvMerkRefMode 10).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

// One word of a line inside a file buffer: byte position and length.
struct WordSpan {
    size_t start = 0;
    size_t length = 0;
};
using WordSpanList = std::vector<WordSpan>;

// Reading position in a file held whole in memory: the next byte and the end
// of the text (the buffer size, or the first NUL byte).
struct LineCursor {
    const char* data = nullptr;
    size_t next = 0;
    size_t end = 0;
};

// Cursor over a whole file buffer; the text ends at its first NUL byte.
LineCursor lineCursorOver(const qv::String& buffer);

// Takes the next line that has a word and whose first word does not begin
// with "#", splits it into words and moves the cursor past its line feed.
// lineStart is the line's first byte, lineEnd its line feed (or the text end).
// False when the text is used up.
bool nextDataLineWords(LineCursor& cursor, WordSpanList& words, size_t& lineStart, size_t& lineEnd);

// A time stamp word: "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or
// "YYYY-MM-DDTHH:MM?SS.fff..." (any byte at position 16, the seconds read from
// position 17 on, text after the number ignored). UTC.
struct ParsedTime {
    bool valid = false;
    int64_t mjdDay = 0;
    double seconds = 0.0;  // seconds of the day
};
ParsedTime parseTimeStamp(const char* word, size_t length);

// A number word: the longest decimal number prefix of its first 63 bytes;
// 0.0 when it has none (a bad value is not an error).
double wordNumber(const char* word, size_t length);

// The input stage. Reads every input name of the settings stage in order and
// fills the raw spectra, per-sample lists, frequency values, data file name,
// the list of files it opened, the observatory in force and the start of
// studyText; ends the run through fatalError on bad input.
void readDataDir(const Settings& settings, CondenserState& state);

}  // namespace qvmerk
