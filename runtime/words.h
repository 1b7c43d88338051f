// Splitting a text into its blank-separated words.
#pragma once

#include "runtime/containers.h"

namespace qv {

// Words of a text: separators are bytes 9..13 and 32; a NUL ends the text.
StringList splitWords(const char* text);
StringList splitWords(const String& text);

}  // namespace qv
