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
#include <cmath>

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

// Power of two that brings the largest of the magnitudes near 1, or false
// when a value is not finite or all are zero.
template <int N>
bool unitScale(const double (&v)[N], int& exponent) {
    double largest = 0.0;
    for (double x : v) {
        if (!std::isfinite(x)) return false;
        largest = std::max(largest, std::fabs(x));
    }
    if (largest == 0.0) return false;
    exponent = -std::ilogb(largest);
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

}  // namespace

int orientSignExact(double px, double py, double ax, double ay, double bx, double by) {
    double v[6] = {px, py, ax, ay, bx, by};
    int exponent = 0;
    if (!unitScale(v, exponent)) return 0;
    for (double& x : v) x = std::ldexp(x, exponent);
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
    int exponent = 0;
    if (!unitScale(v, exponent)) return 0;
    for (double& x : v) x = std::ldexp(x, exponent);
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

int orientSign(double px, double py, double ax, double ay, double bx, double by) {
    // The plain formula, in the triangulation's historical order.
    const double left = (ay - py) * (bx - ax);
    const double right = (ax - px) * (by - ay);
    const double det = left - right;
    const double bound = kOrientErrorBound * (std::fabs(left) + std::fabs(right)) + kOrientUnderflowSlack;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return orientSignExact(px, py, ax, ay, bx, by);
}

int inCircleSign(double px, double py, double ax, double ay, double bx, double by, double cx,
                 double cy) {
    const double adx = ax - px, ady = ay - py;
    const double bdx = bx - px, bdy = by - py;
    const double cdx = cx - px, cdy = cy - py;
    const double ap = adx * adx + ady * ady, bp = bdx * bdx + bdy * bdy, cp = cdx * cdx + cdy * cdy;
    const double det = adx * (bdy * cp - bp * cdy) - ady * (bdx * cp - bp * cdx) + ap * (bdx * cdy - bdy * cdx);
    const double largest = std::max({std::fabs(adx), std::fabs(ady), std::fabs(bdx), std::fabs(bdy),
                                     std::fabs(cdx), std::fabs(cdy)});
    if (largest <= kInCircleMaxDifference) {
        const double magnitude = std::fabs(adx) * (std::fabs(bdy) * cp + bp * std::fabs(cdy)) +
                                 std::fabs(ady) * (std::fabs(bdx) * cp + bp * std::fabs(cdx)) +
                                 ap * (std::fabs(bdx * cdy) + std::fabs(bdy * cdx));
        const double bound = kInCircleErrorBound * magnitude + kInCircleUnderflowSlack;
        if (det > bound) return 1;
        if (-det > bound) return -1;
    }
    return inCircleSignExact(px, py, ax, ay, bx, by, cx, cy);
}

}  // namespace qv
