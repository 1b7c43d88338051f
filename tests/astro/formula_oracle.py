"""Recomputes the condenser's sky coordinates from the model's own formulas.

The astropy oracle (astropy_oracle.py) checks that the model is good physics
to arcseconds; this one checks that the code computes exactly the model it
documents: every constant, series term, rotation and branch, written out
again step by step in plain Python doubles (the same C library functions), on
the records of the dump program given as the first argument. Differences are
rounding only, so the limits are some 1e-9 of the unit; a wrong constant or
term shows up many orders of magnitude above them.

The compact model (-qvMerkAstroMath 1) is recomputed the long way: the time is
rounded to whole milliseconds with a one-step day carry, printed as
"YYYY-MM-DD HH:MM:SS.mmm" and read back from that text (the code may use
floor division instead; both must agree for every valid time).
"""
import datetime
import math
import subprocess
import sys

DEG = 0.017453292519943295
RAD = 57.29577951308232
ARCSEC = 4.84813681109536e-6
TWO_PI = 6.283185307179586
C_KM_S = 299792.458
M_GAL = ((-0.0548755604162154, -0.873437090234885, -0.4838350155487132),
         (0.4941094278755837, -0.4448296299600112, 0.746982244497219),
         (-0.8676661490190047, -0.1980763734312015, 0.4559837761750669))
MJD_EPOCH = datetime.date(1858, 11, 17)

failures = []


def report(name, worst, limit):
    ok = worst <= limit
    print(f"{'ok  ' if ok else 'FAIL'} {name:<44} max {worst:.3g} (limit {limit:g})")
    if not ok:
        failures.append(name)


# ------------------------------------------------------------------ small linear algebra

def mat_mul(a, b):
    return tuple(tuple(a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] for j in range(3))
                 for i in range(3))


def mat_vec(m, v):
    return tuple(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3))


def mat_t_vec(m, v):
    return tuple(m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2] for i in range(3))


def unit(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n)


def r1(a):
    c, s = math.cos(a), math.sin(a)
    return ((1.0, 0.0, 0.0), (0.0, c, s), (0.0, -s, c))


def r2(a):
    c, s = math.cos(a), math.sin(a)
    return ((c, 0.0, -s), (0.0, 1.0, 0.0), (s, 0.0, c))


def r3(a):
    c, s = math.cos(a), math.sin(a)
    return ((c, s, 0.0), (-s, c, 0.0), (0.0, 0.0, 1.0))


def angle_0_2pi(y, x):
    a = math.atan2(y, x)
    return a + TWO_PI if a < 0.0 else a


# ------------------------------------------------------------------ the full routines

def centuries(mjd):
    return (mjd - 51544.5) / 36525.0


def precession(mjd):
    t = centuries(mjd)
    zeta = (2306.2181 * t + 0.30188 * t ** 2 + 0.017998 * t ** 3) * ARCSEC
    z = (2306.2181 * t + 1.09468 * t ** 2 + 0.018203 * t ** 3) * ARCSEC
    theta = (2004.3109 * t - 0.42665 * t ** 2 - 0.041833 * t ** 3) * ARCSEC
    return mat_mul(mat_mul(r3(-z), r2(theta)), r3(-zeta))


def nutation(mjd):
    t = centuries(mjd)
    om = (125.04452 - 1934.136261 * t) * DEG
    ls = (280.4665 + 36000.7698 * t) * DEG
    lm = (218.3165 + 481267.8813 * t) * DEG
    dpsi = (-17.20 * math.sin(om) - 1.32 * math.sin(2 * ls) - 0.23 * math.sin(2 * lm)
            + 0.21 * math.sin(2 * om)) * ARCSEC
    deps = (9.20 * math.cos(om) + 0.57 * math.cos(2 * ls) + 0.10 * math.cos(2 * lm)
            - 0.09 * math.cos(2 * om)) * ARCSEC
    eps0 = (23.43929111 - 0.013004167 * t) * DEG
    return dpsi, deps, eps0


def precession_nutation(mjd):
    dpsi, deps, eps0 = nutation(mjd)
    eps = eps0 + deps
    n = mat_mul(mat_mul(r1(-eps), r3(-dpsi)), r1(eps0))
    return mat_mul(n, precession(mjd)), dpsi * math.cos(eps)


def gmst_hours(mjd):
    day = math.floor(mjd)
    t = centuries(mjd)
    g = math.fmod((day - 51544.5) * 0.06570982441908 + 6.697374558 + (mjd - day) * 24.0 * 1.00273790935
                  + 0.000026 * t ** 2, 24.0)
    return g + 24.0 if g < 0.0 else g


def sidereal_angle(mjd, eqeq, lon_rad):
    return gmst_hours(mjd) * 15.0 * DEG + eqeq + lon_rad


def sun(mjd):
    t = centuries(mjd)
    m = (357.52911 + 35999.05029 * t - 0.0001537 * t ** 2) * DEG
    c = ((1.914602 - 0.004817 * t) * math.sin(m) + (0.019993 - 0.000101 * t) * math.sin(2 * m)
         + 0.000289 * math.sin(3 * m)) * DEG
    lam = (280.46646 + 36000.76983 * t) * DEG + c
    e = 0.016708634 - 0.000042037 * t
    r = 1.000001018 * (1 - e * e) / (1 + e * math.cos(m + c))
    x, y = r * math.cos(lam), r * math.sin(lam)
    p = (-5029.0966 * t / 3600.0) * DEG
    xj, yj = x * math.cos(p) - y * math.sin(p), x * math.sin(p) + y * math.cos(p)
    ob = 0.4090928040284034
    return (xj, yj * math.cos(ob), yj * math.sin(ob))


def earth_orbit(mjd):
    a, b = sun(mjd - 0.25), sun(mjd + 0.25)
    return tuple((a[i] - b[i]) * 3462.913673611111 for i in range(3))


def diurnal(lat_rad, h_km, theta):
    w = math.cos(lat_rad) * (h_km + 6378.137) * 7.292115e-5
    return (w * -math.sin(theta), w * math.cos(theta), 0.0)


def ra_dec_to_az_el(lat, lon, h_km, u, mjd):
    np_, eqeq = precession_nutation(mjd)
    theta = sidereal_angle(mjd, eqeq, lon)
    v = mat_vec(np_, u)
    big_v = mat_vec(np_, earth_orbit(mjd))
    w = diurnal(lat, h_km, theta)
    a = unit(tuple(v[i] + (big_v[i] + w[i]) / C_KM_S for i in range(3)))
    alpha = angle_0_2pi(a[1], a[0])
    delta = math.atan2(a[2], math.sqrt(a[0] ** 2 + a[1] ** 2))
    h = theta - alpha
    x = math.sin(delta) * math.cos(lat) - math.sin(lat) * math.cos(delta) * math.cos(h)
    y = math.cos(delta) * math.sin(h)
    el = math.atan2(math.sin(lat) * math.sin(delta) + math.cos(lat) * math.cos(delta) * math.cos(h),
                    math.sqrt(x * x + y * y)) * RAD
    az = math.atan2(-y, x) * RAD
    return (az + 360.0 if az < 0.0 else az), el


def az_el_to_sky(lat, lon, h_km, az_deg, el_deg, mjd):
    np_, eqeq = precession_nutation(mjd)
    theta = sidereal_angle(mjd, eqeq, lon)
    a_, e_ = az_deg * DEG, el_deg * DEG
    x = math.cos(lat) * math.sin(e_) - math.sin(lat) * math.cos(e_) * math.cos(a_)
    y = -math.cos(e_) * math.sin(a_)
    delta = math.atan2(math.sin(lat) * math.sin(e_) + math.cos(lat) * math.cos(e_) * math.cos(a_),
                       math.sqrt(x * x + y * y))
    h = math.atan2(y, x)
    app = (math.cos(delta) * math.cos(theta - h), math.cos(delta) * math.sin(theta - h), math.sin(delta))
    big_v = mat_vec(np_, earth_orbit(mjd))
    w = diurnal(lat, h_km, theta)
    d = unit(tuple(app[i] - (big_v[i] + w[i]) / C_KM_S for i in range(3)))
    u = unit(mat_t_vec(np_, d))
    ra_h = angle_0_2pi(u[1], u[0]) * RAD / 15.0
    dec = math.atan2(u[2], math.sqrt(u[0] ** 2 + u[1] ** 2)) * RAD
    g = mat_vec(M_GAL, u)
    glat = math.atan2(g[2], math.sqrt(g[0] ** 2 + g[1] ** 2)) * RAD
    glon = angle_0_2pi(g[1], g[0]) * RAD
    if glon > 180.0:
        glon -= 360.0
    orbit = earth_orbit(mjd)
    wj = mat_t_vec(np_, w)
    big_w = tuple(orbit[i] + wj[i] for i in range(3))
    a_s, d_s = 4.729136141778097, 0.5236802242967252
    s = (math.cos(d_s) * math.cos(a_s), math.cos(d_s) * math.sin(a_s), math.sin(d_s))
    vlsr = -20.0 * sum(s[i] * u[i] for i in range(3)) - sum(big_w[i] * u[i] for i in range(3))
    return ra_h, dec, glat, glon, vlsr


# ------------------------------------------------------------------ the compact model

COMMON = (0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334)
LEAP = (0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335)


def is_leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def compact(day, sec, lat_deg, lon_deg, az_deg, el_deg):
    a_, e_, phi, lam = az_deg * DEG, el_deg * DEG, lat_deg * DEG, lon_deg * DEG
    z = math.cos(a_) * math.cos(e_) * math.cos(phi) + math.sin(e_) * math.sin(phi)
    x = math.sin(e_) * math.cos(phi) - math.sin(phi) * math.cos(a_) * math.cos(e_)
    y = -math.sin(a_) * math.cos(e_)
    delta = math.atan2(z, math.sqrt(x * x + y * y))
    h = math.atan2(y, x)

    mjd = day + sec / 86400.0  # the sample's MJD, for the Sun's longitude
    ms = math.floor(sec * 1000.0 + 0.5)
    if ms >= 86400000:
        ms -= 86400000
        day += 1
    elif ms < 0:
        ms += 86400000
        day -= 1
    date = MJD_EPOCH + datetime.timedelta(days=int(day))
    text = "%04d-%02d-%02d %02d:%02d:%02d.%03d" % (date.year, date.month, date.day, ms // 3600000,
                                                   ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
    year, month, mday = int(text[0:4]), int(text[5:7]), int(text[8:10])
    ut = float(text[11:13]) + float(text[14:16]) / 60.0 + float(text[17:]) / 3600.0

    d = year * 365 + mday + (LEAP if is_leap(year) else COMMON)[month - 1] - 729635
    d += sum(1 for yr in range(2000, year) if is_leap(yr))
    g = math.fmod(d * 0.0657098244 + 6.6147239 + ut * 1.00273791, 24.0)
    if g < 0.0:
        g += 24.0
    alpha = g * TWO_PI / 24.0 - h + lam
    if alpha < 0.0:
        alpha += TWO_PI
    elif alpha > TWO_PI:
        alpha -= TWO_PI

    sin_p, cos_p = 0.45554490723351554, 0.8902128046111265
    dd = 3.3658674624710643 - alpha
    gx = math.sin(dd) * math.cos(delta)
    gy = math.cos(dd) * math.cos(delta) * sin_p - math.sin(delta) * cos_p
    gz = math.cos(dd) * math.cos(delta) * cos_p + math.sin(delta) * sin_p
    glat = math.atan2(gz, math.sqrt(gy * gy + gx * gx)) * RAD
    l0 = math.atan2(math.cos(-1.283253332528831) * 0.875183216565868 * sin_p + 0.43067750027824064,
                    math.sin(-1.283253332528831) * 0.875183216565868)
    glon = (math.atan2(gy, gx) - l0) * RAD
    if glon < -180.0:
        glon += 360.0
    elif glon > 180.0:
        glon -= 360.0

    co, so = 0.9170600744802925, 0.3987490687063738
    ye = math.cos(delta) * math.sin(alpha) * co + math.sin(delta) * so
    ze = math.sin(delta) * co - math.cos(delta) * math.sin(alpha) * so
    xe = math.cos(alpha) * math.cos(delta)
    beta = math.atan2(ze, math.sqrt(xe * xe + ye * ye))
    lam_e = math.atan2(ye, xe)
    lam_s = (((mjd - 51544) * 86400 + 3155673600) * 1.140795e-05 + 280.0) * DEG
    vlsr = (3.1817257161747205e-15 * math.cos(alpha) * math.cos(delta)
            + 17.320508075688775 * math.sin(alpha) * math.cos(delta)
            - 9.999999999999998 * math.sin(delta)
            - 30.0 * math.cos(beta) * math.sin(lam_s - lam_e))
    return alpha * RAD / 15.0, delta * RAD, glat, glon, vlsr


def day_mjd(day, sec):
    return day + sec / 86400.0


# ------------------------------------------------------------------ comparisons

def wrapped(a, b, period):
    d = abs(a - b) % period
    return min(d, period - d)


def read_records(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    records = {}
    for line in out.splitlines():
        words = line.split()
        records.setdefault(words[0], []).append([float(w) for w in words[1:]])
    return records


def main():
    if len(sys.argv) != 2:
        print("usage: formula_oracle.py ASTRO_DUMP_PROGRAM")
        return 2
    r = read_records(sys.argv[1])

    report("precession matrix", max(abs(precession(row[0])[i // 3][i % 3] - row[1 + i])
                                    for row in r["PREC"] for i in range(9)), 1e-15)
    worst = 0.0
    for mjd, dpsi, deps, eps0, eqeq in r["NUT"]:
        ours = nutation(mjd)
        worst = max(worst, abs(ours[0] - dpsi), abs(ours[1] - deps), abs(ours[2] - eps0),
                    abs(precession_nutation(mjd)[1] - eqeq))
    report("nutation angles, equation of equinoxes (rad)", worst, 1e-15)
    report("GMST (hours)", max(wrapped(gmst_hours(mjd), g, 24.0) for mjd, g in r["GMST"]), 1e-9)
    report("earthOrbitVector (km/s)", max(abs(earth_orbit(row[0])[i] - row[1 + i])
                                          for row in r["EOV"] for i in range(3)), 1e-9)

    worst_az = worst_el = 0.0
    for day, sec, lat, lon, hkm, ra_h, dec, az, el in r["R2A"]:
        ra, de = ra_h * 15.0 * DEG, dec * DEG
        u = (math.cos(ra) * math.cos(de), math.sin(ra) * math.cos(de), math.sin(de))
        a2, e2 = ra_dec_to_az_el(lat * DEG, lon * DEG, hkm, u, day_mjd(day, sec))
        worst_az = max(worst_az, wrapped(a2, az, 360.0) * math.cos(el * DEG))
        worst_el = max(worst_el, abs(e2 - el))
    report("raDecToAzEl azimuth x cos(elevation) (deg)", worst_az, 1e-9)
    report("raDecToAzEl elevation (deg)", worst_el, 1e-9)

    for name, key in (("azElToRaDecGal", "A2R"), ("compact model", "CMP"), ("compact model, odd times", "CMPT")):
        worst = [0.0] * 5
        for day, sec, lat, lon, height, az, el, ra_h, dec, glat, glon, vlsr in r[key]:
            if key == "A2R":
                ours = az_el_to_sky(lat * DEG, lon * DEG, height, az, el, day_mjd(day, sec))
            else:
                ours = compact(int(day), sec, lat, lon, az, el)
            worst[0] = max(worst[0], wrapped(ours[0], ra_h, 24.0) * math.cos(dec * DEG))
            worst[1] = max(worst[1], abs(ours[1] - dec))
            worst[2] = max(worst[2], abs(ours[2] - glat))
            worst[3] = max(worst[3], wrapped(ours[3], glon, 360.0) * math.cos(glat * DEG))
            worst[4] = max(worst[4], abs(ours[4] - vlsr))
        for label, value in zip(("raH x cos(dec) (hours)", "decDeg", "gLatDeg", "gLonDeg x cos(gLat)",
                                 "vlsr (km/s)"), worst):
            report(f"{name} {label}", value, 1e-9)

    print(f"formula oracle: {len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
