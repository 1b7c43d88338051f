/*
 * Matches one option word against a table whose rows point straight into the settings record, so
 * most values are stored by the shared lookup itself. The rows marked Caller come back unstored,
 * and the code after the lookup fills their lists. The returned word count lets a reader step over
 * the option and its values.
 */
#include "sky/settings.h"

#include <string_view>

#include "explorer_common/explorer_options.h"
#include "explorer_common/option_values.h"
#include "runtime/text.h"

namespace qvtalv {

// Replaces the whole record, so lists, command text and input names are emptied too; call it
// before anything is read into the record.
void qvTalvInitDefaults(SkyMapperSettings& settings) { settings = SkyMapperSettings{}; }

int64_t qvTalvOptionWord(SkyMapperSettings& settings, const String& optionWord, const StringList& words,
                         int64_t index) {
    using qv::OptionStore;
    SkyMapperSettings& s = settings;
    // Built on each call because the rows hold addresses inside the given record. The number after
    // the word is its value count; for a plain array it must match the array's size, 2 for
    // qvTalvPlotRangeL and 7 for qvTalvXYLimL.
    const qv::OptionRow rows[] = {
        {"qvtkobsname", 1, OptionStore::Text, &s.qvTKObsName},
        {"qvtalvrah", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvRAH},
        {"qvtalvdecdeg", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvDecDeg},
        {"qvtalvaddrah", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvAddRAH},
        {"qvtalvadddecdeg", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvAddDecDeg},
        {"qvtalvdispgrid", 1, OptionStore::Integers, nullptr, &s.qvTalvDispGrid},
        {"qvtalvinput", 1, OptionStore::Integers, nullptr, &s.qvTalvInput},
        {"qvtalvvogain", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvVOGain},
        {"qvtalv400csv", 1, OptionStore::Integers, nullptr, &s.qvTalv400Csv},
        {"qvtalv500csv", 1, OptionStore::Integers, nullptr, &s.qvTalv500Csv},
        {"qvtalv520csv", 1, OptionStore::Integers, nullptr, &s.qvTalv520Csv},
        {"qvtalvballcsv", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvBallCsv},
        {"qvtalvgalcrossingglatcenter", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvGalCrossingGLatCenter},
        {"qvtalvgalcrossingglatnear", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvGalCrossingGLatNear},
        {"qvtalvgalcrossinggloncenter", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvGalCrossingGLonCenter},
        {"qvtalvgalcrossingglonnear", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvGalCrossingGLonNear},
        {"qvtalvhalftalldec", 1, OptionStore::Integers, nullptr, &s.qvTalvHalfTallDec},
        {"qvtalvmaskvalue", 1, OptionStore::Numbers, nullptr, nullptr, &s.qvTalvMaskValue},
        {"qvtalvthreads", 1, OptionStore::Integers, nullptr, &s.qvTalvThreads},
        {"qvtalvplotrangel", 2, OptionStore::Integers, nullptr, s.qvTalvPlotRangeL},
        {"qvtalvxyliml", 7, OptionStore::Numbers, nullptr, nullptr, s.qvTalvXYLimL},
        {"qvtalvradecnearnearl", 4, OptionStore::Caller},
        {"qvtalvmaskoutl", 3, OptionStore::Caller},
        {"qvtalvmaskin", 1, OptionStore::Caller},
    };
    const qv::OptionRow* row = qv::storeOptionRow(rows, optionWord, words, index);
    if (row == nullptr) return 0;
    const std::string_view word = row->word;
    // k counts from 1, the word right after the option, up to the row's value count; there is no
    // bounds check here.
    const auto value = [&](uint32_t k) -> const String& { return words[size_t(index + k)]; };
    if (word == "qvtalvradecnearnearl") {
        // Cleared first so that a repeated option replaces the four numbers instead of growing the
        // list to eight.
        settings.qvTalvRaDecNearNearL.clear();
        for (uint32_t k = 1; k <= 4; ++k) settings.qvTalvRaDecNearNearL.push_back(qv::optionNumber(value(k)));
    } else if (word == "qvtalvmaskoutl") {
        settings.qvTalvMaskOutLName = {value(1)};
        settings.qvTalvMaskOutLDec = {qv::optionNumber(value(2)), qv::optionNumber(value(3))};
    } else if (word == "qvtalvmaskin") {
        // Appends, unlike the two options above: each repeat adds another mask file, in reading
        // order.
        settings.qvTalvMaskIn.push_back(value(1));
    }
    // The option word counts as well: qvtalvmaskoutl with its 3 values returns 4.
    return int64_t(row->values) + 1;
}

}  // namespace qvtalv
