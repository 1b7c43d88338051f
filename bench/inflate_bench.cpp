// Inflate speed on a numpy savez_compressed archive shaped like the
// condenser's galactic-crossing archives: a 1024 x 361 float64 velocity matrix
// of smooth noisy spectra, a 181 x 361 int64 count grid that is mostly zeros,
// 361 int64 counts and a few scalars. Speed is counted in megabytes of
// inflated output per second; the goal is at least 150 MB/s.
//
// Run: build/bench/inflate_bench [archive.npz] [runs]
// Without an archive, one is written with /usr/bin/python3 and numpy into
// the current folder as inflate_bench_Gal.npz.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/inflate.h"
#include "codec/npz_reader.h"
#include "runtime/bytes.h"
#include "runtime/files.h"

namespace {

const char* kMakeArchive = R"(
import numpy as np
rng = np.random.default_rng(1)
bins, lons = 1024, 361
v = np.linspace(-1, 1, bins)[:, None]
l = np.linspace(-np.pi, np.pi, lons)[None, :]
spectra = 100 + 40 * np.exp(-((v - 0.3 * np.sin(l)) / 0.1) ** 2) + rng.normal(0, 0.5, (bins, lons))
counts = np.zeros((181, 361), dtype=np.int64)
counts[80:100, :] = rng.integers(0, 30, (20, 361))
np.savez_compressed('inflate_bench_Gal.npz', velGLonP180=spectra,
    velGLonP180Count=counts.sum(axis=0), galDecP90GLonP180Count=counts,
    fileFreqMin=np.float64(1419.2), fileFreqMax=np.float64(1421.7),
    fileFreqBinQty=np.float64(bins), fileObsName=np.array('Bench observatory'))
)";

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    if (path.empty()) {
        const std::string command = "/usr/bin/python3 -c \"" + std::string(kMakeArchive) + "\"";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not write the archive with /usr/bin/python3 and numpy\n");
            return 1;
        }
        path = "inflate_bench_Gal.npz";
    }
    qv::String file;
    if (!qv::readWholeFile(path, file)) {
        std::fprintf(stderr, "can not read %s\n", path.c_str());
        return 1;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());

    // The deflated members, found through the archive reader's own result
    // (their sizes) and the local headers.
    std::vector<qv::NpzMember> members;
    if (!qv::readNpzMembersFromBytes(bytes, members)) {
        std::fprintf(stderr, "%s is not a readable archive\n", path.c_str());
        return 1;
    }
    uint64_t outputPerRun = 0;
    for (const qv::NpzMember& m : members) outputPerRun += m.data.size();

    // Raw inflate alone: the deflated data of each member, located by its
    // local header in file order.
    struct Stream {
        const uint8_t* data;
        int64_t size;
    };
    std::vector<Stream> streams;
    uint64_t pos = 0;
    for (;;) {
        uint32_t signature = 0;
        if (!qv::readU32LE(bytes, pos, &signature) || signature != 0x04034b50) break;
        uint16_t method = 0, nameLength = 0, extraLength = 0;
        uint32_t compressed = 0;
        qv::readU16LE(bytes, pos + 8, &method);
        qv::readU32LE(bytes, pos + 18, &compressed);
        qv::readU16LE(bytes, pos + 26, &nameLength);
        qv::readU16LE(bytes, pos + 28, &extraLength);
        const uint64_t start = pos + 30 + nameLength + extraLength;
        if (compressed == 0xFFFFFFFF) {  // numpy writes ZIP64 local sizes
            uint64_t c64 = 0;
            qv::readU64LE(bytes, pos + 30 + nameLength + 4 + 8, &c64);
            compressed = uint32_t(c64);
        }
        if (method == 8) streams.push_back({bytes.data() + start, int64_t(compressed)});
        pos = start + compressed;
    }

    qv::ByteArray out;
    double best = 1e300;
    uint64_t inflated = 0;
    for (int r = 0; r < runs; ++r) {
        inflated = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const Stream& s : streams) {
            out.clear();
            if (!qv::inflateRaw(s.data, s.size, out)) {
                std::fprintf(stderr, "inflate failed\n");
                return 1;
            }
            inflated += out.size();
        }
        best = std::min(best, secondsSince(t0));
    }
    std::printf("inflateRaw: %zu streams, %.1f MB out of %.1f MB, best of %d runs %.2f ms: %.0f MB/s\n",
                streams.size(), inflated / 1e6, file.size() / 1e6, runs, best * 1e3, inflated / 1e6 / best);

    best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        members.clear();
        if (!qv::readNpzMembersFromBytes(bytes, members)) return 1;
        best = std::min(best, secondsSince(t0));
    }
    std::printf("readNpzMembers (with CRC-32): %.1f MB, %.2f ms: %.0f MB/s\n", outputPerRun / 1e6, best * 1e3,
                outputPerRun / 1e6 / best);
    return 0;
}
