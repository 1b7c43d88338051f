// The galactic-crossing archives: NPZ files (ZIP of NPY arrays) of velocity
// grids summed from the final AntXTVT spectra, for the galaxy explorer
// (*Gal.npz, *RGal.npz) and the galactic longitude explorer (*GLon.npz).
// This file holds the archive contents, the optional normalisation, the
// names and the writer; the driver stages that fill the grids are in
// pipeline/gal_crossings.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "codec/npy.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::Int64Array;
using qv::SpectraMatrix;
using qv::String;

// Columns of the two layouts: truncated longitude + 180 (-180..180) and
// truncated latitude + 90 (-90..90); declination rows of the Gal layout.
inline constexpr int64_t kGLonColumns = 361;
inline constexpr int64_t kGLatColumns = 181;
inline constexpr int64_t kDecRows = 181;

// The scalars every archive starts with, and the signal name it ends with.
struct GalArchiveHead {
    String obsName;          // observatory name in force
    double fileFreqMin = 0.0;  // MHz of the first AntXTVT bin
    double fileFreqMax = 0.0;  // MHz of the last AntXTVT bin
    int64_t fileFreqBinQty = 0;
    String antXTVTName;      // the capitalised AntX name + "TVT"
};

// The members of one archive in their order. grid has one row per column
// (361 Gal, 181 GLon) holding the summed spectrum with the highest bin first;
// it is stored transposed, shape (row length, rows). decCounts (Gal layout
// only) gives the 181 x 361 declination counts by row; missing entries are 0.
std::vector<qv::NpzMember> galArchiveMembers(const GalArchiveHead& head, const SpectraMatrix& grid,
                                             const Int64Array& counts, const Int64Array& decCounts, double centre,
                                             double near, bool glonLayout);

// Writes the archive whole (a temporary file renamed over the old one) and
// prints "   wrote " + name. An archive whose sizes or offsets would need 32
// bits or more, or a failed write, stops the run with "Can not write " + name
// before anything of it is left on disk.
void writeFileNpz(const String& fileName, const std::vector<qv::NpzMember>& members);

// The divisor of -qvMerkGalNormalize for a grid: the mean (mode 1) or the
// maximum (mode 2, NaN when any value is NaN) of the rows first..end-1 that
// hold 2 or more spectra, each divided by its count, with every other row
// counting as zeros. NaN for any other mode.
double galNormalizeDivisor(int64_t mode, const SpectraMatrix& grid, const Int64Array& counts, int64_t first,
                           int64_t end);

// Applies -qvMerkGalNormalize to the sums in place. Mode 0 (and any unknown
// mode) leaves them. A divisor of 0 or one that is not finite would turn the
// sums into infinities or NaN; the grid then keeps its sums, a warning names
// the archive, and the result is false.
bool galNormalize(int64_t mode, SpectraMatrix& grid, const Int64Array& counts, int64_t first, int64_t end,
                  const String& archiveName);

// The base name of the last data file read without its last four bytes
// (".txt"); empty when the base name is shorter.
String dataFileStem(std::string_view dataFileName);

// Archive name tails: "_%02.1f_%02.1f_%02.1f_%02.1fRGal.npz" of the box,
// "p%04.1fGal.npz" / "n%04.1fGal.npz" of a latitude centre and
// "p%05.1fGLon.npz" / "n%05.1fGLon.npz" of a longitude centre. A centre of
// -0.0 is written as 0.0; bytes outside A-Z a-z 0-9 _ . + - (the blank before
// "nan") become "_".
String rGalNameTail(double ra, double dec, double raNear, double decNear);
String galNameTail(double centre);
String gLonNameTail(double centre);

}  // namespace qvmerk
