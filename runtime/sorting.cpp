#include "runtime/sorting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

int compareDoubles(double a, double b) {
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    if (aNan || bNan) return int(aNan) - int(bNan);  // NaN after every number
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int compareStrings(const String& a, const String& b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.c_str());
    while (*x && *x == *y) ++x, ++y;
    return int(*x) - int(*y);
}

void sortDoubles(DoubleArray& values) {
    std::stable_sort(values.begin(), values.end(),
                     [](double a, double b) { return compareDoubles(a, b) < 0; });
}

void sortStrings(StringList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const String& a, const String& b) { return compareStrings(a, b) < 0; });
}

Int64Array argsortValues(const double* values, int64_t n) {
    if (n < 1) return {};
    // Sort (key, index) pairs: the keys are read once, and the pairs sort by
    // key then index, which is the stable order without a stable sort.
    struct Keyed {
        double key;
        int64_t index;
    };
    std::vector<Keyed> keyed(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double v = values[i];
        keyed[size_t(i)] = {std::isnan(v) ? HUGE_VAL : v, i};
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    Int64Array order(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) order[size_t(i)] = keyed[size_t(i)].index;
    return order;
}

Int64Array argsortEnd(const double* values, int64_t n, int64_t count, bool fromTop) {
    const int64_t m = std::min(std::max<int64_t>(count, 0), std::max<int64_t>(n, 0));
    if (m == 0) return {};
    auto key = [values](int64_t i) { return std::isnan(values[i]) ? HUGE_VAL : values[i]; };
    // True when a comes before b in argsortValues' order.
    auto before = [&key](int64_t a, int64_t b) {
        const double ka = key(a), kb = key(b);
        return ka < kb || (ka == kb && a < b);
    };
    // The m best seen so far, best first: "better" is earlier in the order
    // for the first entries, later for the last ones.
    auto better = [&](int64_t a, int64_t b) { return fromTop ? before(b, a) : before(a, b); };
    Int64Array best;
    best.reserve(size_t(m));
    for (int64_t i = 0; i < n; ++i) {
        if (int64_t(best.size()) == m && !better(i, best.back())) continue;
        if (int64_t(best.size()) == m) best.pop_back();
        auto at = std::upper_bound(best.begin(), best.end(), i, better);
        best.insert(at, i);
    }
    return best;
}

}  // namespace qv
