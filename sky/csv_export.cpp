#include "sky/csv_export.h"

#include <cmath>
#include <limits>

#include "explorer_common/array_text.h"
#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_output.h"
#include "runtime/text.h"

namespace qvtalv {

namespace {

constexpr int64_t kColumns = 721;
constexpr int64_t kRows = 361;
constexpr double kPi = 3.141592653589793;
// Collected text is handed to the file in pieces of about this size.
constexpr size_t kChunkBytes = 1048576;

void flushChunk(qv::OutputFile& out, String& text, bool force) {
    if (!force && text.size() < kChunkBytes) return;
    qv::writeOutput(out, text);
    text.clear();
}

void appendCsvLine(String& text, double x, double y, double value) {
    text += formatCsvNumber(x);
    text += ',';
    text += formatCsvNumber(y);
    text += ',';
    text += formatCsvNumber(value);
    text += '\n';
}

}  // namespace

String withoutLast(const String& text, size_t count) {
    return text.size() >= count ? text.substr(0, text.size() - count) : String();
}

String formatCsvNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return qv::formatString("%.18e", value);
}

String formatBallLine(double x, double y, double z, double value) {
    const double values[4] = {x, y, z, value};
    return qv::alignedNumberRow(values, 4, " ");
}

void writeCsvGrid(const ExportTarget& target, const DoubleArray& zi) {
    qv::OutputFile out;
    qv::openExplorerOutput(out, target.name, target.inputFiles,
                           "Can not open " + qv::echoWord(target.name) + " file to write CSV out", target.writers);
    String text;
    for (int64_t i = 0; i < kColumns; ++i) {
        for (int64_t j = 0; j < kRows; ++j)
            appendCsvLine(text, double(i) * 0.5 - 180.0, double(j) * 0.5 - 90.0, zi[size_t(j * kColumns + i)]);
        flushChunk(out, text, false);
    }
    flushChunk(out, text, true);
    qv::finishExplorerOutput(out, target.writers);
    qv::printText("   wrote " + target.name + "\n");
}

void writeMollweideCsv(const ExportTarget& target, const DoubleArray& xMesh, const DoubleArray& yMesh,
                       const DoubleArray& zi) {
    qv::OutputFile out;
    qv::openExplorerOutput(out, target.name, target.inputFiles, "Can not open " + qv::echoWord(target.name),
                           target.writers);
    const size_t n = xMesh.size();
    String text;
    for (size_t k = 0; k < n; ++k) {
        appendCsvLine(text, -(xMesh[n - 1 - k] * 0.5 - 180.0), yMesh[k] * 0.5 - 90.0, zi[k]);
        flushChunk(out, text, false);
    }
    flushChunk(out, text, true);
    qv::finishExplorerOutput(out, target.writers);
}

void writeBallCsv(const ExportTarget& target, const DoubleArray& zi, double gain) {
    qv::printText("\n   writing " + target.name + "\n");
    DoubleArray numbers;
    numbers.reserve(zi.size());
    for (double v : zi)
        if (!std::isnan(v)) numbers.push_back(v);
    const double mean = numbers.empty() ? std::numeric_limits<double>::quiet_NaN()
                                        : qv::pairwiseSumContiguous(numbers.data(), int64_t(numbers.size())) /
                                              double(numbers.size());
    numbers = DoubleArray();
    qv::OutputFile out;
    qv::openExplorerOutput(out, target.name, target.inputFiles,
                           "Can not open \n " + qv::echoWord(target.name) + "\n file to write CSV out",
                           target.writers);
    String text;
    for (int64_t j = 0; j < kRows; ++j) {
        const double lat = (double(j) * 0.5 + (-90.0)) * kPi / 180.0;
        for (int64_t i = 0; i < kColumns; ++i) {
            // Longitude runs the other way from the column index: column 0 at +180 degrees.
            const double lon = (double(i) * 0.5 + (-180.0)) * (-kPi) / 180.0;
            const double v = zi[size_t(j * kColumns + i)];
            const double r = (v - mean) * gain + 1.0;
            text += formatBallLine(std::cos(lat) * (r * std::cos(lon)), std::cos(lat) * (r * std::sin(lon)),
                                   std::sin(lat) * r, v);
            text += '\n';
        }
        text += '\n';
        flushChunk(out, text, false);
    }
    flushChunk(out, text, true);
    qv::finishExplorerOutput(out, target.writers);
}

}  // namespace qvtalv
