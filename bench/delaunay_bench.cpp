// Delaunay triangulation of 10^6 uniformly random points on one core, timed
// beside scipy.spatial.Delaunay on the very same points in the same run.
// Goal: under 1.5 s, and at least 3 times faster than scipy.
// Run: build/bench/delaunay_bench [folder for the point file] [runs] [points]
// scipy runs with /usr/bin/python3 (QV_PYTHON overrides it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "explorer_common/delaunay.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const long long n = argc > 3 ? std::max(3LL, atoll(argv[3])) : 1000000LL;

    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    qv::DoubleArray coords(size_t(2 * n));
    for (double& v : coords) v = u(rng);

    double best = 1e300;
    size_t triangles = 0;
    for (int run = 0; run < runs; ++run) {
        qv::DelaunayTriangulation tri;
        const auto start = std::chrono::steady_clock::now();
        const bool built = qv::delaunayTriangulate(tri, coords);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!built) {
            fprintf(stderr, "triangulation failed\n");
            return 1;
        }
        best = std::min(best, seconds);
        triangles = tri.triangles.size() / 3;
    }
    printf("delaunayTriangulate  %lld points  %zu triangles  best of %d: %.3f s\n", n, triangles, runs, best);

    // scipy on the same points, timed inside Python around the call alone.
    const std::string pointFile = folder + "/delaunay_bench_points.bin";
    FILE* f = fopen(pointFile.c_str(), "wb");
    if (!f || fwrite(coords.data(), sizeof(double), coords.size(), f) != coords.size() || fclose(f) != 0) {
        fprintf(stderr, "Can not write %s\n", pointFile.c_str());
        return 1;
    }
    const char* python = getenv("QV_PYTHON");
    // Best of the same number of runs as ours.
    const std::string command = std::string(python ? python : "/usr/bin/python3") +
        " -c \"import sys, time, numpy as np; from scipy.spatial import Delaunay; "
        "p = np.fromfile(sys.argv[1]).reshape(-1, 2); best = 1e300\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    t = time.perf_counter(); d = Delaunay(p); best = min(best, time.perf_counter() - t)\n"
        "print('%.3f %d' % (best, len(d.simplices)))\" " + pointFile + " " + std::to_string(runs);
    FILE* pipe = popen(command.c_str(), "r");
    double scipySeconds = 0.0;
    long long scipyTriangles = 0;
    const bool read = pipe && fscanf(pipe, "%lf %lld", &scipySeconds, &scipyTriangles) == 2;
    if (pipe) pclose(pipe);
    remove(pointFile.c_str());
    if (!read) {
        fprintf(stderr, "scipy did not run: %s\n", command.c_str());
        return 1;
    }
    printf("scipy.spatial.Delaunay  %lld points  %lld triangles  best of %d: %.3f s\n", n, scipyTriangles, runs,
           scipySeconds);
    printf("speed-up %.1fx  (goals: under 1.5 s, at least 3x)\n", scipySeconds / best);
    return 0;
}
