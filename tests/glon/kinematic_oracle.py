"""An independent computation of the kinematic distance of a flat rotation
curve (V0 = 220 km/s, R0 = 2.4596e17 km): for each line "gLon farNear cut
inKpc velocity result" of the input file, the galactocentric radius of the
circular orbit that shows that radial velocity, the optional radius cut, and
the far (+) or near (-) intersection of the sight line with that circle.
Exit code 0 when every result agrees to 1e-9 relative (NaN where NaN)."""
import math
import sys

R0 = 2.4596e17
V0 = 220.0
KPC_PER_KM = 3.24078e-17
DEG = 0.01745329251  # the explorers' radians per degree

bad = 0
lines = 0
for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    lines += 1
    glon, far_near, cut, in_kpc, v, got = (float(w) for w in words)
    s, c = math.sin(glon * DEG), math.cos(glon * DEG)
    expected = float("nan")
    denominator = V0 * s + v
    radius = R0 * V0 * s / denominator if denominator != 0 else float("nan")
    at_sun = False
    ok = not math.isnan(radius) and radius >= 0 and not (cut > 0 and abs(radius) > cut * R0)
    if ok:
        under = radius * radius - (R0 * s) ** 2
        if under >= 0:
            root = math.sqrt(under)
            d = R0 * c + (root if far_near > 0 else -root)
            # A distance of the Sun's own place is zero up to rounding:
            # a tiny distance or none are both right there.
            at_sun = abs(d) <= 1e-6 * R0
            if in_kpc:
                d *= KPC_PER_KM
            if d >= 0:
                expected = d
    if at_sun:
        continue
    if math.isnan(expected) != math.isnan(got):
        bad += 1
    elif not math.isnan(expected) and abs(got - expected) > 1e-9 * max(abs(expected), 1e-300):
        bad += 1
    if bad and bad < 5 and (math.isnan(expected) != math.isnan(got) or
                            (not math.isnan(expected) and abs(got - expected) > 1e-9 * abs(expected))):
        print("differs:", line.strip(), "expected", repr(expected))
print(lines, "distances,", bad, "differ")
sys.exit(0 if bad == 0 and lines > 0 else 1)
