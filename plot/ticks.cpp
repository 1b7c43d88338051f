// Ticks and tick labels.
#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/text.h"

namespace qv {

namespace {

// Ascending, because niceTicks takes the first entry that is large enough and then walks down from
// it. A ninth of the range divided by its power of ten lies between 1 and 10, so 0.5 is reached by
// that walk down, not by the first search.
constexpr double kStepTable[7] = {0.5, 1.0, 2.0, 2.5, 5.0, 10.0, 20.0};

}  // namespace

bool tickMultiples(double a, double b, double step, DoubleArray& ticks) {
    const double f = step;
    ticks.clear();
    const double g = std::floor(a / f) * f;
    // Widens with the size of g / f, because the rounding error of the quotients grows with it.
    const double tol = std::max(1.0, std::fabs(g / f)) * 1e-10;
    const double h = (a - g) / f;
    double k0 = std::floor(h);
    // An a that rounding left just under a multiple counts as that multiple: h = 0.99999999999
    // gives k0 = 1, not 0, which avoids a surplus tick one step lower. The test on u does the same
    // for b.
    if (std::fabs(h - (std::floor(h) + 1.0)) < tol) k0 += 1.0;
    const double u = (b - g) / f;
    double k1 = std::ceil(u);
    if (std::fabs(u - (std::ceil(u) - 1.0)) < tol) k1 -= 1.0;
    // Must precede the comparisons: a NaN makes both of them false, and the call would report
    // success with no ticks.
    if (!std::isfinite(g) || !std::isfinite(k0) || !std::isfinite(k1)) return false;
    if (k0 > k1) return true;
    if (k1 - k0 + 1.0 > double(kMaxTickCount)) return false;
    // Each tick is computed afresh from g, so rounding errors do not add up along the axis.
    for (double k = k0; k <= k1; k += 1.0) ticks.push_back(g + k * f);
    return true;
}

// Aims at nine intervals and rounds the step up to a table entry. For 0 to 10, raw is 1.11 and
// scale 1, so the step is 2 and six ticks result.
DoubleArray niceTicks(double a, double b) {
    const DoubleArray single{a};
    if (!(a < b) || !std::isfinite(b - a)) return single;
    double raw = (b - a) / 9.0;
    if (!(raw > 0.0)) return single;
    const double scale = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(scale > 0.0) || !std::isfinite(scale)) return single;
    // Shrunk a little so that a raw step which rounding put just above a table value still takes
    // that value.
    raw *= 0.999999999999;
    int i = 6;
    for (int k = 0; k < 6; ++k) {
        if (kStepTable[k] * scale >= raw) {
            i = k;
            break;
        }
    }
    const double lo = a - 1e-12 * (b - a), hi = b + 1e-12 * (b - a);
    DoubleArray ticks;
    // Takes smaller steps until two ticks lie within the range. Index 0 returns whatever it found,
    // which ends the loop.
    for (;; --i) {
        const double f = kStepTable[i] * scale;
        if (!(f > 0.0) || !tickMultiples(a, b, f, ticks)) return single;
        int64_t inside = 0;
        for (double t : ticks)
            if (t >= lo && t <= hi) ++inside;
        if (inside >= 2 || i == 0) return ticks;
    }
}

// The three parts build on each other: the power is taken from the ticks less the offset, the
// decimals from the ticks after both. Ticks 100000 to 100010 by 2 get offset 100000, power 0 and
// no decimals, so the labels read 0 to 10.
TickFormat tickOffsetAndPower(const DoubleArray& ticks, double a, double b) {
    TickFormat format;
    if (ticks.empty() || !std::isfinite(a) || !std::isfinite(b)) return format;
    for (double t : ticks)
        if (!std::isfinite(t)) return format;

    // Offset.
    if (a != b && (a > 0.0 || b < 0.0)) {
        const double hi = std::max(std::fabs(a), std::fabs(b)), lo = std::min(std::fabs(a), std::fabs(b));
        const int p0 = int(std::ceil(std::log10(hi)));
        int q = -399;
        // Goes down the decimal places to the first where the two ends differ; q is the place
        // above it, the last they share.
        for (int p = p0; p >= -399; --p) {
            const double s = std::pow(10.0, p);
            if (std::floor(lo / s) != std::floor(hi / s)) {
                q = p + 1;
                break;
            }
        }
        // Ends that straddle a round number differ at a high place although they are close. For
        // 99999.5 and 100000.5 the first search gives q = 6; asking for a difference above 1 gives
        // q = 0 and the offset 100000.
        if ((hi - lo) / std::pow(10.0, q) <= 0.01) {
            q = -399;
            for (int p = p0; p >= -399; --p) {
                const double s = std::pow(10.0, p);
                if (std::floor(hi / s) - std::floor(lo / s) > 1.0) {
                    q = p + 1;
                    break;
                }
            }
        }
        const double sq = std::pow(10.0, q);
        if (std::floor(hi / sq) >= 1000.0) {
            format.offset = std::floor(hi / sq) * sq;
            // The search worked on magnitudes, so the sign is put back here; b is negative too in
            // this case.
            if (a < 0.0) format.offset = -format.offset;
        }
    }

    // Power.
    double d = 0.0;
    for (double t : ticks) d = std::max(d, std::fabs(t - format.offset));
    if (d > 0.0) {
        const double e = std::floor(std::log10(d));
        if (e >= 6.0 || e <= -5.0) format.power = int32_t(e);
    }

    // Decimals.
    if (ticks.size() >= 2) {
        const double div = std::pow(10.0, format.power);
        DoubleArray s;
        s.reserve(ticks.size());
        for (double t : ticks) s.push_back((t - format.offset) / div);
        const double smax = *std::max_element(s.begin(), s.end());
        const double smin = *std::min_element(s.begin(), s.end());
        double span = smax - smin;
        // Equal ticks have no span, so their magnitude stands in, or 1 when they are zero; log10
        // below needs a positive value.
        if (!(span > 0.0)) span = std::fabs(smax);
        if (span == 0.0) span = 1.0;
        const double lg = std::floor(std::log10(span));
        const double tolerance = std::pow(10.0, lg) * 0.001;
        const int start = int(std::max(3.0 - lg, 0.0));
        format.decimals = 0;
        // Drops digits until a tick would change by the tolerance, then goes back one. Ticks 0,
        // 0.1 to 0.5 start at 4 digits, lose nothing at 1 and fail at 0, so decimals is 1.
        for (int k = start; k >= 0; --k) {
            const double m = std::pow(10.0, k);
            bool lost = false;
            for (double v : s) {
                if (std::fabs(v - std::round(v * m) / m) >= tolerance) {
                    lost = true;
                    break;
                }
            }
            if (lost) {
                format.decimals = k + 1;
                break;
            }
        }
    }
    return format;
}

String useMinusSign(std::string_view text) {
    String out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '-')
            out.append("\xE2\x88\x92");
        else
            out.push_back(c);
    }
    return out;
}

String formatTickLabel(double value, const TickFormat& format) {
    double s = (value - format.offset) / std::pow(10.0, format.power);
    if (std::fabs(s) < std::pow(10.0, format.decimals) * 1e-12) s = 0.0;
    String text = formatString("%.*f", int(format.decimals), cleanNan(s));
    // A value that rounds to zero must not keep its sign: "-0.0" becomes "0.0", while "-0.5" stays
    // as it is.
    if (text.size() >= 2 && text[0] == '-' && text[1] == '0') {
        bool zeros = text == "-0";
        if (text.size() > 2 && text[2] == '.') {
            zeros = true;
            for (size_t i = 1; i < text.size(); ++i)
                if (text[i] != '0' && text[i] != '.') zeros = false;
        }
        if (zeros) text.erase(0, 1);
    }
    return useMinusSign(text);
}

// Offset 100000 prints as "1.0000000000e+05"; cutting the zeros and the point leaves "1", strtol
// turns "+05" into 5, and the piece is "+1e5". A negative offset brings its sign in the mantissa.
String formatTickOffsetLabel(const TickFormat& format) {
    String out;
    if (format.power != 0) out = useMinusSign(formatString("1e%d", int(format.power)));
    if (format.offset == 0.0) return out;
    const String printed = formatString("%.10e", format.offset);
    const size_t e = printed.find('e');
    String mantissa = printed.substr(0, e);
    const String exponentText = e == String::npos ? String("0") : printed.substr(e + 1);
    if (mantissa.find('.') != String::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    const long exponent = std::strtol(exponentText.c_str(), nullptr, 10);
    String piece;
    if (format.offset > 0.0) piece = "+";
    piece += mantissa;
    if (exponent != 0) piece += formatString("e%ld", exponent);
    out += useMinusSign(piece);
    return out;
}

}  // namespace qv
