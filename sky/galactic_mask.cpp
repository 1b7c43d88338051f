/*
 * Builds the mask that blanks cells of the galactic maps, from mask archives and an optional
 * declination band. Loaded values and the band are summed into one MaskCounts, which maskBytesOf
 * reduces to one byte per cell. loadOrBuildMaskGalactic drives the sequence: archives first, then
 * the band, then saving, so a saved mask also contains the loaded ones. Failures to read or write
 * end the run there, while addMaskArchive only reports a result.
 */
#include "sky/galactic_mask.h"

#include <cmath>

#include "codec/npy_reader.h"
#include "codec/npz_members.h"
#include "codec/npz_reader.h"
#include "codec/npz_writer.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_output.h"
#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace qvtalv {

namespace {

// Doubles at or beyond these ends have no 64-bit integer.
constexpr double kInt64Low = -9223372036854775808.0;
// This is 2^63, which a double holds exactly while INT64_MAX has no exact double; hence the strict
// comparison at this end.
constexpr double kInt64High = 9223372036854775808.0;

// A sum can overflow only when both terms have the same sign, so the sign of b tells which end to
// stop at.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

// All checks come before the first change to counts, so a rejected archive leaves them as they
// were.
MaskLoadResult addMaskArchive(std::span<const uint8_t> archive, MaskCounts& counts) {
    // Only the element count is tested: a flat array, or one of shape
    // (721, 361), is read in row-major order too.
    static const qv::NpzRequest kMask[1] = {
        {"maskGalactic", {[](const qv::Int64Array&, uint64_t count) { return count == uint64_t(kGalacticCells); }}}};
    std::vector<qv::NpzArray> members;
    if (!qv::readNpzArraysFromBytes(archive, kMask, members)) return MaskLoadResult::Unreadable;
    if (qv::isMissing(members[0])) return MaskLoadResult::Unreadable;
    const qv::NpyArray& array = members[0].array;
    if (int64_t(array.values.size()) != kGalacticCells) return MaskLoadResult::WrongShape;
    for (size_t k = 0; k < array.values.size(); ++k) {
        const double v = array.values[k];
        // Written as a negated range test so that NaN, which fails both comparisons, takes this
        // branch as well.
        if (!(v >= kInt64Low && v < kInt64High)) {
            counts.always[k] = 1;  // NaN or no 64-bit integer: the cell stays masked
            continue;
        }
        // Truncation decides what counts as set: 0.7 adds 0 and does not mask the cell, 1.9 adds 1
        // and does.
        counts.count[k] = saturatingAdd(counts.count[k], qv::truncToInt64(v));
    }
    return MaskLoadResult::Loaded;
}

// Turns each cell centre into a unit vector, rotates it to equatorial axes and reads off the
// declination. The ends are not reordered: from = 10 and to = -5 masks a declination of 3, while
// the same ends swapped mask nothing.
void addMaskDeclinationBand(double from, double to, MaskCounts& counts) {
    for (int64_t c = 0; c < kGalacticColumns; ++c) {
        if (c % 60 == 0) qv::printOut("\r    maskPlotGalLonHDeg = %d     of 720       ", int(c));
        // Reverses the column numbering of the grid: column 0 is longitude -180, column 360 is 0
        // and column 720 is +180.
        const double l = double(c - 360) * 0.5 * qv::kDegToRad;
        for (int64_t r = 0; r < kGalacticRows; ++r) {
            const double b = double(r - 180) * 0.5 * qv::kDegToRad;
            const double x = std::cos(l) * std::cos(b);
            const double y = std::sin(l) * std::cos(b);
            const double z = std::sin(b);
            // Galactic to J2000 equatorial.
            const double ex = (x * -0.0548755604162154 + y * 0.4941094278755837) + z * -0.8676661490190047;
            const double ey = (x * -0.873437090234885 + y * -0.4448296299600112) + z * -0.1980763734312015;
            const double ez = (x * -0.4838350155487132 + y * 0.746982244497219) + z * 0.4559837761750669;
            // atan2 with the length of the equatorial part needs no clamping, whereas asin would
            // fail if rounding pushed ez just past 1.
            const double dec = std::atan2(ez, std::sqrt(ex * ex + ey * ey)) * qv::kRadToDeg;
            if (to <= dec && dec <= from) {
                const size_t k = size_t(r * kGalacticColumns + c);
                counts.count[k] = saturatingAdd(counts.count[k], 1);
            }
        }
    }
    qv::printOut("\n");
}

ByteArray maskBytesOf(const MaskCounts& counts) {
    ByteArray mask(size_t(kGalacticCells), 0);
    for (size_t k = 0; k < mask.size(); ++k) mask[k] = (counts.count[k] != 0 || counts.always[k] != 0) ? 1 : 0;
    return mask;
}

// The array type is a one-byte boolean, so the mask must hold only 0 and 1, as maskBytesOf
// produces.
ByteArray maskArchiveBytes(const ByteArray& mask) {
    std::vector<qv::NpzMember> members(1);
    members[0].name = "maskGalactic";
    members[0].data = qv::npyBytes("|b1", "(361, 721)", mask.data(), int64_t(mask.size()));
    // One member of 260,281 bytes always fits the archive's 32-bit sizes.
    ByteArray archive;
    qv::npzArchiveBytes(members, archive);
    return archive;
}

// A cleaned name "band" becomes "band.npz", while "band.NPZ" stays as it is.
String maskOutFileName(const String& optionName) {
    String name = qv::fileNamePart(optionName);
    if (!qv::endsWithIgnoreAsciiCase(name, ".npz")) name += ".npz";
    return name;
}

ByteArray loadOrBuildMaskGalactic(const SkyMapperSettings& settings, const StringList& inputFiles) {
    // The band needs both a file name and two declinations; otherwise it is ignored and no file is
    // written.
    const bool band = !settings.qvTalvMaskOutLName.empty() && settings.qvTalvMaskOutLDec.size() >= 2;
    if (settings.qvTalvMaskIn.empty() && !band) return {};
    MaskCounts counts;
    for (const String& name : settings.qvTalvMaskIn) {
        qv::printOut(" Loading maskGalactic from %s file ...\n", qv::echoWord(name).c_str());
        String file;
        // Starting as Unreadable lets a file that can not be read end in the same error as a
        // damaged archive.
        MaskLoadResult result = MaskLoadResult::Unreadable;
        if (qv::readWholeFile(name, file))
            result = addMaskArchive({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, counts);
        if (result == MaskLoadResult::Unreadable)
            qv::explorerFatalError("Can not read maskGalactic from " + qv::echoWord(name));
        if (result == MaskLoadResult::WrongShape)
            qv::explorerFatalError("maskGalactic in " + qv::echoWord(name) + " is not 361 x 721");
    }
    if (band) {
        // Both lines name the file actually written: the option's name cleaned, ".npz" added once.
        const String fileName = maskOutFileName(settings.qvTalvMaskOutLName[0]);
        qv::printOut(" Modifying Galactic plot mask into %s file ...\n", fileName.c_str());
        addMaskDeclinationBand(settings.qvTalvMaskOutLDec[0], settings.qvTalvMaskOutLDec[1], counts);
        qv::printOut(" Saving maskGalactic to %s file ...\n", fileName.c_str());
        const ByteArray archive = maskArchiveBytes(maskBytesOf(counts));
        // Neither a data file nor a mask file read in this run is replaced.
        StringList inputs = inputFiles;
        // The mask files join the protected inputs before the output is opened, so naming a loaded
        // mask as the output can not destroy it.
        inputs.insert(inputs.end(), settings.qvTalvMaskIn.begin(), settings.qvTalvMaskIn.end());
        qv::OutputFile out;
        qv::openExplorerOutput(out, fileName, inputs, "Can not write " + fileName);
        qv::writeOutput(out, reinterpret_cast<const char*>(archive.data()), archive.size());
        qv::finishExplorerOutput(out);
    }
    return maskBytesOf(counts);
}

}  // namespace qvtalv
