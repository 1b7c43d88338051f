/*
 * Assembles the members of a galactic-crossing archive in file order, writes them, and forms the
 * tails of the archive names. One layout flag switches the member names and decides whether the
 * declination counts are included. Normalising is a separate step that changes the summed grid in
 * place: the divisor is taken from per-row averages in a scratch grid, but it divides the sums. It
 * has to run before galArchiveMembers, which builds the stored array from the grid as it stands at
 * that moment.
 */
#include "condenser/datafiles/gal_archive.h"

#include <cmath>
#include <limits>

#include "codec/npz_writer.h"
#include "condenser/core/fatal.h"
#include "runtime/files.h"
#include "runtime/sums.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kNormalizeMean = 1;
constexpr int64_t kNormalizeMax = 2;
constexpr size_t kDataFileEndingLength = 4;  // ".txt"

// The shape "()" marks a zero-dimensional NPY array, which NumPy reads back as a single number,
// here a little-endian 64-bit integer.
qv::NpzMember scalarI8(const char* name, int64_t value) {
    return qv::NpzMember{name, qv::npyBytes("<i8", "()", &value, int64_t(sizeof value))};
}

// A name tail of one centre: "p" + the format of c, or "n" + that of -c.
// Adding 0.0 turns -0.0 into 0.0, so it takes "p".
String signedTail(double centre, const char* positive, const char* negative) {
    const double c = centre + 0.0;
    // A NaN centre fails the comparison and therefore takes the negative format.
    return qv::fileNamePart(c >= 0.0 ? qv::formatString(positive, qv::cleanNan(c))
                                     : qv::formatString(negative, qv::cleanNan(-c)));
}

}  // namespace

std::vector<qv::NpzMember> galArchiveMembers(const GalArchiveHead& head, const SpectraMatrix& grid,
                                             const Int64Array& counts, const Int64Array& decCounts, double centre,
                                             double near, bool glonLayout) {
    std::vector<qv::NpzMember> members;
    members.push_back(qv::npzEntryStr("fileObsName", head.obsName));
    members.push_back(qv::npzEntryF8("fileFreqMin", head.fileFreqMin));
    members.push_back(qv::npzEntryF8("fileFreqMax", head.fileFreqMax));
    members.push_back(scalarI8("fileFreqBinQty", head.fileFreqBinQty));
    // Stored transposed: element [k][i] is value k of grid row i.
    const int64_t bins = grid.rowLength, columns = grid.rows;
    // With 361 grid rows, value 2 of row 5 lands at 2 * 361 + 5 = 727.
    qv::DoubleArray transposed(size_t(bins * columns));
    for (int64_t i = 0; i < columns; ++i)
        for (int64_t k = 0; k < bins; ++k) transposed[size_t(k * columns + i)] = grid.at(i, k);
    members.push_back(qv::npzEntryF8x2(glonLayout ? "velGLatP90" : "velGLonP180", transposed.data(), bins, columns));
    members.push_back(qv::npzEntryI8x1(glonLayout ? "velGLatP90Count" : "velGLonP180Count", counts.data(),
                                       int64_t(counts.size())));
    if (!glonLayout) {
        // The block always has the full 181 * 361 = 65341 entries, whatever the length of
        // decCounts: a shorter input leaves zeros at the end and a longer one is cut, so the data
        // agree with the shape written below.
        Int64Array dec(size_t(kDecRows * kGLonColumns), 0);
        for (size_t i = 0; i < dec.size() && i < decCounts.size(); ++i) dec[i] = decCounts[i];
        const String shape = qv::formatString("(%lld, %lld)", (long long)kDecRows, (long long)kGLonColumns);
        members.push_back(qv::NpzMember{"galDecP90GLonP180Count",
                                        qv::npyBytes("<i8", shape.c_str(), dec.data(), int64_t(dec.size() * 8))});
    }
    members.push_back(qv::npzEntryStr("antXTVTName", head.antXTVTName));
    members.push_back(
        qv::npzEntryF8(glonLayout ? "qvMerkGalCrossingGLonCenter" : "qvMerkGalCrossingGLatCenter", centre));
    members.push_back(qv::npzEntryF8(glonLayout ? "qvMerkGalCrossingGLonNear" : "qvMerkGalCrossingGLatNear", near));
    return members;
}

void writeFileNpz(const String& fileName, const std::vector<qv::NpzMember>& members) {
    if (!qv::writeNpzArchive(fileName, members)) fatalError("Can not write " + qv::echoWord(fileName));
    qv::printOut("   wrote %s\n", qv::echoWord(fileName).c_str());
}

double galNormalizeDivisor(int64_t mode, const SpectraMatrix& grid, const Int64Array& counts, int64_t first,
                           int64_t end) {
    if (mode != kNormalizeMean && mode != kNormalizeMax) return std::numeric_limits<double>::quiet_NaN();
    // The average spectrum of each row of the range with 2 or more spectra;
    // every other row counts as zeros.
    SpectraMatrix work = qv::newSpectraMatrix(grid.rowLength, grid.rows, 0.0);
    // The range is clamped to the rows that exist in both the grid and the counts, so first may be
    // negative and end may lie past the last row.
    for (int64_t r = std::max<int64_t>(first, 0); r < end && r < grid.rows && r < int64_t(counts.size()); ++r) {
        if (counts[size_t(r)] < 2) continue;
        const double count = double(counts[size_t(r)]);
        for (int64_t k = 0; k < grid.rowLength; ++k) work.at(r, k) = grid.at(r, k) / count;
    }
    const int64_t n = int64_t(work.values.size());
    // The zero rows count in the denominator too: four one-bin rows, of which two have averages 6
    // and 2 and two are left out, give 8 / 4 = 2.
    if (mode == kNormalizeMean) return n == 0 ? 0.0 : qv::pairwiseSum(work.values.data(), n) / double(n);
    // An empty grid returns this negative infinity, which galNormalize then refuses as not finite.
    double largest = -std::numeric_limits<double>::infinity();
    for (double v : work.values) {
        // A NaN would lose every "greater than" test and go unnoticed, so it is returned at once.
        if (std::isnan(v)) return v;
        if (v > largest) largest = v;
    }
    return largest;
}

bool galNormalize(int64_t mode, SpectraMatrix& grid, const Int64Array& counts, int64_t first, int64_t end,
                  const String& archiveName) {
    if (mode != kNormalizeMean && mode != kNormalizeMax) return true;
    const double divisor = galNormalizeDivisor(mode, grid, counts, first, end);
    if (divisor == 0.0 || !std::isfinite(divisor)) {
        qv::printOut(" ========== Warning: qvMerkGalNormalize divisor = %s, %s is not normalized\n",
                     qv::formatFloatRepr(divisor).c_str(), qv::echoWord(archiveName).c_str());
        return false;
    }
    // The counts are not changed, so a row's sum over its count is still its average, now in units
    // of the divisor: sum 40, count 4 and divisor 5 give 8 and an average of 2.
    for (double& v : grid.values) v /= divisor;
    return true;
}

String dataFileStem(std::string_view dataFileName) {
    const String base = qv::baseName(dataFileName);
    // The four bytes are cut without looking at them; "run1.txt" gives "run1", and a name of
    // exactly four bytes gives an empty stem.
    return base.size() > kDataFileEndingLength ? base.substr(0, base.size() - kDataFileEndingLength) : String();
}

String rGalNameTail(double ra, double dec, double raNear, double decNear) {
    // The width 2 never pads, since one decimal already takes three characters: 5.5, 41, 1 and 2
    // give "_5.5_41.0_1.0_2.0RGal.npz".
    return qv::fileNamePart(qv::formatString("_%02.1f_%02.1f_%02.1f_%02.1f", qv::cleanNan(ra), qv::cleanNan(dec),
                                             qv::cleanNan(raNear), qv::cleanNan(decNear))) +
           "RGal.npz";
}

// The width 4 pads to two whole digits: 5.0 gives "p05.0Gal.npz" and -12.5 gives "n12.5Gal.npz".
String galNameTail(double centre) { return signedTail(centre, "p%04.1f", "n%04.1f") + "Gal.npz"; }

// Longitudes need three whole digits, so 7.5 gives "p007.5GLon.npz" and -120.0 gives
// "n120.0GLon.npz".
String gLonNameTail(double centre) { return signedTail(centre, "p%05.1f", "n%05.1f") + "GLon.npz"; }

}  // namespace qvmerk
