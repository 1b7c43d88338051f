// Exact signs of the two geometric tests of the triangulation.
//
// Each test first computes the plain floating-point value of its formula.
// When that value's forward error bound shows its sign is certain, the sign
// is returned; otherwise the formula is evaluated exactly with floating-point
// expansions (sums of doubles whose parts do not overlap) and the sign of the
// exact value is returned. Inputs decided by the plain value therefore get
// exactly the answers of the plain formula; nearly degenerate inputs get the
// true answer instead of the rounding's.
//
// The exact evaluation scales the points by a power of two so that the
// largest coordinate is near 1; it is exact as long as every nonzero
// coordinate of the points involved is at least 2^-200 times the largest one
// in magnitude (below that a partial product can underflow). Non-finite
// coordinates give 0.
#pragma once

#include <algorithm>
#include <cmath>

namespace qv {

// Unit roundoff of a double, 2^-53.
constexpr double kRoundoff = 1.1102230246251565e-16;

// Forward error bounds of the plain formulas below, as multiples of u.
// Orientation: the bound is kOrientErrorBound times |left| + |right|, the
// magnitudes of its two products. Each product takes three roundings (two
// differences and the product; the final subtraction's rounding never
// changes a sign), so the error is below 3u (1 + 7u) times that sum; 4u
// also covers the rounding of the sum and of the bound itself.
// In-circle: the bound is kInCircleErrorBound times L^2, L the largest of
// |a|^2, |b|^2, |c|^2 as computed. Each of its monomials (such as
// ax by |c|^2) takes at most ten roundings before the final addition, and
// the sum of their magnitudes is at most 6 L^2 (each pair of factors is
// bounded by a lift: |ax by| <= L), so the error is below 60u (1 + 20u) L^2
// even with L itself rounded down; 64u covers that and the bound's roundings.
// The looser L^2 costs three operations where the sum of magnitudes would
// cost twenty, and random input still almost never needs the exact path.
constexpr double kOrientErrorBound = 4.0 * kRoundoff;
constexpr double kInCircleErrorBound = 64.0 * kRoundoff;

// Absolute slack added to the bounds: a product that underflows loses up to
// 2^-1075 absolutely rather than relatively. The orientation's products are
// only subtracted; the in-circle's lost parts are multiplied by at most two
// more factors, each below about 2^201 when the plain value is trusted (see
// kInCircleMaxLift), so less than 2^-660 in all.
constexpr double kOrientUnderflowSlack = 0x1p-1000;
constexpr double kInCircleUnderflowSlack = 0x1p-600;
// Largest squared distance |a|^2, |b|^2, |c|^2 for which the in-circle's
// plain value is trusted: it keeps every difference below about 2^200, as the
// underflow slack above needs.
constexpr double kInCircleMaxLift = 0x1p400;

// The two signs below from the exact evaluation alone, without the
// floating-point filter (the filters' fallback, and a reference for tests).
int orientSignExact(double px, double py, double ax, double ay, double bx, double by);
int inCircleSignExact(double px, double py, double ax, double ay, double bx, double by, double cx,
                      double cy);

// Sign of orient(P, A, B) = (ay - py)(bx - ax) - (ax - px)(by - ay):
// +1 when P, A, B turn clockwise with the y axis up, -1 counter-clockwise,
// 0 when the three points lie on one line (or a coordinate is not finite).
// Inline, so that the common certain case costs a few operations in the
// caller's loop.
inline int orientSign(double px, double py, double ax, double ay, double bx, double by) {
    const double left = (ay - py) * (bx - ax);
    const double right = (ax - px) * (by - ay);
    const double det = left - right;
    const double bound = kOrientErrorBound * (std::fabs(left) + std::fabs(right)) + kOrientUnderflowSlack;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return orientSignExact(px, py, ax, ay, bx, by);
}

// Sign of the in-circle value of P against the triangle (A, B, C): with
// a = A - P, b = B - P, c = C - P and |v|^2 = vx^2 + vy^2,
//   ax (by |c|^2 - |b|^2 cy) - ay (bx |c|^2 - |b|^2 cx) + |a|^2 (bx cy - by cx).
// For a triangle with orient(A, B, C) > 0, -1 means P lies strictly inside
// its circumcircle, 0 on it, +1 outside (0 also for a non-finite coordinate).
inline int inCircleSign(double px, double py, double ax, double ay, double bx, double by, double cx,
                        double cy) {
    const double adx = ax - px, ady = ay - py;
    const double bdx = bx - px, bdy = by - py;
    const double cdx = cx - px, cdy = cy - py;
    const double ap = adx * adx + ady * ady, bp = bdx * bdx + bdy * bdy, cp = cdx * cdx + cdy * cdy;
    const double det = adx * (bdy * cp - bp * cdy) - ady * (bdx * cp - bp * cdx) + ap * (bdx * cdy - bdy * cdx);
    const double lift = std::max(ap, std::max(bp, cp));
    if (lift <= kInCircleMaxLift) {
        const double bound = kInCircleErrorBound * (lift * lift) + kInCircleUnderflowSlack;
        if (det > bound) return 1;
        if (-det > bound) return -1;
    }
    return inCircleSignExact(px, py, ax, ay, bx, by, cx, cy);
}

}  // namespace qv
