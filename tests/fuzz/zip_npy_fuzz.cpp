// Fuzz target: any bytes as an NPZ archive, every member then decoded as an
// NPY array, and the bytes themselves decoded as one NPY image. Nothing may
// read outside its buffer, and a decoded numeric array always holds one value
// per element of its shape.
#include <cstddef>
#include <cstdint>

#include "codec/npy_reader.h"
#include "codec/npz_reader.h"

namespace {

void checkArray(const qv::NpyArray& array) {
    if (array.descr.size() >= 2 && array.descr[1] == 'U') return;
    uint64_t count = 1;
    for (int64_t d : array.shape) count *= uint64_t(d);
    if (count != array.values.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::vector<qv::NpzMember> members;
    if (qv::readNpzMembersFromBytes(bytes, members, uint64_t(1) << 26)) {
        for (const qv::NpzMember& m : members) {
            qv::NpyArray array;
            if (qv::readNpyArray(members, m.name, array)) checkArray(array);
        }
    }
    qv::NpyArray array;
    if (qv::decodeNpyImage(bytes, array)) checkArray(array);
    return 0;
}
