// The time study of one per-sample column of a .qvb table, written by the
// condenser into its study file and by the data analysis plotter into its
// own: the column's largest, mean and smallest value and the samples that
// stand out (the 20 highest, the 20 lowest, the 20 largest jumps between
// neighbours), each with its place in the column's range in percent, and
// ready-made options for the next run. Plain text from numbers, so both
// programs can see it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "runtime/containers.h"
#include "codec/qvb_columns.h"

namespace qv {

// The length of each list.
inline constexpr int64_t kStudyListLength = 20;

// The lists of a study, in the order they are written.
enum class StudyList { Highest, Lowest, Changes };

// The column studied.
struct StudiedColumn {
    std::string_view fileName;  // named in the heading
    std::string_view name;      // before "Max = ", " = " and "Delta = "
    int64_t column = 0;         // its .qvb column: the heading repeats column - 10 five times
};

// What the programs' studies do differently.
struct TimeStudyForm {
    double flatScale = 1.0;     // the percent scale of a column whose values are all equal
    std::string_view valueGap;  // between a value and its percent
    // The text between "sample N" and the name.
    std::function<String(int64_t sample)> sampleNote;
    // The lines after a list that is not empty; samples are the listed ones
    // in list order (for the changes, the sample after each jump).
    std::function<String(StudyList list, std::span<const int64_t> samples)> hints;
};

// The study of one column's values (sample k at index k). The highest list
// runs from the highest value (of equal values the later sample first), the
// lowest from the lowest (the earlier first), the changes from the largest
// jump (the later first). A NaN value makes the largest, mean and smallest
// value NaN. A highest-list value below 95 % of the range and a lowest-list
// value above 5 % are marked; a value exactly at a mark is not. Lines come in
// blocks of five.
String timeStudyText(std::span<const double> values, const StudiedColumn& studied, const TimeStudyForm& form);

// The ten columns a study file looks at, in pairs by signal: the signal's
// word in the study file, the name its columns start with and the average
// and maximum column.
struct TimeStudyGroup {
    const char* word;
    const char* signal;
    int64_t avgColumn;
    int64_t maxColumn;
};
inline constexpr TimeStudyGroup kTimeStudyGroups[] = {
    {"ant", "Ant", qvb::kColAntAvg, qvb::kColAntMax},
    {"ref", "Ref", qvb::kColRefAvg, qvb::kColRefMax},
    {"antB", "AntB", qvb::kColAntBAvg, qvb::kColAntBMax},
    {"antRB", "AntRB", qvb::kColAntRBAvg, qvb::kColAntRBMax},
    {"antXTVT", "AntXTVT", qvb::kColAntXTVTAvg, qvb::kColAntXTVTMax},
};

}  // namespace qv
