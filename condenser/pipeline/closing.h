// The last stage of a run: every PNG writer joined, the study file written
// (the reading notes, ten time studies, the frequency studies and the closing
// report), the closing report printed, and the closing banner.
#pragma once

#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// studyText, the five groups of two time studies (columns 10 to 19, each
// group after a rule of 76 "=" and its signal word) and the closing rule.
String timeStudiesText(const CondenserState& state);

// The closing report: sample counts, the command as typed, the elapsed time
// (elapsedText), the local time (weekday, month, day and clock, without the
// year) and the revision.
String closingReportText(const CondenserState& state, const String& elapsedText, std::string_view localTime);

// Driver stage. A study file that can not be opened stops the run with "Can
// not open " + name, a failed write with "Can not write " + name; the file
// of an earlier run stays whole in both cases.
void closingStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
