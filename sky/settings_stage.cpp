/*
 * Fills the settings record from the defaults files and the command line, then echoes and checks
 * it. Both readers end in the same option table, reached through small routines that hold a
 * reference to the record, and single values are overwritten, so whichever source is read later
 * wins. The checks belong after both readers, since they look at the final values only. The writer
 * pool is passed along so that it is at hand wherever the run may be stopped.
 */
#include "sky/settings_stage.h"

#include <cmath>
#include <string_view>

#include "explorer_common/command_line.h"
#include "explorer_common/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/run_texts.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "sky/texts.h"

namespace qvtalv {

namespace {

// Largest half height of the tall dot bars, in half-degrees: the whole
// declination range.
constexpr int64_t kHalfTallDecMax = 360;
// Dot size of the zoomed plots: a number from -100 through 100.
constexpr double kXYLimDotSizeLimit = 100.0;

// The returned routine keeps a reference to settings, not a copy, so the record must outlive it.
// It passes the table's result on unchanged, including 0 for an unknown word.
qv::OptionRoutine optionRoutine(SkyMapperSettings& settings) {
    return [&settings](const String& word, const StringList& words, int64_t index) {
        return qvTalvOptionWord(settings, word, words, index);
    };
}

// The command line's option table: "qvtkobsname" takes the next word when
// there is one (no missing-value stop), and only "qvtalv..." words go on to
// the option table.
qv::OptionRoutine commandLineRoutine(SkyMapperSettings& settings) {
    return [&settings](const String& key, const StringList& words, int64_t index) -> int64_t {
        if (key == "qvtkobsname") {
            // With the option as the last word, say index 4 of 5 words, index + 1 equals the size,
            // so nothing is read and the name set earlier stays.
            if (index + 1 < int64_t(words.size())) settings.qvTKObsName = words[size_t(index + 1)];
            // Two words are reported in either case, even when no name followed.
            return 2;
        }
        // Apart from qvtkobsname, handled above, every word in the option table starts with this
        // prefix, so the test keeps none of the options out. A new option with another prefix
        // would need its own branch here.
        if (key.starts_with("qvtalv")) return qvTalvOptionWord(settings, key, words, index);
        return 0;
    };
}

// An empty list gives "[]", and the names a and b give "['a', 'b']"; the separator goes before
// each name but the first, so none trails.
String quotedNameList(const StringList& names) {
    String text = "[";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += "'" + qv::echoWord(names[i]) + "'";
    }
    return text + "]";
}

}  // namespace

// Made afresh for each reader from the same help lines and revision, so both work by the same
// rules.
qv::ExplorerProgram skyMapperProgramRecord() { return qv::skyMapperProgram(skyMapperHelpLines(), kProgramRevision); }

void qvTalvArgumentsFile(SkyMapperSettings& settings, const String& programName, qv::PngWriterPool& writers) {
    // The program's directory is derived from programName, so pass the name the program was
    // started with rather than a display title.
    qv::readExplorerDefaultsFiles(skyMapperProgramRecord(), optionRoutine(settings), qv::programDirectory(programName),
                                  writers);
}

void qvTalvArgumentsCommandLine(SkyMapperSettings& settings, const StringList& args, qv::PngWriterPool& writers) {
    // Two routines go in: the command line's own, with its special case for the observatory name,
    // and the plain table routine that the defaults files use as well. Words that are not options
    // are gathered in settings.inputNames, which the checks later require to be non-empty.
    qv::readExplorerCommandLine(skyMapperProgramRecord(), args, commandLineRoutine(settings), optionRoutine(settings),
                                settings.inputNames, writers);
}

String settingsEchoText(const SkyMapperSettings& s) {
    using qv::formatFloatRepr;
    String text;
    // The c_str() pointers belong to temporaries that live until the end of this statement, so the
    // formatting has to stay within the one call. The casts to long long in the calls below match
    // %lld on platforms where int64_t is another type.
    text += qv::formatString("\n   qvTKObsName = %s\n\n   qvTalvRAH       = %s\n   qvTalvDecDeg    = %s\n"
                             "   qvTalvAddRAH    = %s\n   qvTalvAddDecDeg = %s\n",
                             qv::echoWord(s.qvTKObsName).c_str(), formatFloatRepr(s.qvTalvRAH).c_str(),
                             formatFloatRepr(s.qvTalvDecDeg).c_str(), formatFloatRepr(s.qvTalvAddRAH).c_str(),
                             formatFloatRepr(s.qvTalvAddDecDeg).c_str());
    text += qv::formatString("\n   qvTalvInput  = %lld\n   qvTalvVOGain = %s\n   qvTalvHalfTallDec = %lld\n"
                             "   qvTalvDispGrid    = %lld\n   qvTalvPlotRangeL  = [%lld, %lld]\n",
                             (long long)s.qvTalvInput, formatFloatRepr(s.qvTalvVOGain).c_str(),
                             (long long)s.qvTalvHalfTallDec, (long long)s.qvTalvDispGrid,
                             (long long)s.qvTalvPlotRangeL[0], (long long)s.qvTalvPlotRangeL[1]);
    text += qv::formatString("   qvTalv400Csv  = %lld\n   qvTalv500Csv  = %lld\n   qvTalv520Csv  = %lld\n"
                             "   qvTalvBallCsv = %s\n",
                             (long long)s.qvTalv400Csv, (long long)s.qvTalv500Csv, (long long)s.qvTalv520Csv,
                             formatFloatRepr(s.qvTalvBallCsv).c_str());
    text += qv::formatString("\n   qvTalvGalCrossingGLatCenter = %s\n   qvTalvGalCrossingGLatNear   = %s\n"
                             "   qvTalvGalCrossingGLonCenter = %s\n   qvTalvGalCrossingGLonNear   = %s\n"
                             "   qvTalvRaDecNearNearL        = %s\n",
                             formatFloatRepr(s.qvTalvGalCrossingGLatCenter).c_str(),
                             formatFloatRepr(s.qvTalvGalCrossingGLatNear).c_str(),
                             formatFloatRepr(s.qvTalvGalCrossingGLonCenter).c_str(),
                             formatFloatRepr(s.qvTalvGalCrossingGLonNear).c_str(),
                             qv::formatDoubleList(s.qvTalvRaDecNearNearL).c_str());
    // Stays "[]" unless the name and both declinations are present; that test also guards the
    // indexing of the two lists.
    String maskOut = "[]";
    if (!s.qvTalvMaskOutLName.empty() && s.qvTalvMaskOutLDec.size() >= 2)
        maskOut = "['" + qv::echoWord(s.qvTalvMaskOutLName[0]) + "', " + formatFloatRepr(s.qvTalvMaskOutLDec[0]) +
                  ", " + formatFloatRepr(s.qvTalvMaskOutLDec[1]) + "]";
    // Copied into a list because the formatter is given one here; the 7 must follow the array's
    // size in the settings record.
    const DoubleArray xyLim(s.qvTalvXYLimL, s.qvTalvXYLimL + 7);
    text += qv::formatString("\n   qvTalvMaskInL     = %s\n   qvTalvMaskOutL    = %s\n   qvTalvMaskValue   = %s\n"
                             "   qvTalvXYLimL      = %s\n",
                             quotedNameList(s.qvTalvMaskIn).c_str(), maskOut.c_str(),
                             formatFloatRepr(s.qvTalvMaskValue).c_str(), qv::formatDoubleList(xyLim).c_str());
    return text;
}

void qvTalvChecksAndEcho(const SkyMapperSettings& s, qv::PngWriterPool& writers) {
    // Comes before the echo, so a run without input stops with this message alone.
    if (s.inputNames.empty()) qv::explorerFatalError(writers, "No .qvb data files nor directories requested.");
    // Printed before the value checks, so when one of them stops the run the values in question
    // are already on the screen. The mask test that follows is written as "not lower", which makes
    // equal declinations and NaN stop the run too: 20 to -10 passes, 10 to 10 does not.
    qv::printText(settingsEchoText(s));
    // The mask band runs downwards, from a declination to a lower one.
    if (!s.qvTalvMaskOutLName.empty() && s.qvTalvMaskOutLDec.size() >= 2 &&
        !(s.qvTalvMaskOutLDec[1] < s.qvTalvMaskOutLDec[0]))
        qv::explorerFatalError(writers, "qvTalvMaskOutL:  " + qv::formatFloatRepr(s.qvTalvMaskOutLDec[0]) + " is <= " +
                                            qv::formatFloatRepr(s.qvTalvMaskOutLDec[1]));
    // The upper limit follows the column count, but the message spells out 19, so a change of the
    // count needs the text changed with it.
    if (s.qvTalvInput < 0 || s.qvTalvInput > kLastQvbColumn)
        qv::explorerFatalError(writers, qv::formatString("qvTalvInput = %lld must be a .qvb data column number 0 "
                                                         "through 19",
                                                         (long long)s.qvTalvInput));
    // A taller bar than the whole sky would only cost memory and time.
    if (s.qvTalvHalfTallDec > kHalfTallDecMax)
        qv::explorerFatalError(writers, qv::formatString("qvTalvHalfTallDec = %lld must be 360 or less",
                                                         (long long)s.qvTalvHalfTallDec));
    // Only the seventh entry is checked; the six before it go through as given.
    const double dotSize = s.qvTalvXYLimL[6];
    // Stated as the accepted range and then negated, so NaN and both infinities are refused along
    // with values such as 100.5, while -100 and 100 themselves pass.
    if (!(std::isfinite(dotSize) && dotSize >= -kXYLimDotSizeLimit && dotSize <= kXYLimDotSizeLimit))
        qv::explorerFatalError(writers, "qvTalvXYLimL[6] = " + qv::formatFloatRepr(dotSize) +
                                            " must be a number from -100 through 100");
    // Reached only when every check has passed, so this line in the output marks settings that
    // were accepted.
    qv::printOut(" This %s command = %s\n", qv::kExplorerLanguageName, s.commandText.c_str());
}

}  // namespace qvtalv
