// Fuzz target: any bytes as an archive read the way the explorers read theirs
// (only the requested members, each under its shape rule) with the real
// 4 GB caps. The rules here bound every array to a few megabytes, so with
// -malloc_limit_mb=64 any larger allocation is memory taken from what the
// archive declares (a member's size, a refused shape, an unread member)
// instead of from what the program accepts. Inputs up to 256 KB inflate to a
// quarter of a gigabyte.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/npz_reader.h"

namespace {

bool velocityMatrix(const qv::Int64Array& shape, uint64_t) {
    return shape.size() == 2 && shape[1] == 361 && shape[0] >= 2 && shape[0] <= 1000;
}
bool lonColumns(const qv::Int64Array&, uint64_t count) { return count == 361; }
bool decCells(const qv::Int64Array&, uint64_t count) { return count == 181 * 361; }
bool maskCells(const qv::Int64Array&, uint64_t count) { return count == 361 * 721; }

const qv::NpzRequest kRequests[] = {
    {"velGLonP180", {velocityMatrix}},      {"velGLonP180Count", {lonColumns}},
    {"galDecP90GLonP180Count", {decCells}}, {"maskGalactic", {maskCells}},
    {"fileObsName", {nullptr, 1}},          {"fileFreqMin", {nullptr, 1}},
    {"qvMerkGalCrossingGLonCenter", {nullptr, 1}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<qv::NpzArray> arrays;
    if (!qv::readNpzArraysFromBytes(std::span<const uint8_t>(data, size), kRequests, arrays)) return 0;
    for (size_t k = 0; k < arrays.size(); ++k) {
        const qv::NpzArray& a = arrays[k];
        const bool text = a.array.descr.size() >= 2 && a.array.descr[1] == 'U';
        if (a.status != qv::NpzArrayStatus::Read) {
            if (!a.array.values.empty()) __builtin_trap();
            continue;
        }
        uint64_t count = 1;
        for (int64_t d : a.array.shape) count *= uint64_t(d);
        const qv::NpyRule& rule = kRequests[k].rule;
        if (rule.fits != nullptr && !rule.fits(a.array.shape, count)) __builtin_trap();
        const uint64_t expected = text ? 0 : std::min(count, rule.maxValues);
        if (a.array.values.size() != expected) __builtin_trap();
    }
    return 0;
}
