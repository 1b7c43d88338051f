#include "sky/settings.h"

#include <cstdlib>
#include <string_view>

#include "explorer_common/explorer_options.h"
#include "explorer_common/option_values.h"
#include "runtime/text.h"

namespace qvtalv {

namespace {

enum class Kind { Word, Number, Integer };

// The one-value options: the word, its kind and where its value goes.
struct ScalarOption {
    const char* word;
    Kind kind;
    String SkyMapperSettings::*text;
    double SkyMapperSettings::*number;
    int64_t SkyMapperSettings::*integer;
};

using S = SkyMapperSettings;
const ScalarOption kScalarOptions[] = {
    {"qvtkobsname", Kind::Word, &S::qvTKObsName, nullptr, nullptr},
    {"qvtalvrah", Kind::Number, nullptr, &S::qvTalvRAH, nullptr},
    {"qvtalvdecdeg", Kind::Number, nullptr, &S::qvTalvDecDeg, nullptr},
    {"qvtalvaddrah", Kind::Number, nullptr, &S::qvTalvAddRAH, nullptr},
    {"qvtalvadddecdeg", Kind::Number, nullptr, &S::qvTalvAddDecDeg, nullptr},
    {"qvtalvdispgrid", Kind::Integer, nullptr, nullptr, &S::qvTalvDispGrid},
    {"qvtalvinput", Kind::Integer, nullptr, nullptr, &S::qvTalvInput},
    {"qvtalvvogain", Kind::Number, nullptr, &S::qvTalvVOGain, nullptr},
    {"qvtalv400csv", Kind::Integer, nullptr, nullptr, &S::qvTalv400Csv},
    {"qvtalv500csv", Kind::Integer, nullptr, nullptr, &S::qvTalv500Csv},
    {"qvtalv520csv", Kind::Integer, nullptr, nullptr, &S::qvTalv520Csv},
    {"qvtalvballcsv", Kind::Number, nullptr, &S::qvTalvBallCsv, nullptr},
    {"qvtalvgalcrossingglatcenter", Kind::Number, nullptr, &S::qvTalvGalCrossingGLatCenter, nullptr},
    {"qvtalvgalcrossingglatnear", Kind::Number, nullptr, &S::qvTalvGalCrossingGLatNear, nullptr},
    {"qvtalvgalcrossinggloncenter", Kind::Number, nullptr, &S::qvTalvGalCrossingGLonCenter, nullptr},
    {"qvtalvgalcrossingglonnear", Kind::Number, nullptr, &S::qvTalvGalCrossingGLonNear, nullptr},
    {"qvtalvhalftalldec", Kind::Integer, nullptr, nullptr, &S::qvTalvHalfTallDec},
    {"qvtalvmaskvalue", Kind::Number, nullptr, &S::qvTalvMaskValue, nullptr},
    {"qvtalvthreads", Kind::Integer, nullptr, nullptr, &S::qvTalvThreads},
};

}  // namespace

void qvTalvInitDefaults(SkyMapperSettings& settings) { settings = SkyMapperSettings{}; }

int64_t qvTalvOptionWord(SkyMapperSettings& settings, const String& optionWord, const StringList& words,
                         int64_t index) {
    const qv::OptionCursor cursor{.position = index, .words = &words, .name = &optionWord, .writers = nullptr};
    auto value = [&](uint32_t n) -> const String& { return words[size_t(qv::nextOptionValue(cursor, n))]; };

    for (const ScalarOption& option : kScalarOptions) {
        if (optionWord != option.word) continue;
        const String& word = value(1);
        switch (option.kind) {
            case Kind::Word: settings.*option.text = word; break;
            case Kind::Number: settings.*option.number = qv::optionNumber(word); break;
            case Kind::Integer: settings.*option.integer = qv::optionInteger(word); break;
        }
        return 2;
    }
    if (optionWord == "qvtalvradecnearnearl") {
        DoubleArray values;
        for (uint32_t n = 1; n <= 4; ++n) values.push_back(qv::optionNumber(value(n)));
        settings.qvTalvRaDecNearNearL = values;
        return 5;
    }
    if (optionWord == "qvtalvplotrangel") {
        const int64_t low = qv::optionInteger(value(1));
        const int64_t high = qv::optionInteger(value(2));
        settings.qvTalvPlotRangeL[0] = low;
        settings.qvTalvPlotRangeL[1] = high;
        return 3;
    }
    if (optionWord == "qvtalvmaskoutl") {
        const String name = value(1);
        const double from = qv::optionNumber(value(2));
        const double to = qv::optionNumber(value(3));
        settings.qvTalvMaskOutLName = {name};
        settings.qvTalvMaskOutLDec = {from, to};
        return 4;
    }
    if (optionWord == "qvtalvmaskin") {
        settings.qvTalvMaskIn.push_back(value(1));
        return 2;
    }
    if (optionWord == "qvtalvxyliml") {
        double values[7];
        for (uint32_t n = 1; n <= 7; ++n) values[n - 1] = qv::optionNumber(value(n));
        for (int i = 0; i < 7; ++i) settings.qvTalvXYLimL[i] = values[i];
        return 8;
    }
    return 0;
}

}  // namespace qvtalv
