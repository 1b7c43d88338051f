// The identification texts of qvMerk: the start banner, the revision text, the
// caption's identification text and the help lines whose wording is this
// program's own. They describe this program and its suite only.
#pragma once

namespace qvmerk {

// The revision text, after " programRevision = " in the help text, the study
// text, the closing report and the .qvb header.
inline constexpr const char kProgramRevision[] = "qvMerk (qvTK suite data condenser, revision 1.0)";

// The two lines of the start banner; the second ends with the help hint.
inline constexpr const char kBannerProgramLine[] =
    "qvMerk   data condenser of the qvTK radio astronomy suite";
inline constexpr const char kBannerRevisionLine[] =
    " qvTK suite, qvMerk revision 1.0   Use  -h  for help.";

// The two indented lines of the closing banner, between five newlines before
// and after them.
inline constexpr const char kClosingBannerLine1[] = "        qvTK suite for 21-cm hydrogen line radio astronomy";
inline constexpr const char kClosingBannerLine2[] = "        qvMerk data condenser, revision 1.0";

// Inside the parentheses at the end of every figure's caption.
inline constexpr const char kCaptionIdentification[] = "qvMerk of the qvTK suite";

// Help: the explanations of the 087 exports for outside plotting tools, the
// precise astronomy method, and the two closing lines.
inline constexpr const char kHelp087CsvMeshText[] =
    "create qvMerk087 .csv file of 3-D plot data, for outside 3-D graphing tools";
inline constexpr const char kHelp087CsvSimpleText[] =
    "create simpler qvMerk087 .csv file format, for outside plotting tools";
inline constexpr const char kHelpAstroMathPreciseLine[] =
    "      -qvMerkAstroMath  2:    using precise astronomy math (slower)";
inline constexpr const char kHelpClosingLine1[] =
    "          qvMerk is the data condenser of the qvTK suite of programs";
inline constexpr const char kHelpClosingLine2[] =
    "          for 21-cm hydrogen line radio astronomy";

}  // namespace qvmerk
