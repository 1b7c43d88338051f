// What the galaxy and longitude explorers share in reading their condensed
// NPZ archives: the input words' archive lists and the averaging of the
// summed columns. The rules for single members are in codec/npz_members.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "codec/npz_members.h"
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
void walkArchiveWords(const StringList& inputNames, std::string_view ending,
                      const std::function<void(const ArchivePlace&)>& visit);

// What the read-ahead's helper threads share with the walk (archive_members.cpp).
struct ReadAheadShared;
// Stops the helper threads of a read-ahead, waits for them and frees what
// they share.
struct ReadAheadStop {
    void operator()(ReadAheadShared* shared) const;
};

// Archives read ahead of a walk, several at once on helper threads that go
// on reading while the walk adds them in its own order, so the walk finds
// each one already read. The helpers keep at most kArchivesReadAhead read
// results the walk has not taken. A read-ahead result is only a copy of what
// reading the file gives; a failed one is read again in the walk, so faults
// appear exactly where a plain walk meets them. The helpers stop when the
// walk leaves the expected order, when the read-ahead goes away and at a
// fatal exit.
struct ArchiveReadAhead {
    std::span<const NpzRequest> requests;
    StringList paths;  // the archives the walk will visit, in its order
    size_t next = 0;   // the first of paths not yet taken
    std::unique_ptr<ReadAheadShared, ReadAheadStop> shared;  // made at the first read
};
constexpr size_t kArchivesReadAhead = 12;

// A read-ahead over the archives walkArchiveWords will visit (a directory
// that can not be listed is left out: the walk itself reports it).
ArchiveReadAhead archiveReadAhead(const StringList& inputNames, std::string_view ending,
                                  std::span<const NpzRequest> requests);

// The members of the archive at path, as readNpzArrays gives them: taken
// from the read-ahead when path is the next one it expects (reading the next
// few together when none is waiting), else read here.
bool readArchiveAhead(ArchiveReadAhead& ahead, const String& path, std::vector<NpzArray>& members);

// The rules of the summed members: a velocity matrix of at least two rows
// (for a velocity axis) of Columns values, and a count member of Count values.
template <int64_t Columns>
bool isVelocityMatrix(const Int64Array& shape, uint64_t) {
    return shape.size() == 2 && shape[1] == Columns && shape[0] >= 2;
}
template <int64_t Count>
bool holdsValues(const Int64Array&, uint64_t count) {
    return count == uint64_t(Count);
}

// The members that describe the observation of every condensed archive. An
// explorer requests them after its own members (withDescription), so they
// are read into the arrays that follow its own.
enum DescriptionMember : size_t {
    kObsNameMember,
    kFreqMinMember,
    kFreqMaxMember,
    kAntennaNameMember,
    kDescriptionMembers
};
inline constexpr NpzRequest kDescriptionRequests[kDescriptionMembers] = {
    {"fileObsName", kFirstValueRule},
    {"fileFreqMin", kFirstValueRule},
    {"fileFreqMax", kFirstValueRule},
    {"antXTVTName", kFirstValueRule},
};

// A program's own requests followed by the description's.
template <size_t N>
constexpr std::array<NpzRequest, N + kDescriptionMembers> withDescription(const NpzRequest (&own)[N]) {
    std::array<NpzRequest, N + kDescriptionMembers> all{};
    for (size_t k = 0; k < N; ++k) all[k] = own[k];
    for (size_t k = 0; k < kDescriptionMembers; ++k) all[N + k] = kDescriptionRequests[k];
    return all;
}

// The observatory and frequency range of the first archive read: its
// observatory name (obsNameSetting instead when that is not empty) and its
// frequency range, each left as it was when the archive does not hold it.
void readObservation(std::span<const NpzArray> description, const String& obsNameSetting, String& obsName,
                     double& freqMin, double& freqMax);

// The archive's signal name, "AntXTVT" when it has none.
String antennaName(std::span<const NpzArray> description);

// One count member of an archive: the number of values it must hold and the
// running sums it is added to.
struct CountMember {
    const NpzArray* member;
    int64_t length;
    Int64Array* sums;
};

// Adds one archive's velocity matrix and count members to the running sums
// of every archive read so far. The matrix must hold at least two velocity
// rows (for a velocity axis) of `columns` values, each count member exactly
// its length of whole counts. The first archive's matrix becomes the sum and
// its counts start sums of zeros; a later matrix must be as large as the sum.
// Returns an empty text when added, else the message the run stops with:
// "Missing arrays in ", "Unexpected array shapes in " or "Can not read " +
// the echoed path, or matrixName + " of " + the echoed path + " has a
// different size". A text array holds no values, so the value counts refuse
// it too, as they refuse a member whose shape was refused before decoding.
String addArchiveSums(NpzArray& matrix, int64_t columns, std::span<const CountMember> counts, bool first,
                      DoubleArray& matrixSum, uint64_t& magnitudeTotal, const String& path,
                      std::string_view matrixName);

// Divides every column of matrix (rows x counts.size(), row by row) that has
// a count by that count, prints "      maskOffBelowThis =  1.0\n", raises
// every value below 1.0 to 1.0 (NaN stays NaN) and returns the number of
// columns with a count.
int64_t averageColumnsAndFloor(DoubleArray& matrix, const Int64Array& counts, int64_t rows);

}  // namespace qv
