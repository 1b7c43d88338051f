// The frequency study: a report on one spectrum by frequency bin (the per-bin
// average or maximum of a signal over its samples) that helps the observer
// find bins spoiled by interference. It lists the 20 highest bins, the 5
// lowest and the 5 largest jumps between neighbouring bins, each with its
// value and its place in the spectrum's range in percent, marks the high bins
// that lie below 95 % of the range, and suggests the hide option for them.
#pragma once

#include <span>
#include <string_view>

#include "runtime/containers.h"

namespace qvmerk {

using qv::String;

// What one study is about.
struct FrequencyStudyNames {
    std::string_view title;       // heading on the first line
    std::string_view signalName;  // in the section headings ("Ant")
    std::string_view valueName;   // in front of each listed value ("antByFreqBinSumAvg")
    std::string_view hideOption;  // the option word of the suggestions ("-qvMerkAntFreqBinHide")
    bool flatCheck = false;       // a spectrum of zero range only gets "did not change"
};

// The whole study text: "\n  " + dataFileName + "  " + title + "\n", then the
// sections. It ends without a newline, except for a one-bin spectrum, whose
// text ends with the last section heading. A spectrum of no bins gives the
// section headings only.
String frequencyStudy(std::string_view dataFileName, std::span<const double> values,
                      const FrequencyStudyNames& names);

// Prints the study (the data file name cut and cleaned for the console) and a
// newline, and appends "\n\n\n\n" and the study with the name as it is to
// studyText, the text kept for the study file.
void printFrequencyStudy(std::string_view dataFileName, std::span<const double> values,
                         const FrequencyStudyNames& names, String& studyText);

// The first study of a run: prints it as printFrequencyStudy does and starts
// studyText afresh with the banner and the study.
void startFrequencyStudy(std::string_view dataFileName, std::span<const double> values,
                         const FrequencyStudyNames& names, String& studyText);

// The banner that opens the frequency-study part of the study file: four
// newlines, three rules of 76 "=", three newlines.
String frequencyStudyBanner();

}  // namespace qvmerk
