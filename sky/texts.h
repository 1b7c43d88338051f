// The texts of qvTalv whose wording is this program's own: revision text,
// footer tag and the labels of the closing report. They describe this program
// and its suite only.
#pragma once

#include <span>

namespace qvtalv {

// After " programRevision = " in the start lines, the help and the closing report.
inline constexpr const char kProgramRevision[] = "qvTalv (qvTK suite sky mapper, revision 1.0)";
// Inside the parentheses that end the footer (title) of every plot.
inline constexpr const char kFooterRevisionTag[] = "qvTalv of the qvTK suite, revision 1.0";

// The 111 lines of the help table.
std::span<const char* const> skyMapperHelpLines();

}  // namespace qvtalv
