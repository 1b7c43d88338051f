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

namespace qv {

// Unit roundoff of a double, 2^-53.
constexpr double kRoundoff = 1.1102230246251565e-16;

// Relative forward error bounds of the plain formulas below, as multiples of
// the sum of the absolute values of their monomials (computed in floating
// point). Orientation: each monomial takes three roundings before the final
// subtraction (two differences and a product; the final rounding never
// changes a sign), so 3u plus a margin for the rounding of the sum of
// magnitudes and of the bound itself; 4u covers all of it. In-circle: each
// monomial takes at most ten roundings before the final addition and the sum
// of magnitudes eleven, so 10u / (1 - 11u) plus the bound's own rounding; 11u
// covers it.
constexpr double kOrientErrorBound = 4.0 * kRoundoff;
constexpr double kInCircleErrorBound = 11.0 * kRoundoff;

// Absolute slack added to the bounds: a product that underflows loses up to
// 2^-1075 absolutely rather than relatively. The orientation's products are
// only subtracted; the in-circle's lost parts are multiplied by at most two
// more factors, each below 2^201 when the plain value is trusted (see
// kInCircleMaxDifference), so less than 2^-660 in all.
constexpr double kOrientUnderflowSlack = 0x1p-1000;
constexpr double kInCircleUnderflowSlack = 0x1p-600;
// Largest coordinate difference for which the in-circle's plain value is
// trusted (keeps the underflow slack above valid).
constexpr double kInCircleMaxDifference = 0x1p200;

// Sign of orient(P, A, B) = (ay - py)(bx - ax) - (ax - px)(by - ay):
// +1 when P, A, B turn clockwise with the y axis up, -1 counter-clockwise,
// 0 when the three points lie on one line (or a coordinate is not finite).
int orientSign(double px, double py, double ax, double ay, double bx, double by);

// Sign of the in-circle value of P against the triangle (A, B, C): with
// a = A - P, b = B - P, c = C - P and |v|^2 = vx^2 + vy^2,
//   ax (by |c|^2 - |b|^2 cy) - ay (bx |c|^2 - |b|^2 cx) + |a|^2 (bx cy - by cx).
// For a triangle with orient(A, B, C) > 0, -1 means P lies strictly inside
// its circumcircle, 0 on it, +1 outside (0 also for a non-finite coordinate).
int inCircleSign(double px, double py, double ax, double ay, double bx, double by, double cx,
                 double cy);

// The same two signs from the exact evaluation alone, without the
// floating-point filter (for tests and for callers that need no filter).
int orientSignExact(double px, double py, double ax, double ay, double bx, double by);
int inCircleSignExact(double px, double py, double ax, double ay, double bx, double by, double cx,
                      double cy);

}  // namespace qv
