// Adaptive exact orientation and in-circle signs.
//
// The exact evaluation works on expansions: arrays of doubles, smallest
// magnitude first, no two overlapping in their bits and no zero parts; the
// value is their exact sum and its sign that of the last (largest) part; an
// empty expansion is zero. Every step is an error-free transformation
// (two-sum, and two-product through fma), so nothing is rounded away as long
// as no product underflows, which the scaling to a largest coordinate near 1
// keeps from happening within the range the header gives.
#include "explorer_common/predicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// s + e == a + b exactly, with s the rounded sum.
inline void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bv = s - a;
    const double av = s - bv;
    e = (a - av) + (b - bv);
}

// p + e == a * b exactly, with p the rounded product (no underflow).
inline void twoProduct(double a, double b, double& p, double& e) {
    p = a * b;
    e = std::fma(a, b, -p);
}

// The exact difference a - b as an expansion of at most two parts in h.
inline int differenceExpansion(double a, double b, double* h) {
    double s = 0.0, e = 0.0;
    twoSum(a, -b, s, e);
    int n = 0;
    if (e != 0.0) h[n++] = e;
    if (s != 0.0) h[n++] = s;
    return n;
}

// Adds b to the expansion h of length n in place; h needs room for n + 1.
int growExpansion(double* h, int n, double b) {
    double q = b;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        double s = 0.0, e = 0.0;
        twoSum(q, h[i], s, e);
        if (e != 0.0) h[k++] = e;
        q = s;
    }
    if (q != 0.0) h[k++] = q;
    return k;
}

// h += f, in place; h needs room for its length plus n.
int addExpansion(double* h, int m, const double* f, int n) {
    for (int j = 0; j < n; ++j) m = growExpansion(h, m, f[j]);
    return m;
}

// h = e * b; h needs room for 2m.
int scaleExpansion(const double* e, int m, double b, double* h) {
    if (m == 0 || b == 0.0) return 0;
    int k = 0;
    double q = 0.0, low = 0.0;
    twoProduct(e[0], b, q, low);
    if (low != 0.0) h[k++] = low;
    for (int i = 1; i < m; ++i) {
        double big = 0.0, small = 0.0, s = 0.0;
        twoProduct(e[i], b, big, small);
        twoSum(q, small, s, low);
        if (low != 0.0) h[k++] = low;
        twoSum(big, s, q, low);
        if (low != 0.0) h[k++] = low;
    }
    if (q != 0.0) h[k++] = q;
    return k;
}

// h = e * f; h needs room for 2mn, scratch for 2m.
int multiplyExpansions(const double* e, int m, const double* f, int n, double* h, double* scratch) {
    int k = 0;
    for (int j = 0; j < n; ++j) {
        const int t = scaleExpansion(e, m, f[j], scratch);
        k = addExpansion(h, k, scratch, t);
    }
    return k;
}

inline void negate(double* h, int n) {
    for (int i = 0; i < n; ++i) h[i] = -h[i];
}

inline int signOf(const double* h, int n) {
    return n == 0 ? 0 : (h[n - 1] > 0.0 ? 1 : -1);
}

// Scales the values by the power of two that brings the largest magnitude
// into [1, 2); false when a value is not finite or all are zero. Scaling by
// a power of two is exact (bar underflow) and keeps every sign.
template <int N>
bool scaleToUnit(double (&v)[N]) {
    double largest = 0.0;
    for (double x : v) {
        if (!std::isfinite(x)) return false;
        largest = std::max(largest, std::fabs(x));
    }
    if (largest == 0.0) return false;
    const int exponent = -std::ilogb(largest);
    if (exponent >= -1022 && exponent <= 1023) {
        // The factor as a normal double: one multiplication per value.
        const double factor = std::bit_cast<double>(uint64_t(exponent + 1023) << 52);
        for (double& x : v) x *= factor;
    } else {
        for (double& x : v) x = std::ldexp(x, exponent);
    }
    return true;
}

// Worst-case lengths of the in-circle's expansions: a difference has 2
// parts, a product of expansions of m and n parts 2mn, a sum m + n.
constexpr int kDifference = 2;
constexpr int kSquare = 2 * kDifference * kDifference;
constexpr int kLift = 2 * kSquare;
constexpr int kCubic = 2 * kDifference * kLift;
constexpr int kCubicDifference = 2 * kCubic;
constexpr int kQuartic = 2 * kDifference * kCubicDifference;

// |v|^2 of the vector (x, y) given as expansions; h needs room for kLift.
int liftExpansion(const double* x, int nx, const double* y, int ny, double* h) {
    double square[kSquare], scratch[2 * kDifference];
    int k = multiplyExpansions(x, nx, x, nx, h, scratch);
    const int s = multiplyExpansions(y, ny, y, ny, square, scratch);
    return addExpansion(h, k, square, s);
}

// u (p q - r s) for expansions u, p, q, r, s, with q and r lifts; h needs
// room for kQuartic.
int cofactorTerm(const double* u, int nu, const double* p, int np, const double* q, int nq,
                 const double* r, int nr, const double* s, int ns, double* h) {
    double left[kCubicDifference], right[kCubic], scratch[2 * kLift];
    int k = multiplyExpansions(q, nq, p, np, left, scratch);
    const int m = multiplyExpansions(r, nr, s, ns, right, scratch);
    negate(right, m);
    k = addExpansion(left, k, right, m);
    double scratch2[2 * kCubicDifference];
    return multiplyExpansions(left, k, u, nu, h, scratch2);
}

// s = a + b, true when the sum is exact.
inline bool sumWithoutRounding(double a, double b, double& s) {
    double e = 0.0;
    twoSum(a, b, s, e);
    return e == 0.0;
}

// p = a * b, true when the product is exact.
inline bool productWithoutRounding(double a, double b, double& p) {
    p = a * b;
    return std::fma(a, b, -p) == 0.0;
}

inline int signOf(double x) {
    return (x > 0.0) - (x < 0.0);
}

// The plain formulas again with each operation checked, on scaled points:
// true when no operation rounded, so that the value is exact. Points on a
// grid (cocircular in fours, collinear in rows) are decided this way at a
// small part of the cost of the expansions.
bool orientWithoutRounding(const double (&v)[6], double& det) {
    double u1, u2, u3, u4, left, right;
    return sumWithoutRounding(v[3], -v[1], u1) && sumWithoutRounding(v[4], -v[2], u2) &&
           sumWithoutRounding(v[2], -v[0], u3) && sumWithoutRounding(v[5], -v[3], u4) &&
           productWithoutRounding(u1, u2, left) && productWithoutRounding(u3, u4, right) &&
           sumWithoutRounding(left, -right, det);
}

bool inCircleWithoutRounding(const double (&v)[8], double& det) {
    double adx, ady, bdx, bdy, cdx, cdy;
    if (!(sumWithoutRounding(v[2], -v[0], adx) && sumWithoutRounding(v[3], -v[1], ady) &&
          sumWithoutRounding(v[4], -v[0], bdx) && sumWithoutRounding(v[5], -v[1], bdy) &&
          sumWithoutRounding(v[6], -v[0], cdx) && sumWithoutRounding(v[7], -v[1], cdy)))
        return false;
    auto lift = [](double x, double y, double& l) {
        double xx, yy;
        return productWithoutRounding(x, x, xx) && productWithoutRounding(y, y, yy) &&
               sumWithoutRounding(xx, yy, l);
    };
    // u (p q - r s), exactly or not at all.
    auto term = [](double u, double p, double q, double r, double s, double& t) {
        double pq, rs, d;
        return productWithoutRounding(p, q, pq) && productWithoutRounding(r, s, rs) &&
               sumWithoutRounding(pq, -rs, d) && productWithoutRounding(u, d, t);
    };
    double ap, bp, cp, t1, t2, t3, t12;
    return lift(adx, ady, ap) && lift(bdx, bdy, bp) && lift(cdx, cdy, cp) &&
           term(adx, bdy, cp, bp, cdy, t1) && term(ady, bdx, cp, bp, cdx, t2) &&
           term(ap, bdx, cdy, bdy, cdx, t3) && sumWithoutRounding(t1, -t2, t12) &&
           sumWithoutRounding(t12, t3, det);
}

}  // namespace

int orientSignExact(double px, double py, double ax, double ay, double bx, double by) {
    double v[6] = {px, py, ax, ay, bx, by};
    if (!scaleToUnit(v)) return 0;
    double plain = 0.0;
    if (orientWithoutRounding(v, plain)) return signOf(plain);
    double u1[2], u2[2], u3[2], u4[2];
    const int n1 = differenceExpansion(v[3], v[1], u1);  // ay - py
    const int n2 = differenceExpansion(v[4], v[2], u2);  // bx - ax
    const int n3 = differenceExpansion(v[2], v[0], u3);  // ax - px
    const int n4 = differenceExpansion(v[5], v[3], u4);  // by - ay
    double left[16], right[8], scratch[4];
    int k = multiplyExpansions(u1, n1, u2, n2, left, scratch);
    const int m = multiplyExpansions(u3, n3, u4, n4, right, scratch);
    negate(right, m);
    k = addExpansion(left, k, right, m);
    return signOf(left, k);
}

int inCircleSignExact(double px, double py, double ax, double ay, double bx, double by, double cx,
                      double cy) {
    double v[8] = {px, py, ax, ay, bx, by, cx, cy};
    if (!scaleToUnit(v)) return 0;
    double plain = 0.0;
    if (inCircleWithoutRounding(v, plain)) return signOf(plain);
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = differenceExpansion(v[2], v[0], adx);
    const int nady = differenceExpansion(v[3], v[1], ady);
    const int nbdx = differenceExpansion(v[4], v[0], bdx);
    const int nbdy = differenceExpansion(v[5], v[1], bdy);
    const int ncdx = differenceExpansion(v[6], v[0], cdx);
    const int ncdy = differenceExpansion(v[7], v[1], cdy);
    double alift[kLift], blift[kLift], clift[kLift];
    const int na = liftExpansion(adx, nadx, ady, nady, alift);
    const int nb = liftExpansion(bdx, nbdx, bdy, nbdy, blift);
    const int nc = liftExpansion(cdx, ncdx, cdy, ncdy, clift);

    // ax (by |c|^2 - |b|^2 cy) - ay (bx |c|^2 - |b|^2 cx) + |a|^2 (bx cy - by cx)
    double sum[3 * kQuartic], term[kQuartic];
    int k = cofactorTerm(adx, nadx, bdy, nbdy, clift, nc, blift, nb, cdy, ncdy, sum);
    int t = cofactorTerm(ady, nady, bdx, nbdx, clift, nc, blift, nb, cdx, ncdx, term);
    negate(term, t);
    k = addExpansion(sum, k, term, t);
    // |a|^2 (bx cy - by cx): the lift is the outer factor here.
    double cross[2 * kSquare], other[kSquare], scratch[2 * kDifference];
    int c = multiplyExpansions(bdx, nbdx, cdy, ncdy, cross, scratch);
    const int o = multiplyExpansions(bdy, nbdy, cdx, ncdx, other, scratch);
    negate(other, o);
    c = addExpansion(cross, c, other, o);
    double scratch2[2 * 2 * kSquare];
    t = multiplyExpansions(cross, c, alift, na, term, scratch2);
    k = addExpansion(sum, k, term, t);
    return signOf(sum, k);
}

}  // namespace qv
