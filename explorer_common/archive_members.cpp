/*
 * Turns input words into archive paths, reads the archives' members on helper threads a little
 * ahead of the walk, and sums and averages what was read. The read-ahead lists its paths by the
 * same rules as the walk, and its results are handed over in that order; a request out of order
 * ends it, and reading goes on in the calling thread. Walk and helpers share one state block under
 * a mutex, which has to outlive the driver thread.
 */
#include "explorer_common/archive_members.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "explorer_common/explorer_fatal.h"
#include "runtime/fatal_exit.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qv {

// A word with the ending is taken as a file without a look at the disk; any other word must be a
// readable directory. With ending ".npz", the word "d/a.npz" gives path "d/a.npz" and shown name
// "./d/a.npz". Directory entries without the ending are visited too, with isArchive false.
void walkArchiveWords(const StringList& inputNames, std::string_view ending,
                      const std::function<void(const ArchivePlace&)>& visit) {
    // One object serves all visits, so a visitor must copy whatever it wants to keep.
    ArchivePlace place;
    place.wordCount = int64_t(inputNames.size());
    for (place.wordIndex = 0; place.wordIndex < place.wordCount; ++place.wordIndex) {
        const String& word = inputNames[size_t(place.wordIndex)];
        const bool fileWord = word.ends_with(ending);
        StringList entries;
        if (fileWord) {
            entries.push_back(word);
        } else if (!listDirectory(word, entries)) {
            explorerFatalError("Can not read directory " + echoWord(word));
        }
        const String dirText = fileWord ? String(".") : word;
        place.entryCount = int64_t(entries.size());
        for (place.entryIndex = 0; place.entryIndex < place.entryCount; ++place.entryIndex) {
            place.name = entries[size_t(place.entryIndex)];
            place.shownName = dirText + "/" + place.name;
            place.path = fileWord ? place.name : word + "/" + place.name;
            place.isArchive = place.name.ends_with(ending);
            visit(place);
        }
    }
}

// What the helper threads of a read-ahead share with the walk, under the
// mutex: a read result per path, and how far the walk has come.
struct ReadAheadShared {
    enum State : int8_t { kPending, kRead, kFailed };
    std::span<const NpzRequest> requests;
    StringList paths;
    std::mutex mutex;
    std::condition_variable changed;
    // Slot k of results and states belongs to paths[k]. Both are sized before the driver starts
    // and never resized afterwards.
    std::vector<std::vector<NpzArray>> results;
    std::vector<State> states;
    size_t taken = 0;   // paths the walk has taken; reading stays within kArchivesReadAhead of it
    bool stop = false;  // no more reading: the pieces not started return at once
    ThreadHandle driver;
};

namespace {

// Reads path k once the walk has come within kArchivesReadAhead of it.
void readAheadPiece(ReadAheadShared& shared, size_t k) {
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        // The window limits how many unread results pile up in memory. If it were 4 with 3 paths
        // taken, indexes up to 6 could be read and index 7 would wait.
        shared.changed.wait(lock, [&] { return shared.stop || k < shared.taken + kArchivesReadAhead; });
        if (shared.stop) return;
    }
    std::vector<NpzArray> members;
    // Reads without the lock, so that several archives load at once and the walk can collect
    // finished ones meanwhile.
    const bool read = readNpzArrays(shared.paths[k], shared.requests, members);
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.results[k] = std::move(members);
        shared.states[k] = read ? ReadAheadShared::kRead : ReadAheadShared::kFailed;
    }
    // The walk and the waiting pieces sleep on the same condition variable, so waking just one
    // could wake the wrong one.
    shared.changed.notify_all();
}

// The thread that shares the reading out over the helper threads, itself
// among them.
void* readAheadDriver(void* arg) {
    ReadAheadShared& shared = *static_cast<ReadAheadShared*>(arg);
    // A piece may block its thread in the window wait, so progress needs low indexes handed out
    // before high ones: if every thread waited beyond the window, the path the walk needs would
    // not be read.
    runPieces(int64_t(shared.paths.size()), helperThreadCount(),
              [&](int64_t k) { readAheadPiece(shared, size_t(k)); });
    return nullptr;
}

// Stops the reading and waits for the reads under way.
void stopReadAhead(ReadAheadShared& shared) {
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.stop = true;
    }
    shared.changed.notify_all();
    // Joins with the mutex released, since the pieces need it to see stop. Clearing valid
    // afterwards keeps a second call from joining again.
    if (shared.driver.valid) joinThread(shared.driver);
    shared.driver.valid = false;
}

// The fatal exit's cleanup: no helper is left reading when the program ends.
void stopReadAheadOnFatalExit(void* shared) { stopReadAhead(*static_cast<ReadAheadShared*>(shared)); }

}  // namespace

// The order matters: the cleanup is unregistered first so that a fatal exit can't reach a deleted
// block, and the block is deleted only after the join, because the helpers hold references to it.
void ReadAheadStop::operator()(ReadAheadShared* shared) const {
    if (shared == nullptr) return;
    unregisterFatalCleanup(stopReadAheadOnFatalExit, shared);
    stopReadAhead(*shared);
    delete shared;
}

// Only lists paths; the thread starts at the first readArchiveAhead. An unreadable directory is
// skipped here because the walk itself ends the program on it. The requests are kept as a span, so
// the caller's array must outlive the result.
ArchiveReadAhead archiveReadAhead(const StringList& inputNames, std::string_view ending,
                                  std::span<const NpzRequest> requests) {
    ArchiveReadAhead ahead;
    ahead.requests = requests;
    for (const String& word : inputNames) {
        if (word.ends_with(ending)) {
            ahead.paths.push_back(word);
            continue;
        }
        StringList entries;
        if (!listDirectory(word, entries)) continue;
        for (const String& name : entries)
            if (name.ends_with(ending)) ahead.paths.push_back(word + "/" + name);
    }
    return ahead;
}

bool readArchiveAhead(ArchiveReadAhead& ahead, const String& path, std::vector<NpzArray>& members) {
    // Setting next to the end makes each later call take this branch as well. The reset stops and
    // joins the helpers before the direct read.
    if (ahead.next >= ahead.paths.size() || ahead.paths[ahead.next] != path) {
        // The walk left the expected order: no more reading ahead.
        ahead.next = ahead.paths.size();
        ahead.shared.reset();
        return readNpzArrays(path, ahead.requests, members);
    }
    if (ahead.shared == nullptr) {
        ahead.shared.reset(new ReadAheadShared);
        ReadAheadShared& shared = *ahead.shared;
        shared.requests = ahead.requests;
        shared.paths = ahead.paths;
        shared.results.resize(ahead.paths.size());
        shared.states.assign(ahead.paths.size(), ReadAheadShared::kPending);
        shared.taken = ahead.next;
        if (startThread(shared.driver, readAheadDriver, &shared)) {
            // Registered only once the thread runs; the deleter takes the registration back.
            registerFatalCleanup(stopReadAheadOnFatalExit, &shared);
        } else {
            // No thread: every archive is read in the walk.
            ahead.next = ahead.paths.size();
            ahead.shared.reset();
            return readNpzArrays(path, ahead.requests, members);
        }
    }
    ReadAheadShared& shared = *ahead.shared;
    const size_t slot = ahead.next;
    ahead.next += 1;
    ReadAheadShared::State state;
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.states[slot] != ReadAheadShared::kPending; });
        state = shared.states[slot];
        members = std::move(shared.results[slot]);
        shared.results[slot] = {};
        // Moves the window on by one: after slot 0 is taken, a window of 4 admits indexes 1 to 4.
        shared.taken = slot + 1;
    }
    shared.changed.notify_all();
    // A failed read is tried once more here, so the caller gets the outcome of a direct read.
    if (state == ReadAheadShared::kFailed) return readNpzArrays(path, ahead.requests, members);
    return true;
}

// The description is indexed by the member constants, so it must hold the members in that order. A
// non-empty name setting wins over the stored name.
void readObservation(std::span<const NpzArray> description, const String& obsNameSetting, String& obsName,
                     double& freqMin, double& freqMax) {
    readTextMember(description[kObsNameMember], obsName);
    if (!obsNameSetting.empty()) obsName = obsNameSetting;
    readScalarMember(description[kFreqMinMember], freqMin);
    readScalarMember(description[kFreqMaxMember], freqMax);
}

String antennaName(std::span<const NpzArray> description) {
    String name;
    if (!readTextMember(description[kAntennaNameMember], name)) name = "AntXTVT";
    return name;
}

// Returns an empty string on success, otherwise the error text. Shapes and counts are checked
// before any sum changes, but addCounts can still fail after the matrix was added, so the sums are
// not usable after an error.
String addArchiveSums(NpzArray& matrix, int64_t columns, std::span<const CountMember> counts, bool first,
                      DoubleArray& matrixSum, uint64_t& magnitudeTotal, const String& path,
                      std::string_view matrixName) {
    bool missing = isMissing(matrix);
    for (const CountMember& count : counts) missing = missing || isMissing(*count.member);
    if (missing) return "Missing arrays in " + echoWord(path);
    const NpyArray& v = matrix.array;
    // With 3 columns, a 4 by 3 matrix must carry 12 values; fewer than two rows are refused.
    bool shapesFit = v.shape.size() == 2 && v.shape[1] == columns && v.shape[0] >= 2 &&
                     int64_t(v.values.size()) == v.shape[0] * columns;
    for (const CountMember& count : counts)
        shapesFit = shapesFit && int64_t(count.member->array.values.size()) == count.length;
    if (!shapesFit) return "Unexpected array shapes in " + echoWord(path);
    std::vector<Int64Array> whole(counts.size());
    for (size_t k = 0; k < counts.size(); ++k)
        if (!wholeCounts(counts[k].member->array.values, whole[k])) return "Can not read " + echoWord(path);

    if (first) {
        // The first archive's values are moved, not copied, which leaves the matrix without them.
        // The count sums start at zero so that the loop below adds the first archive like the
        // others.
        matrixSum = std::move(matrix.array.values);
        for (const CountMember& count : counts) count.sums->assign(size_t(count.length), 0);
    } else {
        if (v.values.size() != matrixSum.size())
            return String(matrixName) + " of " + echoWord(path) + " has a different size";
        for (size_t k = 0; k < v.values.size(); ++k) matrixSum[k] += v.values[k];
    }
    // The running magnitudeTotal is not reset here, even for the first archive; the caller sets
    // its start.
    for (size_t k = 0; k < counts.size(); ++k)
        if (!addCounts(*counts[k].sums, whole[k], magnitudeTotal)) return "Can not read " + echoWord(path);
    return String();
}

// The matrix is stored row by row: with 3 columns, row 2 of column 1 is at index 7. A sum of 12
// over count 4 becomes 3, while 2 over 4 gives 0.5 and is raised to 1. Returns the number of
// columns with a count.
int64_t averageColumnsAndFloor(DoubleArray& matrix, const Int64Array& counts, int64_t rows) {
    const int64_t columns = int64_t(counts.size());
    for (int64_t c = 0; c < columns; ++c) {
        const int64_t count = counts[size_t(c)];
        // Avoids a division by zero; such a column keeps its sums and still passes through the
        // floor below.
        if (count == 0) continue;
        for (int64_t r = 0; r < rows; ++r) matrix[size_t(r * columns + c)] /= double(count);
    }
    printOut("      maskOffBelowThis =  1.0\n");
    for (double& value : matrix)
        if (value < 1.0) value = 1.0;
    int64_t nonzero = 0;
    for (int64_t count : counts)
        if (count != 0) nonzero += 1;
    return nonzero;
}

}  // namespace qv
