/*
 * Finds, loads, saves and reports the upper and lower velocity edge of each longitude. Named edge
 * files are read first, the map is searched unless both sides have a file, a file then replaces
 * the searched list of its side, and the final lists are written out. The written text can be read
 * back in as an edge file, since its headings are comments and its values stand in longitude
 * order. NaN marks a missing edge throughout, and lists from files may be longer than 361 values.
 */
#include "galaxy/velocity_edges.h"

#include <cmath>
#include <cstring>

#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_output.h"
#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qvbrin {

namespace {

// A slope above this has not been set yet (its starting value is 999).
constexpr double kSlopeUnset = 990.0;
// Lies outside -180 .. 180, so in the failure message it shows that one side has no longitude with
// data.
constexpr int64_t kNoLongitude = -999;

// The edge file's list: every value read, padded with NaN up to 361.
DoubleArray paddedEdges(const DoubleArray& values) {
    // Values beyond 361 are kept; only short lists are changed.
    DoubleArray list = values;
    while (int64_t(list.size()) < kLonColumns) list.push_back(NAN);
    return list;
}

// Reads one named edge file (an empty name reads nothing) and prints its
// two lines; an unreadable file stops the run.
bool readNamedEdgeFile(const String& path, const char* listName, const char* tail, DoubleArray& values) {
    // The result tells whether a name was given, not how many values were read: a named file
    // without values returns true, and its side later becomes all NaN.
    values.clear();
    const bool named = !path.empty();
    if (named && !readEdgesFile(path, values))
        qv::explorerFatalError("   Error in opening file or reading " + qv::echoWord(path) + " file.");
    // Printed for an empty name too, with a length of 0.
    qv::printOut("      no error opening %s\n      len(%s) = %lld\n%s", qv::echoWord(path).c_str(), listName,
                 (long long)values.size(), tail);
    return named;
}

// NaN is passed over by the maximum and minimum but not by the mean, which sums the whole map. An
// empty map prints the two starting values and a NaN mean.
void printMapStatistics(const GalDataSet& data) {
    double largest = -1e300, smallest = 1e300;
    for (double v : data.velGLonP180) {
        if (v > largest) largest = v;
        if (v < smallest) smallest = v;
    }
    const int64_t n = int64_t(data.velGLonP180.size());
    const double mean = n == 0 ? NAN : qv::pairwiseSumContiguous(data.velGLonP180.data(), n) / double(n);
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n"
                 "                         velGLonP180Max  = %s\n"
                 "                         velGLonP180Mean = %s\n"
                 "                         velGLonP180Min  = %s\n",
                 (long long)data.velGLonP180CountNonzero, qv::formatFloatRepr(largest).c_str(),
                 qv::formatFloatRepr(mean).c_str(), qv::formatFloatRepr(smallest).c_str());
}

}  // namespace

const char kEdgesUFileOut[] = "qvBrin540edgesUFileOut.txt";
const char kEdgesLFileOut[] = "qvBrin540edgesLFileOut.txt";

// Walks from longitude 180 down so that highGLonMin is met before the longitudes below it, which
// need its slope. From 0 up to highGLonMin the upper edge is a straight line, not a measurement:
// with highGLonMin 30, an edge of 110 there and edgeAtZero 200, the slope is (110 - 200) / 30 =
// -3, and longitude 10 gets 200 - 30 = 170. Lower edges are measured at every longitude with data.
EdgeSearch searchVelGLonEdges(const GalDataSet& data, double level, int64_t highGLonMin, double edgeAtZero) {
    EdgeSearch found;
    found.upper.assign(size_t(kLonColumns), NAN);
    found.lower.assign(size_t(kLonColumns), NAN);
    const int64_t bins = data.fileFreqBinQty;
    const double* v = data.velocityAxis.data();
    double slope = 999.0;
    for (int64_t i = kLonColumns - 1; i >= 0; --i) {
        // Longitudes without spectra keep NaN on both sides and never ask for the slope.
        if (data.velGLonP180Count[size_t(i)] == 0) continue;
        const int64_t l = i - 180;
        int64_t first = -1, last = -1;
        for (int64_t b = 0; b < bins; ++b) {
            // A NaN never reaches the level.
            if (!(data.velGLonP180[size_t(b * kLonColumns + i)] >= level)) continue;
            if (first < 0) first = b;
            last = b;
        }
        // A spectrum that reaches the level in row 0 alone counts as having no edges.
        const bool hasEdges = last >= 1;
        if (l >= 0 && l < highGLonMin) {
            // Reached when highGLonMin itself had no data or no edges but a longitude from 0 up to
            // it has data. The lists are then incomplete, and the caller must check slopeMissing
            // before using them.
            if (slope > kSlopeUnset) {
                found.slopeMissing = true;
                return found;
            }
            found.upper[size_t(i)] = double(l) * slope + edgeAtZero;
        } else if (hasEdges) {
            found.upper[size_t(i)] = v[last];
            if (l == highGLonMin) slope = (v[last] - edgeAtZero) / double(highGLonMin);
        }
        if (hasEdges) found.lower[size_t(i)] = v[first];
    }
    return found;
}

// Looks outward from the rejected longitude: the lower scan keeps its last hit and the upper scan
// stops at its first, so both are the nearest ones with data.
String edgeLevelFailureMessage(const Settings& settings, const GalDataSet& data, int64_t highGLonMin) {
    const int64_t h = highGLonMin;
    int64_t below = kNoLongitude, above = kNoLongitude;
    // Below: indexes 0 up to h + 179, never past 360.
    const int64_t belowEnd = h > kLonColumns - 180 ? kLonColumns - 1 : h + 179;
    for (int64_t i = 0; i <= belowEnd; ++i)
        if (data.velGLonP180Count[size_t(i)] != 0) below = i - 180;
    // Above: longitudes h up to 180.
    if (h <= 180)
        for (int64_t l = h < -180 ? -180 : h; l <= 180; ++l)
            if (data.velGLonP180Count[size_t(l + 180)] != 0) {
                above = l;
                break;
            }
    return qv::formatString("   Error: qvBrinVelGLonEdgeLevelL[1] (%lld) value is invalid.\n"
                            "          qvBrinVelGLonEdgeLevelL = %s\n"
                            "          No data is available for gLon = %lld degrees.\n"
                            "          Closest gLon with data are %lld and %lld degrees.\n"
                            "          Try one of those ?",
                            (long long)h, levelListText(settings).c_str(), (long long)h, (long long)below,
                            (long long)above);
}

void findVelGLonEdges(const Settings& settings, const GalDataSet& data, VelGLonEdges& edges) {
    const int64_t* range = settings.qvBrinPlotRangeL;
    // Runs when the requested range overlaps 540 .. 569: 500 .. 545 passes, 570 .. 600 does not.
    // On this early return the edges, ready included, stay as they were.
    if (!(range[0] <= 569 && range[1] >= 540) || data.velGLonP180CountSum == 0) return;
    edges.ready = true;
    qv::printOut("\n          findVelGLonEdges ================================\n"
                 "                         qvBrinVelGLonEdgeLevelL = %s\n",
                 levelListText(settings).c_str());
    DoubleArray upperFile, lowerFile;
    const bool upperNamed = readNamedEdgeFile(settings.qvBrin540edgesUFile, "velGLonUEdgeFile", "\n", upperFile);
    const bool lowerNamed = readNamedEdgeFile(settings.qvBrin540edgesLFile, "velGLonLEdgeFile", "", lowerFile);

    edges.upper.assign(size_t(kLonColumns), NAN);
    edges.lower.assign(size_t(kLonColumns), NAN);
    // With one file named the whole search still runs, so an unusable highGLonMin ends the run
    // even when the upper list would come from a file. With both named, the level settings are not
    // used for a search.
    if (!(upperNamed && lowerNamed)) {
        printMapStatistics(data);
        const int64_t h = qv::truncToInt64(settings.qvBrinVelGLonEdgeLevelL[1]);
        EdgeSearch found = searchVelGLonEdges(data, settings.qvBrinVelGLonEdgeLevelL[0], h,
                                              settings.qvBrinVelGLonEdgeLevelL[2]);
        if (found.slopeMissing) qv::explorerFatalError(edgeLevelFailureMessage(settings, data, h));
        edges.upper = std::move(found.upper);
        edges.lower = std::move(found.lower);
    }
    // A file replaces the searched list of its side only.
    if (upperNamed) edges.upper = paddedEdges(upperFile);
    if (lowerNamed) edges.lower = paddedEdges(lowerFile);
    writeEdgesFiles(edges, settings, data);
}

// Writes 361 values whatever the list's length: missing ones become nan and extra ones are left
// out. Values carry six decimals, so reading the text back may lose precision.
String edgesFileText(const DoubleArray& values, bool upper, const Settings& settings) {
    const double* levels = settings.qvBrinVelGLonEdgeLevelL;
    String text = "\n# ";
    text += upper ? "velGLonUEdge" : "velGLonLEdge";
    text += " values for -qvBrinVelGLonEdgeLevelL  ";
    text += qv::formatFloatRepr(levels[0]);
    // The second and third levels are shown truncated, so 12.7 appears as 12, although the search
    // uses the third in full.
    text += qv::formatString("  %lld  %lld\n", (long long)qv::truncToInt64(levels[1]),
                             (long long)qv::truncToInt64(levels[2]));
    for (int64_t i = 0; i < kLonColumns; ++i) {
        // A heading before each tenth value, starting with -180 at index 0 and reaching +000 at
        // index 180.
        if (i % 10 == 0) {
            if (i < 180)
                text += qv::formatString("# Galactic Longitude -%03d\n", int(180 - i));
            else
                text += qv::formatString("# Galactic Longitude +%03d\n", int(i - 180));
        }
        const double value = i < int64_t(values.size()) ? values[size_t(i)] : NAN;
        text += std::isnan(value) ? String("nan\n") : qv::formatString("%f\n", value);
    }
    text += "# end of file\n";
    return text;
}

void writeEdgesFiles(const VelGLonEdges& edges, const Settings& settings, const GalDataSet& data) {
    for (const bool upper : {true, false}) {
        const char* name = upper ? kEdgesUFileOut : kEdgesLFileOut;
        qv::OutputFile out;
        qv::openExplorerOutput(out, name, data.archivePaths, String("Can not open \n ") + name);
        qv::writeOutput(out, edgesFileText(upper ? edges.upper : edges.lower, upper, settings));
        qv::finishExplorerOutput(out);
    }
}

// Position alone ties a value to its longitude: the first is -180 and the 181st is 0, however they
// are split into lines. False means the file could not be read; an empty file gives true and no
// values.
bool readEdgesFile(const String& path, DoubleArray& values) {
    values.clear();
    String buffer;
    if (!qv::readWholeFile(path, buffer)) return false;
    // The text ends at its first NUL byte.
    const size_t end = std::strlen(buffer.c_str());
    size_t start = 0;
    while (start < end) {
        size_t lineEnd = buffer.find('\n', start);
        // The last line may lack a newline, and a newline past the NUL byte must not extend the
        // text.
        if (lineEnd == String::npos || lineEnd > end) lineEnd = end;
        String line = buffer.substr(start, lineEnd - start);
        const size_t hash = line.find('#');
        if (hash != String::npos) line.resize(hash);
        for (const String& word : qv::splitWords(line)) {
            const String lower = qv::lowerAsciiCopy(word);
            double value = 0.0;
            // A word that parseNumber rejects is stored as 0.0 instead of being skipped, so the
            // values after it keep their longitudes.
            if (lower == "nan" || lower == "-nan")
                value = NAN;
            else if (qv::parseNumber(word.c_str(), &value) == 0)
                value = 0.0;
            values.push_back(value);
        }
        start = lineEnd + 1;
    }
    return true;
}

// Two passes over longitudes 0 .. 90: the first finds the largest edge, the second its first
// position, so a tie goes to the smallest longitude. NaN fails both comparisons, and the size test
// allows lists shorter than 271 values.
EdgeQ1Max upperEdgeQ1Max(const DoubleArray& upper) {
    EdgeQ1Max result;
    for (int64_t l = 0; l <= 90; ++l) {
        const size_t i = size_t(l + 180);
        if (i < upper.size() && upper[i] > result.value) result.value = upper[i];
    }
    for (int64_t l = 0; l <= 90; ++l) {
        const size_t i = size_t(l + 180);
        if (i < upper.size() && upper[i] == result.value) {
            result.glon = l;
            break;
        }
    }
    return result;
}

void reportUEdgeQ1Max(const DoubleArray& upper) {
    const EdgeQ1Max q1 = upperEdgeQ1Max(upper);
    qv::printOut("                         velGLonUEdgeQ1Max = %s at glon = %lld\n",
                 qv::formatFloatRepr(q1.value).c_str(), (long long)q1.glon);
}

}  // namespace qvbrin
