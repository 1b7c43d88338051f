/*
 * Produces the text printed around a run: the start lines go straight to the output, while the
 * closing report is returned as a string whose clock time is read when it is built.
 */
#include "explorer_common/run_texts.h"

#include <cstdio>

#include "runtime/calendar.h"
#include "runtime/text.h"

namespace qv {

void printExplorerStartLines(const ExplorerProgram& program) {
    printOut("\n         For help, run\n            %s -help\n\n%s\n", program.programWord, String(49, '=').c_str());
    std::fflush(stdout);
    printOut(" Local time = %s\n", localTimeText().c_str());
    printOut(" programRevision = %s\n\n", program.revisionText);
}

String tookText(double elapsedSeconds, MinutesOf minutes) {
    const int64_t seconds = truncToInt64(elapsedSeconds);
    // For 9.5 elapsed seconds the printed seconds are 9, and the minutes come from either 9 / 60 =
    // 0.15 or 9.5 / 60 = 0.158, so the single printed decimal can differ.
    const double minuteCount = minutes == MinutesOf::WholeSeconds ? double(seconds) / 60.0 : elapsedSeconds / 60.0;
    return formatString(" took %lld seconds = %1.1f minutes\n", (long long)seconds, cleanNan(minuteCount));
}

String commandClosingText(const String& commandString, double elapsedSeconds, const char* revisionText) {
    String text = String("\n That ") + kExplorerLanguageName + " command\n   " + commandString + "\n";
    text += tookText(elapsedSeconds, MinutesOf::WholeSeconds);
    text += " Now = " + localTimeText() + "\n";
    text += String("\n programRevision = ") + revisionText + "\n";
    return text;
}

}  // namespace qv
