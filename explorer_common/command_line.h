// The command-line stage the sky mapper, the galaxy explorer and the
// longitude explorer share, on the suite's command-line walk (the data
// analysis plotter walks by other rules: every word not starting with "-q"
// is an input name).
#pragma once

#include "explorer_common/explorer_options.h"
#include "runtime/containers.h"

namespace qv {

// Prints "\n   <programWord>ArgumentsCommandLine ===============\n" and walks
// the words: an empty command line prints the help; empty words are passed
// over; a word starting with "#" ends the command line; any other word not
// starting with "-" is an input name. Of an option word its one or two
// leading dashes are dropped and A..Z lower-cased: "help" and "h" print the
// help; "qvdefaultsfile" reads the file named by the next word (when there is
// one) with defaultsOptionWord; then commandOptionWord is asked; a word it
// does not take is passed over when it starts with "qx" or "qvqv", otherwise
// the program stops with the unrecognised-command-word message.
void readExplorerCommandLine(const ExplorerProgram& program, const StringList& args,
                             const OptionRoutine& commandOptionWord, const OptionRoutine& defaultsOptionWord,
                             StringList& inputNames);

}  // namespace qv
