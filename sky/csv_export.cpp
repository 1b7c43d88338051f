#include "sky/csv_export.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "explorer_common/array_text.h"
#include "explorer_common/csv_numbers.h"
#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_output.h"
#include "runtime/fatal_exit.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "runtime/work_pieces.h"

namespace qvtalv {

namespace {

constexpr int64_t kColumns = 721;
constexpr int64_t kRows = 361;
// Lines formatted as one piece of work (a piece is about half a megabyte of
// text or less).
constexpr int64_t kGridColumnsPerPiece = 16;
constexpr int64_t kBallRowsPerPiece = 4;
constexpr int64_t kMollweideLinesPerPiece = 8192;
// Formatted pieces held at once, for each helper thread.
constexpr int64_t kPiecesHeldPerThread = 2;
// Usual text of one row of each export (a piece's text is made that large at
// once instead of doubling as it fills): a grid CSV column of 361 lines, a
// Mollweide line, a ball block of 721 lines; the lines of three numbers take
// about 75 bytes, a ball line about 50.
constexpr size_t kGridColumnBytes = 361 * 75;
constexpr size_t kMollweideLineBytes = 75;
constexpr size_t kBallRowBytes = 721 * 50;

// Writes rows 0 .. rows-1, each appended to a text by formatRow (rowBytes is
// the usual size of a row's text): pieces of
// rowsPerPiece rows are formatted on helper threads, started once for the
// whole export, and each piece is written, in row order, as soon as it and
// every piece before it are done, by the thread that completes that run. A
// piece waits to start while the piece kPiecesHeldPerThread rounds before it
// is not yet written, so only that many texts are held.
void writeRows(qv::OutputFile& out, int64_t rows, int64_t rowsPerPiece, size_t rowBytes,
               const std::function<void(int64_t row, String& text)>& formatRow) {
    const int32_t threads = qv::helperThreadCount();
    const int64_t pieces = (rows + rowsPerPiece - 1) / rowsPerPiece;
    if (pieces <= 0) return;
    const int64_t held = std::min<int64_t>(pieces, int64_t(threads) * kPiecesHeldPerThread);
    std::vector<String> texts(static_cast<size_t>(held));
    std::vector<uint8_t> ready(static_cast<size_t>(held), 0);  // the slot holds a piece not yet written
    std::mutex lock;
    std::condition_variable written;
    int64_t nextToWrite = 0;  // pieces before it are in the file
    bool writing = false;     // a thread is writing pieces (outside the lock)
    qv::runPieces(pieces, threads, [&](int64_t k) {
        const size_t slot = size_t(k % held);
        {
            // Pieces are taken in order, so the piece whose slot this is
            // was taken before and never waits itself: no deadlock.
            std::unique_lock<std::mutex> hold(lock);
            written.wait(hold, [&] { return k < nextToWrite + held; });
        }
        String& text = texts[slot];
        text.clear();
        text.reserve(size_t(rowsPerPiece) * rowBytes);
        const int64_t end = std::min(rows, (k + 1) * rowsPerPiece);
        for (int64_t row = k * rowsPerPiece; row < end; ++row) formatRow(row, text);

        std::unique_lock<std::mutex> hold(lock);
        ready[slot] = 1;
        if (writing) return;  // the writing thread finds this piece when it comes to it
        writing = true;
        while (nextToWrite < pieces && ready[size_t(nextToWrite % held)] != 0) {
            const size_t s = size_t(nextToWrite % held);
            hold.unlock();
            qv::writeOutput(out, texts[s]);
            hold.lock();
            ready[s] = 0;
            ++nextToWrite;
            written.notify_all();
        }
        writing = false;
    });
}

void appendCsvLine(String& text, double x, double y, double value) {
    const double fields[] = {x, y, value};
    qv::appendCsvRow(text, fields);
}

}  // namespace

String withoutLast(const String& text, size_t count) {
    return text.size() >= count ? text.substr(0, text.size() - count) : String();
}

String formatBallLine(double x, double y, double z, double value) {
    const double values[4] = {x, y, z, value};
    return qv::alignedNumberRow(values, 4, " ");
}

void writeCsvGrid(const ExportTarget& target, const DoubleArray& zi) {
    qv::OutputFile out;
    qv::openExplorerOutput(out, target.name, target.inputFiles,
                           "Can not open " + qv::echoWord(target.name) + " file to write CSV out");
    writeRows(out, kColumns, kGridColumnsPerPiece, kGridColumnBytes, [&zi](int64_t i, String& text) {
        for (int64_t j = 0; j < kRows; ++j)
            appendCsvLine(text, double(i) * 0.5 - 180.0, double(j) * 0.5 - 90.0, zi[size_t(j * kColumns + i)]);
    });
    qv::finishExplorerOutput(out);
    qv::printText("   wrote " + target.name + "\n");
}

namespace {

void* exportThread(void* arg) {
    PendingExport& task = *static_cast<PendingExport*>(arg);
    task.writeRowsOf(task);
    return nullptr;
}

void joinExport(PendingExport& task) {
    if (!task.running) return;
    qv::joinThread(task.thread);
    task.running = false;
}

// A fatal exit on the main thread while an export is written waits for its
// thread and closes the file, so that an export started before the failure
// is complete on disk, as when it was written at once (a failed write still
// leaves no file).
void joinExportOnFatalExit(void* arg) {
    PendingExport& task = *static_cast<PendingExport*>(arg);
    joinExport(task);
    qv::finishOutputFile(task.out);
}

// Starts the thread of an opened export, or writes its rows here when no
// thread can start.
void startExport(PendingExports& exports, std::unique_ptr<PendingExport> owned) {
    PendingExport& task = *owned;
    exports.tasks.push_back(std::move(owned));
    task.running = qv::startThread(task.thread, exportThread, &task);
    if (task.running)
        qv::registerFatalCleanup(joinExportOnFatalExit, &task);
    else
        task.writeRowsOf(task);
}

void writeMollweideRows(PendingExport& task) {
    const DoubleArray& xMesh = task.xMesh;
    const DoubleArray& yMesh = task.yMesh;
    const DoubleArray& zi = task.values;
    const size_t n = xMesh.size();
    writeRows(task.out, int64_t(n), kMollweideLinesPerPiece, kMollweideLineBytes, [&](int64_t row, String& text) {
        const size_t k = size_t(row);
        appendCsvLine(text, -(xMesh[n - 1 - k] * 0.5 - 180.0), yMesh[k] * 0.5 - 90.0, zi[k]);
    });
}

void writeBallRows(PendingExport& task) {
    const DoubleArray& zi = task.values;
    const double mean = task.mean, gain = task.gain;
    writeRows(task.out, kRows, kBallRowsPerPiece, kBallRowBytes, [&zi, mean, gain](int64_t j, String& text) {
        const double lat = (double(j) * 0.5 + (-90.0)) * qv::kPi / 180.0;
        for (int64_t i = 0; i < kColumns; ++i) {
            // Longitude runs the other way from the column index: column 0 at +180 degrees.
            const double lon = (double(i) * 0.5 + (-180.0)) * (-qv::kPi) / 180.0;
            const double v = zi[size_t(j * kColumns + i)];
            const double r = (v - mean) * gain + 1.0;
            text += formatBallLine(std::cos(lat) * (r * std::cos(lon)), std::cos(lat) * (r * std::sin(lon)),
                                   std::sin(lat) * r, v);
            text += '\n';
        }
        text += '\n';
    });
}

}  // namespace

namespace {

// Joins every task still running; their files are abandoned as the tasks go.
void dropExports(PendingExports& exports) {
    for (const std::unique_ptr<PendingExport>& task : exports.tasks) {
        qv::unregisterFatalCleanup(joinExportOnFatalExit, task.get());
        joinExport(*task);
    }
    exports.tasks.clear();
}

}  // namespace

PendingExports& PendingExports::operator=(PendingExports&& other) noexcept {
    if (this == &other) return *this;
    dropExports(*this);
    tasks = std::move(other.tasks);
    other.tasks.clear();
    return *this;
}

PendingExports::~PendingExports() { dropExports(*this); }

void startMollweideCsv(PendingExports& exports, const ExportTarget& target, const DoubleArray& xMesh,
                       const DoubleArray& yMesh, const DoubleArray& zi) {
    auto task = std::make_unique<PendingExport>();
    qv::openExplorerOutput(task->out, target.name, target.inputFiles, "Can not open " + qv::echoWord(target.name));
    task->xMesh = xMesh;
    task->yMesh = yMesh;
    task->values = zi;
    task->writeRowsOf = writeMollweideRows;
    startExport(exports, std::move(task));
}

void startBallCsv(PendingExports& exports, const ExportTarget& target, const DoubleArray& zi, double gain) {
    qv::printText("\n   writing " + target.name + "\n");
    DoubleArray numbers;
    numbers.reserve(zi.size());
    for (double v : zi)
        if (!std::isnan(v)) numbers.push_back(v);
    auto task = std::make_unique<PendingExport>();
    task->mean = numbers.empty() ? std::numeric_limits<double>::quiet_NaN()
                                 : qv::pairwiseSumContiguous(numbers.data(), int64_t(numbers.size())) /
                                       double(numbers.size());
    numbers = DoubleArray();
    task->gain = gain;
    qv::openExplorerOutput(task->out, target.name, target.inputFiles,
                           "Can not open \n " + qv::echoWord(target.name) + "\n file to write CSV out");
    task->values = zi;
    task->writeRowsOf = writeBallRows;
    startExport(exports, std::move(task));
}

void finishExports(PendingExports& exports) {
    for (const std::unique_ptr<PendingExport>& task : exports.tasks) {
        qv::unregisterFatalCleanup(joinExportOnFatalExit, task.get());
        joinExport(*task);
        qv::finishExplorerOutput(task->out);
    }
    exports.tasks.clear();
}

void writeMollweideCsv(const ExportTarget& target, const DoubleArray& xMesh, const DoubleArray& yMesh,
                       const DoubleArray& zi) {
    PendingExports exports;
    startMollweideCsv(exports, target, xMesh, yMesh, zi);
    finishExports(exports);
}

void writeBallCsv(const ExportTarget& target, const DoubleArray& zi, double gain) {
    PendingExports exports;
    startBallCsv(exports, target, zi, gain);
    finishExports(exports);
}

}  // namespace qvtalv
