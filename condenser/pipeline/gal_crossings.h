// The galactic-crossing archive stages: the final AntXTVT spectra of the
// samples inside an RA/Dec box, near each galactic-latitude centre (summed by
// galactic longitude) and near each galactic-longitude centre (summed by
// galactic latitude) become the *RGal.npz, *Gal.npz and *GLon.npz archives.
// The last latitude crossing, averaged per longitude, stays in the working
// state for the velocity plots.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// The sums of one archive: grid rows by column (longitude + 180, or latitude
// + 90), each holding its spectra with the bins reversed (value 0 is the
// highest frequency); spectra per column; the 181 x 361 declination counts
// (Gal layout only, else empty); the number of spectra added.
struct CrossingSums {
    SpectraMatrix grid;
    Int64Array counts;
    Int64Array decCounts;
    int64_t countSum = 0;
};

// Adds the spectrum into the row with its bins reversed: row[k] gets
// spectrum[bins - 1 - k] for k below the smaller of the two lengths.
void addReversedSpectrum(std::span<double> row, std::span<const double> spectrum);

// The samples whose right ascension (hours) and declination lie inside the
// box ra, dec, raNear, decNear (bounds included), all in column 0 of a Gal
// grid of binQty bins; the declination counts stay 0.
CrossingSums sumRaDecBox(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                         int64_t binQty, std::span<const double> box);
// The samples with |GLatDeg - centre| <= near, by truncated longitude.
CrossingSums sumLatitudeCrossing(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                 int64_t binQty, double centre, double near);
// The samples with |GLonDeg - centre| <= near (no wrap at +-180 degrees), by
// truncated latitude.
CrossingSums sumLongitudeCrossing(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                  int64_t binQty, double centre, double near);

// Every row with spectra divided by its count.
void averageRows(SpectraMatrix& grid, const Int64Array& counts);

// Driver stage: the three archive kinds in their order (each when its
// options ask for it), then antXTVT (and antXTV, already emptied by the
// AntXTV plots) are emptied; no later stage reads them.
void galCrossingArchivesStage(const Settings& settings, CondenserState& state);

}  // namespace qvmerk
