// Structural checks of a finished triangulation, shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "explorer_common/delaunay.h"
#include "explorer_common/predicates.h"

namespace qv::testing_delaunay {

// In-circle value of point p against triangle (a, b, c), in the form the
// legalisation uses; negative means p lies strictly inside the circumcircle.
// Exact for integer coordinates below about 2^12.
inline double inCircle(const double* c, int64_t a, int64_t b, int64_t t, int64_t p) {
    const double px = c[2 * p], py = c[2 * p + 1];
    const double ax = c[2 * a] - px, ay = c[2 * a + 1] - py;
    const double bx = c[2 * b] - px, by = c[2 * b + 1] - py;
    const double cx = c[2 * t] - px, cy = c[2 * t + 1] - py;
    const double ap = ax * ax + ay * ay, bp = bx * bx + by * by, cp = cx * cx + cy * cy;
    return ax * (by * cp - bp * cy) - ay * (bx * cp - bp * cx) + ap * (bx * cy - by * cx);
}

// Twins point back, every triangle has orient > 0 exactly, and the hull that the
// record keeps is closed, convex and made of exactly the unpaired
// half-edges. When emptyCircle is set, no finite point lies strictly inside
// a triangle's circumcircle, up to the absolute tolerance given (0 for exact
// integer cases).
inline void expectValidTriangulation(const DelaunayTriangulation& tri, bool emptyCircle,
                                     double tolerance = 0.0) {
    const Int64Array& t = tri.triangles;
    const Int64Array& h = tri.halfedges;
    ASSERT_EQ(t.size(), h.size());
    ASSERT_EQ(t.size() % 3, 0u);
    const double* c = tri.coords.data();
    int64_t unpaired = 0;
    for (size_t e = 0; e < h.size(); ++e) {
        ASSERT_GE(t[e], 0);
        ASSERT_LT(t[e], tri.pointCount);
        if (h[e] == -1) {
            ++unpaired;
            continue;
        }
        ASSERT_GE(h[e], 0);
        ASSERT_LT(size_t(h[e]), h.size());
        EXPECT_EQ(h[size_t(h[e])], int64_t(e)) << "half-edge " << e;
        // Opposite half-edges run along the same edge the other way.
        EXPECT_EQ(t[size_t(h[e])], t[size_t(nextHalfEdge(int64_t(e)))]);
    }
    for (size_t k = 0; k < t.size(); k += 3)
        EXPECT_GT(delaunayOrient(tri.coords, t[k], t[k + 1], t[k + 2]), 0) << "triangle " << k / 3;

    // The hull: a closed walk whose every turn is convex, with one hull
    // half-edge per hull edge.
    int64_t hullLength = 0;
    int64_t p = tri.hullStart;
    do {
        const int64_t q = tri.hullNext[size_t(p)], r = tri.hullNext[size_t(q)];
        EXPECT_EQ(tri.hullPrev[size_t(q)], p);
        EXPECT_GE(delaunayOrient(tri.coords, p, q, r), 0) << "hull turn at " << q;
        const int64_t e = tri.hullTri[size_t(p)];
        EXPECT_EQ(h[size_t(e)], -1);
        EXPECT_EQ(t[size_t(e)], p);
        EXPECT_EQ(t[size_t(nextHalfEdge(e))], q);
        p = q;
        ++hullLength;
        ASSERT_LE(hullLength, tri.pointCount);
    } while (p != tri.hullStart);
    EXPECT_EQ(hullLength, unpaired);

    if (!emptyCircle) return;
    for (size_t k = 0; k < t.size(); k += 3) {
        for (int64_t q = 0; q < tri.pointCount; ++q) {
            if (!std::isfinite(c[2 * q]) || !std::isfinite(c[2 * q + 1])) continue;
            const double v = inCircle(c, t[k], t[k + 1], t[k + 2], q);
            EXPECT_GE(v, -tolerance) << "point " << q << " inside triangle " << k / 3;
        }
    }
}

// Exact checks for input near degeneracy: each directed edge belongs to one
// triangle only (so an edge is shared by at most two, running opposite ways),
// and no finite point lies strictly inside a triangle's circumcircle by the
// exact in-circle sign. With expectValidTriangulation's positive exact
// orientations this is a Delaunay triangulation of the points it uses.
inline void expectExactlyDelaunay(const DelaunayTriangulation& tri) {
    const Int64Array& t = tri.triangles;
    std::vector<std::array<int64_t, 2>> edges;
    for (size_t e = 0; e < t.size(); ++e)
        edges.push_back({t[e], t[size_t(nextHalfEdge(int64_t(e)))]});
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end()) << "an edge runs twice the same way";
    const double* c = tri.coords.data();
    for (size_t k = 0; k < t.size(); k += 3) {
        for (int64_t q = 0; q < tri.pointCount; ++q) {
            if (!std::isfinite(c[2 * q]) || !std::isfinite(c[2 * q + 1])) continue;
            const int sign = inCircleSignExact(c[2 * q], c[2 * q + 1], c[2 * t[k]], c[2 * t[k] + 1],
                                               c[2 * t[k + 1]], c[2 * t[k + 1] + 1], c[2 * t[k + 2]],
                                               c[2 * t[k + 2] + 1]);
            EXPECT_GE(sign, 0) << "point " << q << " inside triangle " << k / 3;
            if (sign < 0) return;
        }
    }
}

// The triangles as sorted triples of point indices, sorted.
inline std::vector<std::array<int64_t, 3>> triangleSet(const Int64Array& t) {
    std::vector<std::array<int64_t, 3>> set;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        std::array<int64_t, 3> a = {t[k], t[k + 1], t[k + 2]};
        std::sort(a.begin(), a.end());
        set.push_back(a);
    }
    std::sort(set.begin(), set.end());
    return set;
}

}  // namespace qv::testing_delaunay
