// Sweep-hull Delaunay triangulation: points are added in order of their
// distance from a seed triangle's circumcentre, each new point is joined to
// the part of the convex hull it sees, and every new edge is legalised by
// edge flips. The orientation and in-circle decisions take the exact signs
// of their determinants (explorer_common/predicates.h), so near-collinear and
// near-cocircular points cannot fold a triangle over another.
#include "explorer_common/delaunay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "explorer_common/predicates.h"
#include "runtime/text.h"

namespace qv {

namespace {

// Two points this close in both coordinates count as one.
constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52

// Squared circumradius of (a, b, c) relative to a; the largest finite double
// when the three points are on one line (exactly, or as far as the rounded
// determinant can tell) or two of them coincide.
inline double circumradius2(double ax, double ay, double bx, double by, double cx, double cy) {
    const double dx = bx - ax, dy = by - ay, gx = cx - ax, gy = cy - ay;
    const double bl = dx * dx + dy * dy, cl = gx * gx + gy * gy;
    const double d = dx * gy - dy * gx;
    if (!(bl > 0.0) || !(cl > 0.0) || d == 0.0 || orientSign(ax, ay, bx, by, cx, cy) == 0)
        return std::numeric_limits<double>::max();
    const double rx = (gy * bl - dy * cl) * 0.5 / d;
    const double ry = (dx * cl - gx * bl) * 0.5 / d;
    return rx * rx + ry * ry;
}

inline bool usable(const double* c, int64_t k) {
    return std::isfinite(c[2 * k]) && std::isfinite(c[2 * k + 1]);
}

inline bool near(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) <= kEpsilon && std::fabs(ay - by) <= kEpsilon;
}

// Bucket of (x, y) by its pseudo-angle about the centre. A point at the
// centre has pseudo-angle 0; a non-finite angle also lands in a valid bucket.
int64_t hashKey(const DelaunayTriangulation& tri, double x, double y) {
    const double dx = x - tri.centerX, dy = y - tri.centerY;
    const double sum = std::fabs(dx) + std::fabs(dy);
    const double p = sum == 0.0 ? 0.0 : dx / sum;
    const double a = dy > 0.0 ? 3.0 - p : 1.0 + p;
    const int64_t k = truncToInt64(std::floor(double(tri.hashSize) * (a * 0.25)));
    int64_t bucket = k % tri.hashSize;
    if (bucket < 0) bucket += tri.hashSize;
    return bucket;
}

// linkHalfEdge for half-edges that already have their entries.
inline void pairHalfEdges(int64_t* halfedges, int64_t a, int64_t b) {
    halfedges[a] = b;
    if (b != -1) halfedges[b] = a;
}

void clearResult(DelaunayTriangulation& tri) {
    Int64Array().swap(tri.triangles);
    Int64Array().swap(tri.halfedges);
}

// Sort key of one point: distance from the centre, then x, then y.
struct SweepKey {
    double dist;
    double x;
    double y;
    int64_t index;
};

}  // namespace

int delaunayOrient(std::span<const double> coords, int64_t p, int64_t a, int64_t b) {
    const double* c = coords.data();
    return orientSign(c[2 * p], c[2 * p + 1], c[2 * a], c[2 * a + 1], c[2 * b], c[2 * b + 1]);
}

void linkHalfEdge(DelaunayTriangulation& tri, int64_t a, int64_t b) {
    Int64Array& h = tri.halfedges;
    if (a == int64_t(h.size())) h.push_back(b);
    else h[size_t(a)] = b;
    if (b != -1) {
        if (b == int64_t(h.size())) h.push_back(a);
        else h[size_t(b)] = a;
    }
}

int64_t addTriangle(DelaunayTriangulation& tri, int64_t i0, int64_t i1, int64_t i2,
                    int64_t a, int64_t b, int64_t c) {
    const int64_t t = int64_t(tri.triangles.size());
    tri.triangles.push_back(i0);
    tri.triangles.push_back(i1);
    tri.triangles.push_back(i2);
    linkHalfEdge(tri, t, a);
    linkHalfEdge(tri, t + 1, b);
    linkHalfEdge(tri, t + 2, c);
    return t;
}

int64_t legalizeEdge(DelaunayTriangulation& tri, int64_t a) {
    const double* coords = tri.coords.data();
    int64_t* triangles = tri.triangles.data();
    Int64Array& stack = tri.edgeStack;
    size_t depth = 0;
    int64_t ar = 0;
    while (true) {
        ar = prevHalfEdge(a);
        const int64_t b = tri.halfedges[size_t(a)];
        bool flip = false;
        if (b != -1 && tri.flipsLeft > 0) {
            const int64_t al = nextHalfEdge(a);
            const int64_t bl = prevHalfEdge(b);
            const int64_t p0 = triangles[ar], pr = triangles[a], pl = triangles[al],
                          p1 = triangles[bl];
            // p1 strictly inside the circumcircle of (p0, pr, pl): flip.
            if (inCircleSign(coords[2 * p1], coords[2 * p1 + 1], coords[2 * p0], coords[2 * p0 + 1],
                             coords[2 * pr], coords[2 * pr + 1], coords[2 * pl], coords[2 * pl + 1]) < 0) {
                flip = true;
                --tri.flipsLeft;
                triangles[a] = p1;
                triangles[b] = p0;
                const int64_t h = tri.halfedges[size_t(bl)];
                if (h == -1) {
                    // bl was a hull edge: the hull now reaches it through a.
                    int64_t e = tri.hullStart;
                    int64_t steps = tri.pointCount;
                    do {
                        if (tri.hullTri[size_t(e)] == bl) {
                            tri.hullTri[size_t(e)] = a;
                            break;
                        }
                        e = tri.hullPrev[size_t(e)];
                    } while (e != tri.hullStart && --steps > 0);
                }
                // The three links of a flip; the half-edges all exist already.
                int64_t* halfedges = tri.halfedges.data();
                pairHalfEdges(halfedges, a, h);
                pairHalfEdges(halfedges, b, halfedges[ar]);
                pairHalfEdges(halfedges, ar, bl);
                const int64_t br = nextHalfEdge(b);
                if (depth < stack.size()) stack[depth] = br;
                else stack.push_back(br);
                ++depth;
            }
        }
        if (flip) continue;  // test the same a against its new neighbour
        if (depth == 0) return ar;
        a = stack[--depth];
    }
}

namespace {

// After a split, the hull record follows the hull half-edges among the
// given ones: each that has no twin is the hull edge leaving its start.
void refileHullEdges(DelaunayTriangulation& tri, std::initializer_list<int64_t> edges) {
    for (int64_t e : edges)
        if (tri.halfedges[size_t(e)] == -1) tri.hullTri[size_t(tri.triangles[size_t(e)])] = e;
}

// The triangle that holds point i, walking from triangle t across each edge
// that has the point strictly on its far side; -1 when the walk leaves the
// hull. Walks that run too long (possible only in a triangulation that is
// not Delaunay, after the flip bound cut legalisation short) end in a scan.
int64_t locateTriangle(const DelaunayTriangulation& tri, int64_t i, int64_t t) {
    const double* c = tri.coords.data();
    const int64_t* triangles = tri.triangles.data();
    const double x = c[2 * i], y = c[2 * i + 1];
    const int64_t count = int64_t(tri.triangles.size() / 3);
    auto outside = [&](int64_t e) {
        const int64_t a = triangles[e], b = triangles[nextHalfEdge(e)];
        return orientSign(x, y, c[2 * a], c[2 * a + 1], c[2 * b], c[2 * b + 1]) < 0;
    };
    for (int64_t steps = 0; steps <= count; ++steps) {
        int64_t across = -1;
        for (int64_t e = 3 * t; e < 3 * t + 3 && across < 0; ++e)
            if (outside(e)) across = e;
        if (across < 0) return t;
        const int64_t twin = tri.halfedges[size_t(across)];
        if (twin < 0) return -1;
        t = twin / 3;
    }
    for (t = 0; t < count; ++t)
        if (!outside(3 * t) && !outside(3 * t + 1) && !outside(3 * t + 2)) return t;
    return -1;
}

// Adds point i, which sees no hull edge, so lies inside the hull or on its
// boundary (the sweep order comes from rounded distances, so a point can
// arrive after others that already enclose it): the triangle holding it is
// split in three, or the edge it lies on split with the triangles on both
// sides, and the new outer edges are legalised. A point on a corner (an
// exact copy) is left out.
void insertInside(DelaunayTriangulation& tri, int64_t i) {
    const int64_t found = locateTriangle(tri, i, int64_t(tri.triangles.size() / 3) - 1);
    if (found < 0) return;
    const double* c = tri.coords.data();
    const double x = c[2 * i], y = c[2 * i + 1];
    const int64_t t0 = 3 * found, t1 = t0 + 1, t2 = t0 + 2;
    const int64_t a = tri.triangles[size_t(t0)], b = tri.triangles[size_t(t1)],
                  d = tri.triangles[size_t(t2)];
    int64_t onEdge = -1, zeros = 0;
    for (int64_t e : {t0, t1, t2}) {
        const int64_t p = tri.triangles[size_t(e)], q = tri.triangles[size_t(nextHalfEdge(e))];
        if (orientSign(x, y, c[2 * p], c[2 * p + 1], c[2 * q], c[2 * q + 1]) == 0) {
            onEdge = e;
            ++zeros;
        }
    }
    if (zeros > 1) return;
    tri.flipsLeft = kDelaunayMaxFlipsPerPoint;
    if (zeros == 0) {
        // (a, b, d) becomes (a, b, i), (b, d, i) and (d, a, i).
        const int64_t nb = tri.halfedges[size_t(t1)], nd = tri.halfedges[size_t(t2)];
        tri.triangles[size_t(t2)] = i;
        const int64_t u = addTriangle(tri, b, d, i, nb, -1, t1);
        const int64_t v = addTriangle(tri, d, a, i, nd, t2, u + 1);
        refileHullEdges(tri, {u, v});
        legalizeEdge(tri, t0);
        legalizeEdge(tri, u);
        legalizeEdge(tri, v);
        return;
    }
    // On the edge e from p to q, with r the third corner: (p, q, r) becomes
    // (i, q, r) and (p, i, r); a triangle (q, p, s) beyond becomes (i, p, s)
    // and (q, i, s).
    const int64_t e = onEdge, e1 = nextHalfEdge(e), e2 = prevHalfEdge(e);
    const int64_t p = tri.triangles[size_t(e)], q = tri.triangles[size_t(e1)],
                  r = tri.triangles[size_t(e2)];
    const int64_t o = tri.halfedges[size_t(e)];
    const int64_t ne2 = tri.halfedges[size_t(e2)];
    tri.triangles[size_t(e)] = i;
    if (o == -1) {
        const int64_t w = addTriangle(tri, p, i, r, -1, e2, ne2);
        // i joins the hull between p and q.
        tri.hullNext[size_t(p)] = i;
        tri.hullPrev[size_t(i)] = p;
        tri.hullNext[size_t(i)] = q;
        tri.hullPrev[size_t(q)] = i;
        tri.hullTri[size_t(p)] = w;
        tri.hullHash[size_t(hashKey(tri, x, y))] = i;
        refileHullEdges(tri, {w + 2});
        legalizeEdge(tri, w + 2);
        // A flip of e1 moves the hull edge from i to another half-edge; the
        // walk ends on it (as for the sweep's own new triangles).
        tri.hullTri[size_t(i)] = legalizeEdge(tri, e1);
        return;
    }
    const int64_t o2 = prevHalfEdge(o), o1 = nextHalfEdge(o);
    const int64_t s = tri.triangles[size_t(o2)];
    const int64_t no2 = tri.halfedges[size_t(o2)];
    tri.triangles[size_t(o)] = i;
    const int64_t w = addTriangle(tri, p, i, r, o, e2, ne2);
    const int64_t z = addTriangle(tri, q, i, s, e, o2, no2);
    refileHullEdges(tri, {w + 2, z + 2});
    legalizeEdge(tri, e1);
    legalizeEdge(tri, w + 2);
    legalizeEdge(tri, o1);
    legalizeEdge(tri, z + 2);
}

// The sweep itself, on points already numbered in sweep order (point k is
// the k-th in order), from the seed triangle (i0, i1, i2) whose circumcentre
// tri holds; hashSize buckets file the hull.
void sweep(DelaunayTriangulation& tri, int64_t i0, int64_t i1, int64_t i2, int64_t hashSize) {
    const int64_t n = tri.pointCount;
    const double* c = tri.coords.data();
    const double x0 = c[2 * i0], y0 = c[2 * i0 + 1];
    const double x1 = c[2 * i1], y1 = c[2 * i1 + 1];
    const double x2 = c[2 * i2], y2 = c[2 * i2 + 1];
    tri.hashSize = hashSize;
    tri.hullHash.assign(size_t(tri.hashSize), -1);
    tri.hullPrev.assign(size_t(n), 0);
    tri.hullNext.assign(size_t(n), 0);
    tri.hullTri.assign(size_t(n), 0);
    int64_t* hullPrev = tri.hullPrev.data();
    int64_t* hullNext = tri.hullNext.data();
    int64_t* hullTri = tri.hullTri.data();
    int64_t* hullHash = tri.hullHash.data();

    tri.hullStart = i0;
    hullNext[i0] = i1; hullNext[i1] = i2; hullNext[i2] = i0;
    hullPrev[i2] = i1; hullPrev[i0] = i2; hullPrev[i1] = i0;
    hullTri[i0] = 0; hullTri[i1] = 1; hullTri[i2] = 2;
    hullHash[hashKey(tri, x0, y0)] = i0;
    hullHash[hashKey(tri, x1, y1)] = i1;
    hullHash[hashKey(tri, x2, y2)] = i2;

    const size_t capacity = size_t(3 * (std::max<int64_t>(2 * n, 6) - 5));
    tri.triangles.reserve(capacity);
    tri.halfedges.reserve(capacity);
    addTriangle(tri, i0, i1, i2, -1, -1, -1);

    double xp = 0.0, yp = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double x = c[2 * i], y = c[2 * i + 1];
        if (i > 0 && near(x, y, xp, yp)) continue;
        xp = x;
        yp = y;
        if (near(x, y, x0, y0) || near(x, y, x1, y1) || near(x, y, x2, y2)) continue;

        // A live hull point near P's angle, then the hull edge before it.
        int64_t start = -1;
        const int64_t key = hashKey(tri, x, y);
        for (int64_t j = 0; j < tri.hashSize; ++j) {
            const int64_t s = hullHash[(key + j) % tri.hashSize];
            if (s != -1 && s != hullNext[s]) {
                start = s;
                break;
            }
        }
        if (start < 0) continue;
        start = hullPrev[start];

        // The first hull edge that P sees.
        int64_t e = start;
        bool visible = true;
        while (orientSign(x, y, c[2 * e], c[2 * e + 1], c[2 * hullNext[e]], c[2 * hullNext[e] + 1]) >= 0) {
            e = hullNext[e];
            if (e == start) {
                visible = false;
                break;
            }
        }
        if (!visible) {
            insertInside(tri, i);
            continue;
        }

        tri.flipsLeft = kDelaunayMaxFlipsPerPoint;
        int64_t t = addTriangle(tri, e, i, hullNext[e], -1, -1, hullTri[e]);
        hullTri[i] = legalizeEdge(tri, t + 2);
        hullTri[e] = t;

        // Forward along the hull while P sees the next edge. A point outside
        // a convex hull never sees every edge, so the walk stops before e.
        int64_t m = hullNext[e];
        for (int64_t q = hullNext[m];
             q != e && orientSign(x, y, c[2 * m], c[2 * m + 1], c[2 * q], c[2 * q + 1]) < 0;
             q = hullNext[m]) {
            t = addTriangle(tri, m, i, q, hullTri[i], -1, hullTri[m]);
            hullTri[i] = legalizeEdge(tri, t + 2);
            hullNext[m] = m;
            m = q;
        }
        // Backward, when the first visible edge was the walk's start.
        if (e == start) {
            for (int64_t q = hullPrev[e];
                 q != m && orientSign(x, y, c[2 * q], c[2 * q + 1], c[2 * e], c[2 * e + 1]) < 0;
                 q = hullPrev[e]) {
                t = addTriangle(tri, q, i, e, -1, hullTri[e], hullTri[q]);
                legalizeEdge(tri, t + 2);
                hullTri[q] = t;
                hullNext[e] = e;
                e = q;
            }
        }

        hullPrev[i] = e;
        tri.hullStart = e;
        hullPrev[m] = i;
        hullNext[e] = i;
        hullNext[i] = m;
        hullHash[hashKey(tri, x, y)] = i;
        hullHash[hashKey(tri, c[2 * e], c[2 * e + 1])] = e;
    }
}

}  // namespace

bool delaunayTriangulate(DelaunayTriangulation& tri, std::span<const double> coords) {
    const int64_t n = int64_t(coords.size() / 2);
    tri.coords = coords;
    tri.pointCount = n;
    clearResult(tri);
    if (n < 3) return false;
    const double* c = coords.data();

    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    int64_t usableCount = 0;
    for (int64_t k = 0; k < n; ++k) {
        if (!usable(c, k)) continue;
        ++usableCount;
        const double x = c[2 * k], y = c[2 * k + 1];
        if (x < minX) minX = x;
        if (y < minY) minY = y;
        if (x > maxX) maxX = x;
        if (y > maxY) maxY = y;
    }
    if (usableCount < 3) return false;
    const double midX = (minX + maxX) * 0.5, midY = (minY + maxY) * 0.5;

    // Seeds: the point nearest the box centre, its nearest distinct
    // neighbour, and the point making the smallest circumcircle with them.
    int64_t i0 = -1, i1 = -1, i2 = -1;
    double best = 1e300;
    for (int64_t k = 0; k < n; ++k) {
        if (!usable(c, k)) continue;
        const double dx = c[2 * k] - midX, dy = c[2 * k + 1] - midY;
        const double d = dx * dx + dy * dy;
        if (d < best) { i0 = k; best = d; }
    }
    if (i0 < 0) return false;
    const double x0 = c[2 * i0], y0 = c[2 * i0 + 1];
    best = 1e300;
    for (int64_t k = 0; k < n; ++k) {
        if (k == i0 || !usable(c, k)) continue;
        const double dx = c[2 * k] - x0, dy = c[2 * k + 1] - y0;
        const double d = dx * dx + dy * dy;
        if (d < best && d > 0.0) { i1 = k; best = d; }
    }
    if (i1 < 0) return false;
    double x1 = c[2 * i1], y1 = c[2 * i1 + 1];
    double bestRadius = std::numeric_limits<double>::max();
    for (int64_t k = 0; k < n; ++k) {
        if (k == i0 || k == i1 || !usable(c, k)) continue;
        const double r = circumradius2(x0, y0, x1, y1, c[2 * k], c[2 * k + 1]);
        if (r < bestRadius) { i2 = k; bestRadius = r; }
    }
    if (i2 < 0) return false;
    double x2 = c[2 * i2], y2 = c[2 * i2 + 1];
    if (orientSign(x0, y0, x1, y1, x2, y2) < 0) {
        std::swap(i1, i2);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    {
        const double dx = x1 - x0, dy = y1 - y0, gx = x2 - x0, gy = y2 - y0;
        const double bl = dx * dx + dy * dy, cl = gx * gx + gy * gy;
        const double d = dx * gy - dy * gx;
        tri.centerX = x0 + (gy * bl - dy * cl) * 0.5 / d;
        tri.centerY = y0 + (dx * cl - gx * bl) * 0.5 / d;
    }
    // Coordinates near the top of the double range overflow here; nothing
    // after this point could order or place the points.
    if (!std::isfinite(tri.centerX) || !std::isfinite(tri.centerY)) return false;

    // Sweep order: by distance from the centre, ties by x, then y.
    std::vector<SweepKey> order;
    order.reserve(size_t(usableCount));
    for (int64_t k = 0; k < n; ++k) {
        if (!usable(c, k)) continue;
        const double dx = c[2 * k] - tri.centerX, dy = c[2 * k + 1] - tri.centerY;
        order.push_back({dx * dx + dy * dy, c[2 * k], c[2 * k + 1], k});
    }
    std::sort(order.begin(), order.end(), [](const SweepKey& a, const SweepKey& b) {
        if (a.dist != b.dist) return a.dist < b.dist;
        if (a.x != b.x) return a.x < b.x;
        return a.y < b.y;
    });

    // The sweep runs on a copy of the points renumbered in sweep order, so
    // that the points near the moving hull sit close together in memory;
    // the result is numbered back at the end. Every decision depends on
    // coordinates alone, so the triangles are those of the original order.
    const int64_t m = int64_t(order.size());
    DoubleArray local(size_t(2 * m));
    Int64Array ids(static_cast<size_t>(m));
    int64_t s0 = -1, s1 = -1, s2 = -1;
    for (int64_t k = 0; k < m; ++k) {
        const SweepKey& key = order[size_t(k)];
        local[size_t(2 * k)] = key.x;
        local[size_t(2 * k + 1)] = key.y;
        ids[size_t(k)] = key.index;
        if (key.index == i0) s0 = k;
        if (key.index == i1) s1 = k;
        if (key.index == i2) s2 = k;
    }
    std::vector<SweepKey>().swap(order);

    DelaunayTriangulation work;
    work.coords = local;
    work.pointCount = m;
    work.centerX = tri.centerX;
    work.centerY = tri.centerY;
    work.edgeStack.swap(tri.edgeStack);
    sweep(work, s0, s1, s2, int64_t(std::ceil(std::sqrt(double(n)))));

    // Number everything back to the caller's points.
    tri.triangles.swap(work.triangles);
    tri.halfedges.swap(work.halfedges);
    tri.edgeStack.swap(work.edgeStack);
    for (int64_t& p : tri.triangles) p = ids[size_t(p)];
    tri.hashSize = work.hashSize;
    tri.hullHash.swap(work.hullHash);
    for (int64_t& p : tri.hullHash)
        if (p != -1) p = ids[size_t(p)];
    tri.hullPrev.assign(size_t(n), 0);
    tri.hullNext.assign(size_t(n), 0);
    tri.hullTri.assign(size_t(n), 0);
    for (int64_t k = 0; k < m; ++k) {
        const size_t id = size_t(ids[size_t(k)]);
        tri.hullPrev[id] = ids[size_t(work.hullPrev[size_t(k)])];
        tri.hullNext[id] = ids[size_t(work.hullNext[size_t(k)])];
        tri.hullTri[id] = work.hullTri[size_t(k)];
    }
    tri.hullStart = ids[size_t(work.hullStart)];
    return !tri.triangles.empty();
}

}  // namespace qv
