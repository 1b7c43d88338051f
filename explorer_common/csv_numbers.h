// The numbers of the explorers' CSV files: every value in printf's "%.18e"
// form, so a file reads back to the same doubles.
#pragma once

#include <span>

#include "runtime/containers.h"
#include "runtime/files.h"

namespace qv {

// Appends printf's "%.18e" text of the value; "nan" for any NaN, "inf" and
// "-inf".
void appendCsvNumber(String& text, double value);

// Appends the values separated by commas and a newline.
void appendCsvRow(String& text, std::span<const double> fields);

// Writes one such row into the file's own pending bytes.
void writeCsvRow(OutputFile& out, std::span<const double> fields);

}  // namespace qv
