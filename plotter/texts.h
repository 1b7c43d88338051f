// The texts of qvVesk whose wording is this program's own: revision,
// identification in plot titles, command-line labels and two help lines.
// They describe this program and its suite only.
#pragma once

namespace qvvesk {

// After " programRevision = " in the start lines, the help and the closing text.
inline constexpr const char kProgramRevision[] = "qvVesk (qvTK suite data analysis plotter, revision 1.0)";

// Inside the parentheses at the end of every plot title.
inline constexpr const char kTitleIdentification[] = "qvVesk of the qvTK suite";

// The label before commandString in the settings echo.
inline constexpr const char kEchoCommandLabel[] = "\n   commandString = ";
// The line that introduces the command line in the closing text.
inline constexpr const char kClosingCommandLabel[] = " This run's command line:";

// Help line 12 and the threads help line.
inline constexpr const char kHelpProvenanceLine[] =
    "  (part of the qvTK suite; reads the .qvb files that qvMerk writes; needs no other software)";
inline constexpr const char kHelpThreadsLine[] =
    "    -qvVeskThreads        4          (threads writing .png files, default = CPU cores - 1, "
    "an option of this version only)";

}  // namespace qvvesk
