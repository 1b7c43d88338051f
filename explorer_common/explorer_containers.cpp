#include "explorer_common/explorer_containers.h"

#include "runtime/files.h"

namespace qv {

String stringFromText(const char* text) { return text == nullptr ? String() : String(text); }

String concatText(const String& a, const String& b) { return a + b; }

String concatText(const String& a, const char* b) { return b == nullptr ? a : a + b; }

StringList makeStringList(const char* const* texts, int32_t count) {
    StringList list;
    if (count <= 0 || texts == nullptr) return list;
    list.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) list.push_back(stringFromText(texts[k]));
    return list;
}

void freeStringList(StringList& list) { StringList().swap(list); }

StringList& moveStringList(StringList& target, StringList& source) {
    if (&target == &source) return target;
    target = std::move(source);
    freeStringList(source);
    return target;
}

DoubleArray zeroDoubleArray(int64_t n) { return DoubleArray(size_t(n > 0 ? n : 0), 0.0); }

DoubleArray& assignDoubleArray(DoubleArray& target, const DoubleArray& source) {
    if (&target != &source) target = source;
    return target;
}

void resizeDoubleArray(DoubleArray& array, int64_t n) { array.resize(size_t(n > 0 ? n : 0), 0.0); }

NpzMember copyNpzMember(const NpzMember& source) { return source; }

void pushPointLists(std::vector<LineSeries>& lines, const LineSeries& series) { lines.push_back(series); }

double pairwiseSumContiguous(const double* values, int64_t n) { return pairwiseSum(values, n, 1); }

}  // namespace qv
