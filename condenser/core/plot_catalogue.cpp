/*
 * Turns plot numbers into file names by looking them up in one constant table. Both name functions
 * find the entry first and then branch on its kind: plotFileName serves the plots with a single
 * file, plotFilePart those with several, and each returns an empty string for the other's plots.
 * Only plotFileName reads the condenser state, for the first signal name, so its result for an
 * AntX plot depends on what that list holds at the time of the call.
 */
#include "condenser/core/plot_catalogue.h"

#include "runtime/words.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// One-letter aliases that keep the table rows short; they stay local to this source file.
constexpr PlotFileKind F = PlotFileKind::Fixed;
constexpr PlotFileKind A = PlotFileKind::AntX;
constexpr PlotFileKind M = PlotFileKind::Several;

// Rows stand in ascending number, which is also the drawing order, so a new row belongs at its
// numeric place. A Fixed name spells out its own number, so the two must be changed together. AntX
// rows hold only a tail, and tails may repeat: 97, 119 and 297 share one and differ by the number
// put in front. Where a Several row lists file names, spaces separate them and their position is
// the part number, so reordering them changes what plotFilePart returns; adjacent literals are
// joined, which is why each piece of row 201 but the last ends in a space.
constexpr PlotCatalogueEntry kEntries[] = {
    {0, F, "qvMerk000rawRaw.png"},
    {1, F, "qvMerk001raw.png"},
    {2, F, "qvMerk002antRaw.png"},
    {7, F, "qvMerk007ant.png"},
    {17, F, "qvMerk017antMax.png"},
    {22, F, "qvMerk022refRaw.png", false},
    {27, F, "qvMerk027ref.png"},
    {37, F, "qvMerk037refMax.png"},
    {47, F, "qvMerk047antB.png"},
    {57, F, "qvMerk057antBMax.png"},
    {61, F, "qvMerk061antRA.png"},
    {67, F, "qvMerk067antRB.png"},
    {77, F, "qvMerk077antRBMax.png"},
    {81, A, "T.png"},
    {82, A, "TV.png"},
    {86, A, "TVT0.png"},
    {87, A, "TVT.png"},
    {88, A, "TVTByFreqAvgFall.png"},
    {89, M, "AntX + TVTIRa or TVTIGLon + 0.png"},
    {96, A, "TVTMax0.png"},
    {97, A, "TVTMax.png"},
    {98, A, "TVTByFreqMaxFall.png"},
    {99, M, "AntX + TVTMaxIRa or TVTMaxIGLon + 0.png"},
    {100, F, "qvMerk100timeUtcMjd.png"},
    {101, F, "qvMerk101raH.png"},
    {102, F, "qvMerk102decDeg.png"},
    {103, F, "qvMerk103gLatDeg.png"},
    {104, F, "qvMerk104gLonDeg.png"},
    {105, F, "qvMerk105vlsr.png"},
    {107, F, "qvMerk107azimuth.png"},
    {108, F, "qvMerk108elevation.png"},
    {109, F, "qvMerk109antXTVTCmDop.png"},
    {110, F, "qvMerk110antAvg.png"},
    {111, F, "qvMerk111antMax.png"},
    {112, F, "qvMerk112refAvg.png"},
    {113, F, "qvMerk113refMax.png"},
    {114, F, "qvMerk114antBAvg.png"},
    {115, F, "qvMerk115antBMax.png"},
    {116, F, "qvMerk116antRBAvg.png"},
    {117, F, "qvMerk117antRBMax.png"},
    {118, A, "TVTAvg.png"},
    {119, A, "TVTMax.png"},
    {191, F, "qvMerk191sigProg.png"},
    {200, F, "qvMerk200rawRawAvg.png"},
    {201, M,
     "qvMerk201ArawAvg.png qvMerk201GrawAntRef.png qvMerk201HtimeUtcMjdDBetweenRaw.png "
     "qvMerk201ItimeUtcMjdDBetweenAntRaw.png qvMerk201JtimeUtcMjdDBetweenRefRaw.png "
     "qvMerk201ZantFileIndex.png"},
    {202, F, "qvMerk202antRawAvg.png"},
    {207, F, "qvMerk207antAvg.png"},
    {217, F, "qvMerk217antMax.png"},
    {222, F, "qvMerk222refRawAvg.png", false},
    {227, F, "qvMerk227refAvg.png"},
    {237, F, "qvMerk237refMax.png"},
    {241, F, "qvMerk241antBaseline.png"},
    {247, F, "qvMerk247antBAvg.png"},
    {257, F, "qvMerk257antBMax.png"},
    {261, F, "qvMerk261antRAAvg.png"},
    {262, F, "qvMerk262antRABasAvg.png"},
    {267, F, "qvMerk267antRBAvg.png"},
    {277, F, "qvMerk277antRBMax.png"},
    {281, A, "TAvg.png"},
    {282, A, "TVAvg.png"},
    {287, A, "TVTAvg.png"},
    {297, A, "TVTMax.png"},
    {300, F, "qvMerk300rawRawByFreqAvg.png"},
    {301, M, "qvMerk301ArawByFreqAvg.png qvMerk301BrawByFreqAvg.png"},
    {302, F, "qvMerk302antRawByFreqAvg.png"},
    {307, F, "qvMerk307antByFreqAvg.png"},
    {317, F, "qvMerk317antByFreqMax.png"},
    {322, F, "qvMerk322refRawByFreqAvg.png", false},
    {327, F, "qvMerk327refByFreqAvg.png"},
    {337, F, "qvMerk337refByFreqMax.png"},
    {347, F, "qvMerk347antBByFreqAvg.png"},
    {357, F, "qvMerk357antBByFreqMax.png"},
    {361, F, "qvMerk361antRAByFreqAvg.png"},
    {367, F, "qvMerk367antRBByFreqAvg.png"},
    {377, F, "qvMerk377antRBByFreqMax.png"},
    {381, A, "TByFreqAvg.png"},
    {382, A, "TByFreqAvgRfi.png"},
    {383, A, "TVByFreqAvg.png"},
    {386, A, "TVTByFreqAvg0.png"},
    {387, A, "TVTByFreqAvg.png"},
    {388, A, "TVTByFreqAvgAll.png"},
    {391, F, "qvMerk391ByFreqAvg.png"},
    {392, F, "qvMerk392ByFreqAvg.png"},
    {393, A, "TByFreqMax.png"},
    {394, A, "TVByFreqMax.png"},
    {396, A, "TVTByFreqMax0.png"},
    {397, A, "TVTByFreqMax.png"},
    {398, A, "TVTByFreqMaxAll.png"},
    {399, M, "names built from qvMerk399 and -qvMerk399SignalSampleByFreqBinL"},
    {510, F, "qvMerk510velGLon.png"},
    {519, F, "qvMerk519velGLonCount.png"},
    {520, F, "qvMerk520velGLonPolar.png"},
    {529, F, "qvMerk529velGLonPolarCount.png"},
    {530, F, "qvMerk530galDecGLon.png"},
    {541, F, "qvMerk541velGLonEdges.png"},
    {550, F, "qvMerk550galRot.png"},
    {690, M, "qvMerk690_%03lldgLonDegP%sByFreqAvg.png qvMerk690_%03lldgLonDegM%sByFreqAvg.png"},
    {800, A, "TVTMaxIdxGLon.png"},
};
}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const PlotCatalogueEntry> plotCatalogue() { return kEntries; }

// Leaves out the rows marked false, 22, 222 and 322, which plotCatalogue and
// findPlotCatalogueEntry still return.
Int64Array drawablePlotNumbers() {
    Int64Array numbers;
    for (const PlotCatalogueEntry& entry : kEntries)
        if (entry.drawn) numbers.push_back(entry.number);
    return numbers;
}

// A linear search that relies on each number standing in the table once. The pointer leads into
// the static table and must not be freed.
const PlotCatalogueEntry* findPlotCatalogueEntry(int64_t plotNumber) {
    for (const PlotCatalogueEntry& entry : kEntries)
        if (entry.number == plotNumber) return &entry;
    return nullptr;
}

// With "antRB" as the first signal name, plot 87 gives "qvMerk087antRBTVT.png"; plot 7 gives its
// stored name whatever the signals are. An undrawn plot such as 22 still gets its name.
String plotFileName(const CondenserState& state, int64_t plotNumber) {
    const PlotCatalogueEntry* entry = findPlotCatalogueEntry(plotNumber);
    if (entry == nullptr || entry->kind == PlotFileKind::Several) return "";
    if (entry->kind == PlotFileKind::Fixed) return entry->name;
    // Without signal names the signal part is left out, so plot 87 becomes "qvMerk087TVT.png".
    String antXName = state.signalNames.empty() ? String() : state.signalNames[0];
    return plotFilePrefix(plotNumber) + antXName + entry->name;
}

// The width of three is a minimum: 7 becomes "qvMerk007", and a longer number would keep all its
// digits.
String plotFilePrefix(int64_t plotNumber) {
    return qv::formatString("qvMerk%03lld", (long long)plotNumber);
}

// For plot 301, part 1 is "qvMerk301BrawByFreqAvg.png" and part 2 is empty, so a caller can count
// up until it gets an empty string.
String plotFilePart(int64_t plotNumber, size_t part) {
    const PlotCatalogueEntry* entry = findPlotCatalogueEntry(plotNumber);
    if (entry == nullptr || entry->kind != PlotFileKind::Several) return "";
    const StringList names = qv::splitWords(entry->name);
    return part < names.size() ? names[part] : String();
}

}  // namespace qvmerk
