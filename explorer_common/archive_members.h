// What the galaxy and longitude explorers share in reading their condensed
// NPZ archives: the input words' archive lists and the averaging of the
// summed columns. The rules for single members are in codec/npz_members.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "codec/npz_members.h"
#include "plot/png_writers.h"
#include "runtime/containers.h"

namespace qv {

// One entry met while walking the input words.
struct ArchivePlace {
    int64_t wordIndex = 0;   // from 0, among wordCount input words
    int64_t wordCount = 0;
    int64_t entryIndex = 0;  // from 0, among entryCount entries of the word
    int64_t entryCount = 0;
    String name;             // the entry as listed (or the word as typed)
    String shownName;        // the directory text ("." for a typed archive), "/" and the name
    String path;             // where it is opened: the typed word, or the directory, "/" and the name
    bool isArchive = false;  // the name ends with the archive ending
};

// Walks the input words in order: a word ending with the archive ending is
// one entry opened as typed and shown in directory "."; any other word names
// a directory whose entries (in the order listDirectory gives) are visited,
// each opened inside it. visit sees every entry, archive or not. A directory
// that can not be listed stops the program with "Can not read directory " +
// the word.
void walkArchiveWords(const StringList& inputNames, std::string_view ending, PngWriterPool& writers,
                      const std::function<void(const ArchivePlace&)>& visit);

// Divides every column of matrix (rows x counts.size(), row by row) that has
// a count by that count, prints "      maskOffBelowThis =  1.0\n", raises
// every value below 1.0 to 1.0 (NaN stays NaN) and returns the number of
// columns with a count.
int64_t averageColumnsAndFloor(DoubleArray& matrix, const Int64Array& counts, int64_t rows);

}  // namespace qv
