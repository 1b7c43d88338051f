/*
 * Sorts the final spectra by sky position into summed grids and writes each grid that received a
 * spectrum as an npz archive. The stage at the end runs three writers; each asks a sum function
 * for a CrossingSums, writes nothing when countSum is 0, and otherwise passes the grid through
 * galNormalize to writeArchive. The sum functions share emptySums, usableRows and addToColumn,
 * which keeps grid, counts and countSum in step. The latitude writer also leaves its result in
 * lastGalCrossing, so it needs a state it can change.
 */
#include "condenser/pipeline/gal_crossings.h"

#include <algorithm>
#include <cmath>

#include "condenser/datafiles/gal_archive.h"
#include "condenser/input/sample_table.h"
#include "condenser/core/fatal.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kGLonOffset = 180;  // column of longitude 0
constexpr int64_t kGLatOffset = 90;   // column of latitude 0
constexpr double kDecOffset = 90.0;   // declination row 0 is -90 degrees
// The rows that -qvMerkGalNormalize looks at: longitudes 0..180 of a Gal
// grid, latitudes -90..89 of a GLon grid.
constexpr int64_t kGalNormalizeFirst = 180, kGalNormalizeEnd = 361;
constexpr int64_t kGLonNormalizeFirst = 0, kGLonNormalizeEnd = 180;
// The centre and half-width stored in an RA/Dec box archive.
constexpr double kBoxCentre = 999.0;
constexpr double kBoxNear = 0.0;
constexpr size_t kBoxValues = 4;

// The grid has one row per sky column, because newSpectraMatrix takes the row length first and the
// row count second. decCounts is a flat array indexed by declination row times kGLonColumns plus
// column. A negative binQty gives rows of length 0.
CrossingSums emptySums(int64_t binQty, int64_t columns, bool withDeclinations) {
    CrossingSums sums;
    sums.grid = qv::newSpectraMatrix(std::max<int64_t>(binQty, 0), columns, 0.0);
    sums.counts.assign(size_t(columns), 0);
    if (withDeclinations) sums.decCounts.assign(size_t(kDecRows * kGLonColumns), 0);
    return sums;
}

// The sum loops index spectra and table with the same r, so the count is cut to the shortest of
// the three: 500 samples, 480 spectra and 490 table rows give 480. A negative sample count becomes
// 0.
int64_t usableRows(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples) {
    return std::max<int64_t>(std::min({samples, spectra.rows, table.rows}), 0);
}

// The caller must have range-checked column, since it indexes grid and counts directly. Both
// counters have to move with the sum: averageRows divides by counts, and the writers use countSum
// to recognise an empty grid.
void addToColumn(CrossingSums& sums, int64_t column, const SpectraMatrix& spectra, int64_t r) {
    addReversedSpectrum({sums.grid.row(column), size_t(sums.grid.rowLength)},
                        {spectra.row(r), size_t(spectra.rowLength)});
    sums.counts[size_t(column)] += 1;
    sums.countSum += 1;
}

// An archive never replaces a data file that was read (another name or a link
// for the same file is caught too).
void writeArchive(const CondenserState& state, const String& name, const std::vector<qv::NpzMember>& members) {
    if (qv::outputIsAnInput(name, state.dataFilesRead))
        fatalError("Can not write " + qv::echoWord(name) + " over an input file");
    writeFileNpz(name, members);
}

// The second signal name is read only when it exists; otherwise the stored name is just TVT. The
// frequency range is the one in the state at the time of the call, so an earlier bin clip is
// already in it.
GalArchiveHead archiveHead(const CondenserState& state) {
    GalArchiveHead head;
    head.obsName = state.observatory.name;
    head.fileFreqMin = state.fileFreqMin;
    head.fileFreqMax = state.fileFreqMax;
    head.fileFreqBinQty = state.fileFreqBinQty;
    head.antXTVTName = (state.signalNames.size() > 1 ? state.signalNames[1] : String()) + "TVT";
    return head;
}

// The archive gets kBoxCentre and kBoxNear where the latitude writer passes its centre and near;
// the four box values go into the name tail instead. Fewer than four values turn this archive off.
void writeRaDecBoxArchive(const Settings& settings, const CondenserState& state) {
    const DoubleArray& box = settings.qvMerkGalRaDecNearNearL;
    if (box.size() < kBoxValues) return;
    qv::printOut("\n   writeFileGalRaDecNear ===============\n");
    CrossingSums sums = sumRaDecBox(state.antXTVT, state.qvMerkOut, state.antLen, state.fileFreqBinQty, box);
    qv::printOut(" velGLonP180CountSum = %lld\n", (long long)sums.countSum);
    if (sums.countSum == 0) return;
    const String name = dataFileStem(state.dataFileName) + rGalNameTail(box[0], box[1], box[2], box[3]);
    galNormalize(settings.qvMerkGalNormalize, sums.grid, sums.counts, kGalNormalizeFirst, kGalNormalizeEnd, name);
    writeArchive(state, name,
                 galArchiveMembers(archiveHead(state), sums.grid, sums.counts, sums.decCounts, kBoxCentre, kBoxNear,
                                   false));
}

// A near of 0 turns off every centre and also the update of lastGalCrossing, which then keeps its
// earlier content.
void writeLatitudeArchives(const Settings& settings, CondenserState& state) {
    const double near = settings.qvMerkGalCrossingGLatNear;
    if (near == 0.0) return;
    qv::printOut("\n   writeFileGal ===============\n");
    for (double centre : settings.qvMerkGalCrossingGLatCenterL) {
        CrossingSums sums =
            sumLatitudeCrossing(state.antXTVT, state.qvMerkOut, state.antLen, state.fileFreqBinQty, centre, near);
        qv::printOut(" qvMerkGalCrossingGLatCenter = %04.1f\n", qv::cleanNan(centre));
        qv::printOut(" velGLonP180CountSum = %lld\n", (long long)sums.countSum);
        if (sums.countSum != 0) {
            const String name = dataFileStem(state.dataFileName) + galNameTail(centre);
            galNormalize(settings.qvMerkGalNormalize, sums.grid, sums.counts, kGalNormalizeFirst,
                         kGalNormalizeEnd, name);
            writeArchive(state, name,
                         galArchiveMembers(archiveHead(state), sums.grid, sums.counts, sums.decCounts, centre, near,
                                           false));
            // Must follow writeArchive: the file is built from the grid before this division,
            // while the state keeps the averages per longitude.
            averageRows(sums.grid, sums.counts);
        }
        // Replaced for each centre, so with centres 0, 5 and 10 the state ends with the crossing
        // at 10. This also happens when no sample was near the centre: the grid is then all zeros
        // and the count sum 0.
        GalCrossingVelocities& last = state.lastGalCrossing;
        last.velGLonP180 = std::move(sums.grid);
        last.velGLonP180Count = std::move(sums.counts);
        last.velGLonP180CountSum = sums.countSum;
        last.galDecP90GLonP180Count = std::move(sums.decCounts);
    }
}

// Keeps nothing in the state, so an empty crossing can go straight on to the next centre. This
// layout has no declination counts, hence the empty array passed to galArchiveMembers.
void writeLongitudeArchives(const Settings& settings, const CondenserState& state) {
    const double near = settings.qvMerkGalCrossingGLonNear;
    if (settings.qvMerkGalCrossingGLonCenterL.empty() || near == 0.0) return;
    qv::printOut("\n   writeFileGLon ===============\n");
    for (double centre : settings.qvMerkGalCrossingGLonCenterL) {
        CrossingSums sums =
            sumLongitudeCrossing(state.antXTVT, state.qvMerkOut, state.antLen, state.fileFreqBinQty, centre, near);
        qv::printOut(" qvMerkGalCrossingGLonCenter = %s\n", qv::formatFloatRepr(centre).c_str());
        qv::printOut(" velGLatP90CountSum = %lld\n", (long long)sums.countSum);
        if (sums.countSum == 0) continue;
        const String name = dataFileStem(state.dataFileName) + gLonNameTail(centre);
        galNormalize(settings.qvMerkGalNormalize, sums.grid, sums.counts, kGLonNormalizeFirst, kGLonNormalizeEnd,
                     name);
        writeArchive(state, name,
                     galArchiveMembers(archiveHead(state), sums.grid, sums.counts, Int64Array(), centre, near, true));
    }
}

}  // namespace

// With four spectrum bins and a row of three, row[0] gets bin 3, row[1] bin 2 and row[2] bin 1,
// and bin 0 is dropped. In a row longer than the spectrum the surplus entries stay unchanged.
void addReversedSpectrum(std::span<double> row, std::span<const double> spectrum) {
    const size_t n = std::min(row.size(), spectrum.size());
    const size_t bins = spectrum.size();
    for (size_t k = 0; k < n; ++k) row[k] += spectrum[bins - 1 - k];
}

CrossingSums sumRaDecBox(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                         int64_t binQty, std::span<const double> box) {
    // Allocated before the box is checked, so a short box returns a full-sized grid of zeros
    // rather than an empty one.
    CrossingSums sums = emptySums(binQty, kGLonColumns, true);
    if (box.size() < kBoxValues) return sums;
    const double ra = box[0], dec = box[1], raNear = box[2], decNear = box[3];
    const int64_t rows = usableRows(spectra, table, samples);
    for (int64_t r = 0; r < rows; ++r) {
        const double raH = table.at(r, kColRaH), decDeg = table.at(r, kColDecDeg);
        // NaN coordinates fail every comparison and stay outside.
        if (ra - raNear <= raH && raH <= ra + raNear && dec - decNear <= decDeg && decDeg <= dec + decNear)
            addToColumn(sums, 0, spectra, r);
    }
    return sums;
}

CrossingSums sumLatitudeCrossing(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                 int64_t binQty, double centre, double near) {
    CrossingSums sums = emptySums(binQty, kGLonColumns, true);
    const int64_t rows = usableRows(spectra, table, samples);
    for (int64_t r = 0; r < rows; ++r) {
        // The negated <= skips a NaN latitude; a plain > near test would let it through.
        if (!(std::fabs(table.at(r, kColGLatDeg) - centre) <= near)) continue;
        // Truncation goes toward zero: -12.7 gives -12 and column 168, 12.7 gives 12 and column
        // 192. Column 180 therefore takes everything between -1 and 1, twice the width of its
        // neighbours.
        const int64_t g = qv::truncToInt64(table.at(r, kColGLonDeg));
        if (g < -kGLonOffset || g > kGLonOffset) continue;  // also the sentinel of a NaN
        const int64_t column = g + kGLonOffset;
        addToColumn(sums, column, spectra, r);
        // Adding the offset before truncating rounds negative declinations down: -0.5 becomes 89.5
        // and row 89, while 0.5 becomes row 90. A declination outside the rows is missing from
        // decCounts only, as its spectrum has already been added.
        const int64_t d = qv::truncToInt64(table.at(r, kColDecDeg) + kDecOffset);
        if (d >= 0 && d < kDecRows) sums.decCounts[size_t(d * kGLonColumns + column)] += 1;
    }
    return sums;
}

CrossingSums sumLongitudeCrossing(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                  int64_t binQty, double centre, double near) {
    CrossingSums sums = emptySums(binQty, kGLatColumns, false);
    const int64_t rows = usableRows(spectra, table, samples);
    for (int64_t r = 0; r < rows; ++r) {
        // Plain subtraction: centre 179 with near 2 accepts 177 to 181, so a sample at -179.5 is
        // left out.
        if (!(std::fabs(table.at(r, kColGLonDeg) - centre) <= near)) continue;
        // Latitude -3.9 becomes -3 and column 87.
        const int64_t b = qv::truncToInt64(table.at(r, kColGLatDeg));
        if (b < -kGLatOffset || b > kGLatOffset) continue;
        addToColumn(sums, b + kGLatOffset, spectra, r);
    }
    return sums;
}

// Rows without spectra are skipped, which keeps their zeros instead of turning them into NaN
// through 0 / 0. The counts stay as they are, so a second call would divide again.
void averageRows(SpectraMatrix& grid, const Int64Array& counts) {
    for (int64_t r = 0; r < grid.rows && r < int64_t(counts.size()); ++r) {
        if (counts[size_t(r)] == 0) continue;
        const double count = double(counts[size_t(r)]);
        for (int64_t k = 0; k < grid.rowLength; ++k) grid.at(r, k) /= count;
    }
}

void galCrossingArchivesStage(const Settings& settings, CondenserState& state) {
    writeRaDecBoxArchive(settings, state);
    writeLatitudeArchives(settings, state);
    writeLongitudeArchives(settings, state);
    // Released only here because all three writers read antXTVT.
    state.antXTVT = SpectraMatrix();
    state.antXTV = SpectraMatrix();
}

}  // namespace qvmerk
