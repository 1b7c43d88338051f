// The galactic mask: one byte per cell of the half-degree galactic grid (361
// latitude rows by 721 longitude columns, row-major), 1 where the maps are
// blanked. It is the union of any mask files named with -qvTalvMaskIn and a
// declination band given with -qvTalvMaskOutL; with a band the union is saved
// as a new mask file, an NPZ archive holding the one boolean array
// "maskGalactic".
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sky/settings.h"

namespace qvtalv {

using qv::ByteArray;

constexpr int64_t kGalacticRows = 361;     // latitude -90 .. +90 in half degrees
constexpr int64_t kGalacticColumns = 721;  // longitude -180 .. +180; column 720 repeats column 0
constexpr int64_t kGalacticCells = kGalacticRows * kGalacticColumns;

// The sums that make the mask: a cell is masked when its count is not 0 or
// when a loaded value could not be counted (NaN or beyond the 64-bit range),
// whatever the other files add. Counts add with saturation.
struct MaskCounts {
    std::vector<int64_t> count = std::vector<int64_t>(size_t(kGalacticCells), 0);
    std::vector<uint8_t> always = std::vector<uint8_t>(size_t(kGalacticCells), 0);
};

enum class MaskLoadResult { Loaded, Unreadable, WrongShape };

// Adds the array "maskGalactic" (member "maskGalactic.npy" or "maskGalactic")
// of one archive image to the counts, each value truncated toward zero. Any
// structural fault of the archive or the array gives Unreadable, an element
// count other than 361 x 721 gives WrongShape; counts are then unchanged.
MaskLoadResult addMaskArchive(std::span<const uint8_t> archive, MaskCounts& counts);

// Adds 1 to every cell whose J2000 declination lies from `to` up to `from`,
// both ends included. Prints the column progress lines.
void addMaskDeclinationBand(double from, double to, MaskCounts& counts);

// The mask bytes of the counts: 1 where masked, else 0.
ByteArray maskBytesOf(const MaskCounts& counts);

// The mask file image: one deflated member "maskGalactic.npy", an NPY 1.0
// boolean array of shape (361, 721).
ByteArray maskArchiveBytes(const ByteArray& mask);

// The name the band's mask is saved under: the option's name cleaned to a
// file-name part, with ".npz" added unless it already ends so (any case).
String maskOutFileName(const String& optionName);

// Makes the run's mask from the settings: empty when neither option is set.
// Loads each -qvTalvMaskIn file in order, adds the band and saves the mask
// file. Every failure stops the run: "Can not read maskGalactic from " +
// name, "maskGalactic in " + name + " is not 361 x 721", "Can not write " +
// file name; inputFiles are the files the run read, which the mask file must
// not replace.
ByteArray loadOrBuildMaskGalactic(const SkyMapperSettings& settings, const StringList& inputFiles);

}  // namespace qvtalv
