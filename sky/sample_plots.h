// plotPrep and the sample-column plots 010 to 100: each kept sample column
// against the sample number, with its statistics lines.
#pragma once

#include "plot/plot_context.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// The footer (title of every plot): two blanks, the base name of the last
// file, eleven blanks, the observatory name, ten blanks and the revision tag
// in parentheses.
String plotFooterText(const String& fileNameLast, const String& observatoryName);

// Prints its progress line, sets the last sample index and the footer (also
// as the title of every later figure), then runs the candidates 010 to 100.
void plotPrep(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

// The maximum, optionally the average, and the minimum of a column, one line
// each ("<name>Max = ...", after 25 blanks); a NaN anywhere prints "nan".
String maxAvgMinText(const char* name, const DoubleArray& column, bool withAverage);

// One column plot. An empty xLabel draws a line over the sample index with
// the sample-number label; otherwise dots with that label.
struct ColumnPlot {
    String fileName;
    const DoubleArray* column = nullptr;
    String xLabel;
    bool fixedYRange = false;
    double yMin = 0.0;
    double yMax = 0.0;
    const char* colourName = "green";
    String yLabel;
    bool horizontalLines = false;  // a red line at each distinct value
};
void qvTalvPlotColumnBySample(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots,
                              const ColumnPlot& plot);

// The ticks and labels of the sample axis for a sample count: nice ticks over
// -5 % .. 105 % of the index range, every tick but the last relabelled with
// its whole value in thousands form, those below 0 or above the count
// removed.
SampleAxis buildSampleAxis(int64_t count);

}  // namespace qvtalv
