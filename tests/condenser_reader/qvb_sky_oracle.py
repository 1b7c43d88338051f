"""Checks columns 0 to 8 of a .qvb file written by qvMerk against astropy.

usage: qvb_sky_oracle.py QVB_FILE ASTRO_MATH DATA_FILE_OR_DIR...

Reads the radio data files itself (sorted by name bytes, as the condenser
reads a folder) to get the exact time and pointing of every sample, matches
each .qvb row to its sample in reading order (REF samples and any sample a
later stage dropped are passed over), and compares the printed values with
astropy. The .qvb prints RA and coordinates with 3 decimals, so each
tolerance below is added to half a unit of the printed last digit.

astropy runs offline: no IERS download, UTC serves as UT1 (delta_ut1_utc = 0),
AltAz with pressure 0 (no refraction), positions in FK5 J2000.

  column         -qvMerkAstroMath 2                    -qvMerkAstroMath 1
  TimeUtcMjd     day + seconds / 86400                  same
  RaH, DecDeg    2 arcsec of the FK5 J2000 point        0.05 deg of FK5 of the date
  GLat, GLon     2 arcsec + 1e-5 deg of its galactic    0.05 deg + the precession since J2000
  VLSR           0.05 km/s                              1.5 km/s
  Count          "1"                                    "1"
  Az, El         the pointing (sky pointing lines: astropy AltAz of the point, 2 arcsec)

VLSR expected: -(astropy barycentric correction) - 20 km/s (apex . direction),
apex 18h 03m 50.29s +30 00' 16.8" J2000.
"""
import datetime
import math
import os
import sys
import warnings

os.environ.setdefault("ASTROPY_SKIP_CONFIG_UPDATE", "1")

import numpy as np  # noqa: E402
import erfa  # noqa: E402
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False
iers.conf.auto_max_age = None

import astropy.units as u  # noqa: E402
from astropy.coordinates import AltAz, EarthLocation, FK5, Galactic, SkyCoord  # noqa: E402
from astropy.time import Time, TimeDelta  # noqa: E402
from astropy.utils.exceptions import AstropyWarning  # noqa: E402

warnings.simplefilter("ignore", AstropyWarning)
warnings.simplefilter("ignore", erfa.ErfaWarning)

ARCSEC_DEG = 1.0 / 3600.0
APEX = (4.729136141778097, 0.5236802242967252)  # solar apex, J2000, radians
REF_ELEVATION = 999.9
POINTING_WORDS = (b"azdeg", b"az", b"rah", b"glatdeg")
MJD_EPOCH = datetime.date(1858, 11, 17)

failures = []


def report(name, count):
    ok = count == 0
    print(f"{'ok  ' if ok else 'FAIL'} {name:<24} {count}")
    if not ok:
        failures.append(name)


# ------------------------------------------------------------------ radio data files

def data_paths(inputs):
    paths = []
    for name in inputs:
        if name.lower().endswith(".txt"):
            paths.append(name)
        else:
            entries = sorted(os.listdir(name), key=lambda n: n.encode())
            paths += [os.path.join(name, e) for e in entries if e.lower().endswith(".txt")
                      and os.path.isfile(os.path.join(name, e))]
    return paths


def text_lines(path):
    data = open(path, "rb").read().split(b"\0")[0]
    for line in data.split(b"\n"):
        words = line.split()
        if words and not words[0].startswith(b"#"):
            yield line, words


def parse_time(word):
    w = word.decode()
    day = (datetime.date(int(w[0:4]), int(w[5:7]), int(w[8:10])) - MJD_EPOCH).days
    seconds = 0.0
    if len(w) >= 16:
        seconds = int(w[11:13]) * 3600 + int(w[14:16]) * 60
    if len(w) >= 17:
        text = w[17:55].rstrip("Z")
        seconds += float(text) if text else 0.0
    return day, seconds


def fold(az, el):
    if el > 90.0:
        el = 180.0 - el
        az -= 180.0
    if az < 0.0:
        az += 360.0
    if az >= 360.0:
        az -= 360.0
    return az, el


def read_samples(inputs):
    """Every raw sample in reading order with its exact time and pointing."""
    samples = []
    pointing = None
    site = None
    for path in data_paths(inputs):
        lines = text_lines(path)
        first = next(lines, None)
        if first is None or not first[0].startswith(b"from qvFarn"):
            continue
        loc = next(lines)[1]
        site = (float(loc[1]), float(loc[3]), float(loc[5]), b" ".join(loc[7:]).decode())
        next(lines)  # frequency line
        for _, words in lines:
            if words[0].lower() in POINTING_WORDS:
                pointing = (words[0].lower(), float(words[1]), float(words[3]))
                continue
            day, seconds = parse_time(words[0])
            samples.append({"day": day, "seconds": seconds, "ref": b"r" in words[-1].lower(),
                            "pointing": pointing, "site": site[:3]})
    return samples, site


# ------------------------------------------------------------------ .qvb file

def read_qvb(path):
    text = open(path, "rb").read().decode()
    lines = text.split("\n")
    assert text.startswith("\n# from ") and text.endswith("\n\n"), "file must start and end with a line feed"
    obs = lines[4].split(" ")
    header = {"lat": float(obs[1]), "lon": float(obs[3]), "amsl": float(obs[5]), "name": " ".join(obs[7:])}
    assert obs[0] == "lat" and obs[2] == "long" and obs[4] == "amsl" and obs[6] == "name", lines[4]
    assert lines[6].startswith("qvbMenu: TimeUtcMjd  RaH  DecDeg  "), lines[6]
    assert lines[7].startswith("#        0           1    2       3"), lines[7]
    rows = [line.split(" ") for line in lines[8:-2]]
    for row in rows:
        assert len(row) == 20, row
    return header, rows


def match_rows(rows, samples):
    """The sample of every row, in order; REF rows (elevation 999.9) are skipped."""
    matched = []
    j = 0
    for row in rows:
        while j < len(samples):
            s = samples[j]
            j += 1
            mjd = s["day"] + s["seconds"] / 86400.0
            if f"{mjd:.5f}" == row[0] and (s["ref"] == (float(row[8]) == REF_ELEVATION)):
                break
        else:
            raise AssertionError(f"row {row[:9]} matches no sample of the data files")
        if not s["ref"]:
            matched.append((row, s))
    return matched


# ------------------------------------------------------------------ expectations

def half_unit(text):
    """Half a unit of the last printed digit of a %f or %e text."""
    mantissa, _, exponent = text.partition("e")
    decimals = len(mantissa.partition(".")[2])
    return 0.5 * 10.0 ** (-decimals + (int(exponent) if exponent else 0))


def compare(name, printed, expected, tolerance, unit, period=None):
    """Each printed value must lie within expected +- (tolerance + half a unit
    of its last digit); the float rounding of the expected value is allowed."""
    worst_diff = 0.0
    worst_excess = 0.0
    for text, e, tol in zip(printed, expected, np.broadcast_to(tolerance, len(printed))):
        d = float(text) - e
        if period:
            d = (d + period / 2) % period - period / 2
        slack = 16.0 * math.ulp(abs(e) + period if period else abs(e))
        worst_diff = max(worst_diff, abs(d))
        worst_excess = max(worst_excess, abs(d) - tol - half_unit(text) - slack)
    ok = worst_excess <= 0.0
    print(f"{'ok  ' if ok else 'FAIL'} {name:<24} max |printed - astropy| {worst_diff:.4g} {unit} over {len(printed)} rows")
    if not ok:
        failures.append(name)


def astropy_times(samples):
    day = np.array([s["day"] for s in samples], dtype=float)
    sec = np.array([s["seconds"] for s in samples])
    t = Time(day, format="mjd", scale="utc") + TimeDelta(sec, format="sec")
    t.delta_ut1_utc = np.zeros(len(day))
    return t


def vlsr_of(sky_fk5, t, loc):
    bary = sky_fk5.radial_velocity_correction("barycentric", obstime=t, location=loc).to(u.km / u.s).value
    ra, dec = np.radians(sky_fk5.ra.deg), np.radians(sky_fk5.dec.deg)
    direction = np.stack([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)], axis=-1)
    apex = np.array([math.cos(APEX[1]) * math.cos(APEX[0]), math.cos(APEX[1]) * math.sin(APEX[0]), math.sin(APEX[1])])
    return -bary - 20.0 * direction @ apex


def check(header, matched, astro_math):
    samples = [s for _, s in matched]
    rows = [r for r, _ in matched]
    t = astropy_times(samples)
    lat, lon, amsl = header["lat"], header["lon"], header["amsl"]
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, amsl * u.m)
    # The pointing: given directly, or a sky point converted with each file's location line.
    az = np.empty(len(samples))
    el = np.empty(len(samples))
    sky_points = {}
    for i, s in enumerate(samples):
        kind, a, b = s["pointing"]
        if kind in (b"az", b"azdeg"):
            az[i], el[i] = fold(a, b)
        else:
            point = (SkyCoord(ra=a * 15.0 * u.deg, dec=b * u.deg, frame=FK5(equinox="J2000")) if kind == b"rah"
                     else SkyCoord(l=b * u.deg, b=a * u.deg, frame=Galactic()).transform_to(FK5(equinox="J2000")))
            s_lat, s_lon, s_amsl = s["site"]
            s_loc = EarthLocation.from_geodetic(s_lon * u.deg, s_lat * u.deg, s_amsl * u.m)
            aa = point.transform_to(AltAz(obstime=t[i], location=s_loc, pressure=0 * u.hPa))
            az[i], el[i] = fold(aa.az.deg, aa.alt.deg)
            sky_points[i] = point
    tol_pointing = 2.0 * ARCSEC_DEG
    column = lambda c: [r[c] for r in rows]  # noqa: E731
    compare("TimeUtcMjd", column(0), [s["day"] + s["seconds"] / 86400.0 for s in samples], 0.0, "d")
    report("Count not 1", sum(r[6] != "1" for r in rows))
    compare("AzimuthDeg", column(7), az, tol_pointing, "deg", 360.0)
    compare("ElevationDeg", column(8), el, tol_pointing, "deg")

    # The sky direction each row stands for: the point of a sky pointing line,
    # else astropy's conversion of the exact azimuth and elevation.
    aa = SkyCoord(AltAz(az=az * u.deg, alt=el * u.deg, obstime=t, location=loc, pressure=0 * u.hPa))
    fk5 = aa.transform_to(FK5(equinox="J2000"))
    ra = fk5.ra.deg.copy()
    dec = fk5.dec.deg.copy()
    for i, point in sky_points.items():
        ra[i], dec[i] = point.ra.deg, point.dec.deg
    fk5 = SkyCoord(ra=ra * u.deg, dec=dec * u.deg, frame=FK5(equinox="J2000"))
    gal = fk5.galactic
    vlsr = vlsr_of(fk5, t, loc)

    if astro_math == 2:
        tol_pos, tol_gal, tol_vlsr = 2.0 * ARCSEC_DEG, 2.0 * ARCSEC_DEG + 1e-5, 0.05
        exp_ra, exp_dec = ra, dec
        gal_extra = np.zeros(len(rows))
    else:
        # The compact model works in the equinox of the date and its galactic
        # frame moves with it.
        of_date = aa.transform_to(FK5(equinox=t))
        exp_ra, exp_dec = of_date.ra.deg.copy(), of_date.dec.deg.copy()
        for i in sky_points:
            d = fk5[i].transform_to(FK5(equinox=t[i]))
            exp_ra[i], exp_dec[i] = d.ra.deg, d.dec.deg
        tol_pos, tol_gal, tol_vlsr = 0.05, 0.05, 1.5
        years = np.array([(s["day"] + s["seconds"] / 86400.0 - 51544.5) / 365.25 for s in samples])
        gal_extra = np.abs(years) * 50.29 / 3600.0
    cos_dec = np.maximum(np.cos(np.radians(exp_dec)), 1e-6)
    cos_b = np.maximum(np.cos(np.radians(gal.b.deg)), 1e-6)
    compare("RaH", column(1), exp_ra / 15.0, tol_pos / 15.0 / cos_dec, "h", 24.0)
    compare("DecDeg", column(2), exp_dec, tol_pos, "deg")
    compare("GLatDeg", column(3), gal.b.deg, tol_gal + gal_extra, "deg")
    compare("GLonDeg", column(4), gal.l.deg, (tol_gal + gal_extra) / cos_b, "deg", 360.0)
    report("GLonDeg not in (-180, 180]", sum(not (-180.0 < float(r[4]) <= 180.0) for r in rows))
    compare("VLSR", column(5), vlsr, tol_vlsr, "km/s")


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    qvb, astro_math, inputs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    samples, site = read_samples(inputs)
    header, rows = read_qvb(qvb)
    # The observatory options were not given: the last location line is the header's.
    assert (header["lat"], header["lon"], header["amsl"], header["name"]) == site, (header, site)
    matched = match_rows(rows, samples)
    ants = sum(not s["ref"] for s in samples)
    report("Ant samples without a row", ants - len(matched))
    check(header, matched, astro_math)
    print(f"qvb sky oracle: {len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
