// The .qvb writer.
#include "condenser/datafiles/qvb_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/core/texts.h"
#include "condenser/core/fatal.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

namespace {

using qv::cleanNan;
using qv::formatFloatRepr;

constexpr char kMenuFixedText[] =
    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop    "
    "AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    ";

constexpr char kColumnNumberLine[] =
    "#        0           1    2       3        4        5     6      7           8             9               10"
    "      11        12      13        14       15         16        17          18           19\n";

// The Count column as the 32-bit integer it is printed as: truncated toward
// zero through truncToInt64, then kept inside the int32 range.
int32_t countColumnValue(double value) {
    const int64_t count = qv::truncToInt64(value);
    if (count < INT32_MIN) return INT32_MIN;
    if (count > INT32_MAX) return INT32_MAX;
    return int32_t(count);
}

// The capitalised name of the chosen signal, or empty before the selection.
qv::String chosenSignalName(const CondenserState& state) {
    return state.signalNames.size() > 1 ? state.signalNames[1] : qv::String();
}

}  // namespace

qv::String qvbHeaderText(const CondenserState& state) {
    qv::String text = "\n# from ";
    text += kProgramRevision;
    text += "\n";
    text += "# " + state.commandString + "\n\n";
    const Observatory& obs = state.observatory;
    text += "lat " + formatFloatRepr(obs.lat) + " long " + formatFloatRepr(obs.lon) + " amsl " +
            formatFloatRepr(obs.amsl) + " name " + obs.name + "\n";
    text += "freqMin " + formatFloatRepr(state.freqMin) + " freqMax " + formatFloatRepr(state.freqMax) +
            qv::formatString(" freqBinQty %lld\n", (long long)state.freqBinQty);
    const qv::String signal = chosenSignalName(state);
    text += kMenuFixedText;
    text += signal + "TVTAvg  " + signal + "TVTMax\n";
    text += kColumnNumberLine;
    return text;
}

qv::String qvbRowText(const double* row) {
    double v[kQvMerkOutColumns];
    for (int64_t c = 0; c < kQvMerkOutColumns; ++c) v[c] = cleanNan(row[c]);  // a NaN of either sign prints "nan"
    return qv::formatString(
        "%0.5f %0.3f %0.3f %0.3f %0.3f %0.3e %d %0.1f %0.1f %0.5e %0.5e %0.5e %0.5e %0.5e %0.5e %0.5e %0.5e %0.5e "
        "%0.5e %0.5e\n",
        v[0], v[1], v[2], v[3], v[4], v[5], countColumnValue(row[kColCount]), v[7], v[8], v[9], v[10], v[11], v[12],
        v[13], v[14], v[15], v[16], v[17], v[18], v[19]);
}

void writeFileQvb(const CondenserState& state) {
    qv::printOut("\n   writeFileQvb ===============\n");
    qv::OutputFile out;
    if (!qv::openOutputFile(out, state.qvbFileName)) fatalError("Can not open " + qv::echoWord(state.qvbFileName));
    qv::writeOutput(out, qvbHeaderText(state));
    // After the reference split the table holds exactly antLen rows; its own
    // row count bounds the loop in every case.
    const SpectraMatrix& table = state.qvMerkOut;
    if (table.rowLength == kQvMerkOutColumns) {
        // The rows are formatted piece by piece on helper threads, a batch of
        // pieces at a time (a few MB of text), and written in row order.
        constexpr int64_t kPieceRows = 2048, kBatchPieces = 32;
        const int32_t threads = qv::helperThreadCount();
        std::vector<qv::String> texts(static_cast<size_t>(kBatchPieces));
        for (int64_t first = 0; first < table.rows; first += kPieceRows * kBatchPieces) {
            const int64_t pieces = std::min(kBatchPieces, (table.rows - first + kPieceRows - 1) / kPieceRows);
            qv::runPieces(pieces, threads, [&](int64_t piece) {
                qv::String& text = texts[size_t(piece)];
                text.clear();
                const int64_t begin = first + piece * kPieceRows;
                for (int64_t r = begin; r < std::min(table.rows, begin + kPieceRows); ++r)
                    text += qvbRowText(table.row(r));
            });
            for (int64_t piece = 0; piece < pieces; ++piece) qv::writeOutput(out, texts[size_t(piece)]);
        }
    }
    qv::writeOutput(out, "\n", 1);
    // A failed write removes the unfinished file and leaves an earlier one whole.
    if (!qv::finishOutputFile(out)) fatalError("Can not write " + qv::echoWord(state.qvbFileName));
}

}  // namespace qvmerk
