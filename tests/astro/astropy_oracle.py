"""Compares the condenser's sky coordinates with astropy and erfa, offline.

Runs the dump program given as the first argument and checks its records (see
astro_dump.cpp) against the oracles. UTC serves as UT1 (delta_ut1_utc = 0) and
as TT/TDB, as the condenser's model does. AltAz frames use pressure 0, so no
refraction. Exits non-zero when a tolerance fails; prints the largest
difference of every check either way.

Checks and tolerances:
  precession matrix         erfa.pmat76                        1e-12 per element
  GMST                      erfa.gmst82                        1 ms of time
  nutation (4-term series)  erfa.nut80 / obl80 / eqeq94        1" dPsi, 0.5" dEps, 0.001" eps0
  earthOrbitVector          erfa.epv00 heliocentric velocity   0.02 km/s
  raDecToAzEl               FK5 J2000 -> AltAz                 2"
  azElToRaDecGal RA/Dec     AltAz -> FK5 J2000                 2"
  galactic of our J2000     FK5 J2000 -> Galactic              1e-5 deg
  VLSR                      -(barycentric correction) - 20 km/s (apex . u)   0.05 km/s
  compact model (mode 1)    AltAz -> FK5 of the date's equinox 0.05 deg; VLSR 1.5 km/s;
                            galactic within 0.05 deg plus the precession since J2000
                            (its galactic frame is fixed to the equinox of date)
"""
import os
import subprocess
import sys
import warnings

os.environ.setdefault("ASTROPY_SKIP_CONFIG_UPDATE", "1")

import numpy as np  # noqa: E402
import erfa  # noqa: E402
from astropy.utils import iers  # noqa: E402

iers.conf.auto_download = False
iers.conf.auto_max_age = None

import astropy.units as u  # noqa: E402
from astropy.coordinates import AltAz, EarthLocation, FK5, SkyCoord  # noqa: E402
from astropy.time import Time, TimeDelta  # noqa: E402
from astropy.utils.exceptions import AstropyWarning  # noqa: E402

warnings.simplefilter("ignore", AstropyWarning)
warnings.simplefilter("ignore", erfa.ErfaWarning)

AU_KM = 149597870.7
ARCSEC = np.pi / 180.0 / 3600.0
APEX = (4.729136141778097, 0.5236802242967252)  # solar apex, J2000, radians

failures = []


def report(name, worst, limit, unit, where=""):
    ok = worst <= limit
    print(f"{'ok  ' if ok else 'FAIL'} {name:<40} max {worst:.6g} {unit} (limit {limit:g}){where}")
    if not ok:
        failures.append(name)


def unit_vectors(ra_rad, dec_rad):
    return np.stack([np.cos(dec_rad) * np.cos(ra_rad), np.cos(dec_rad) * np.sin(ra_rad), np.sin(dec_rad)], axis=-1)


def separation_arcsec(ra1_deg, dec1_deg, ra2_deg, dec2_deg):
    a = unit_vectors(np.radians(ra1_deg), np.radians(dec1_deg))
    b = unit_vectors(np.radians(ra2_deg), np.radians(dec2_deg))
    cross = np.linalg.norm(np.cross(a, b), axis=-1)
    return np.degrees(np.arctan2(cross, np.sum(a * b, axis=-1))) * 3600.0


def times(day, sec):
    # Seconds counted from 0h UTC of the day: a plain MJD fraction would stretch
    # over the 86,401 s of a leap-second day.
    t = Time(day, format="mjd", scale="utc") + TimeDelta(sec, format="sec")
    t.delta_ut1_utc = np.zeros(len(day))  # UTC serves as UT1
    return t


def read_records(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    records = {}
    for line in out.splitlines():
        words = line.split()
        records.setdefault(words[0], []).append([float(w) for w in words[1:]])
    return {k: np.array(v) for k, v in records.items()}


def check_time_series(r):
    prec = r["PREC"]
    worst = max(np.max(np.abs(erfa.pmat76(2400000.5, row[0]) - row[1:].reshape(3, 3))) for row in prec)
    report("precession vs pmat76", worst, 1e-12, "")

    nut = r["NUT"]
    mjd = nut[:, 0]
    dpsi, deps = erfa.nut80(2400000.5, mjd)
    report("nutation dPsi vs nut80 (4 terms)", np.max(np.abs(nut[:, 1] - dpsi)) / ARCSEC, 1.0, "arcsec")
    report("nutation dEps vs nut80 (4 terms)", np.max(np.abs(nut[:, 2] - deps)) / ARCSEC, 0.5, "arcsec")
    report("mean obliquity vs obl80", np.max(np.abs(nut[:, 3] - erfa.obl80(2400000.5, mjd))) / ARCSEC, 0.001, "arcsec")
    report("equation of equinoxes vs eqeq94", np.max(np.abs(nut[:, 4] - erfa.eqeq94(2400000.5, mjd))) / ARCSEC, 1.0,
           "arcsec")

    gmst = r["GMST"]
    ours = gmst[:, 1] * np.pi / 12.0
    diff = np.angle(np.exp(1j * (ours - erfa.gmst82(2400000.5, gmst[:, 0]))))
    report("GMST vs gmst82", np.max(np.abs(diff)) * 43200.0 / np.pi, 0.001, "s")

    eov = r["EOV"]
    pvh, pvb = erfa.epv00(2400000.5, eov[:, 0])
    vh = pvh["v"] * AU_KM / 86400.0
    vb = pvb["v"] * AU_KM / 86400.0
    report("earthOrbitVector vs epv00 heliocentric", np.max(np.linalg.norm(eov[:, 1:] - vh, axis=1)), 0.02, "km/s")
    print(f"     (against epv00 barycentric: max {np.max(np.linalg.norm(eov[:, 1:] - vb, axis=1)):.4f} km/s)")


def check_ra_dec_to_az_el(r):
    rec = r["R2A"]
    day, sec, lat, lon, hkm, ra_h, dec, az, el = rec.T
    t = times(day, sec)
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, hkm * 1000.0 * u.m)
    sky = SkyCoord(ra=ra_h * 15.0 * u.deg, dec=dec * u.deg, frame=FK5(equinox="J2000"))
    aa = sky.transform_to(AltAz(obstime=t, location=loc, pressure=0 * u.hPa))
    # Separation on the sphere of directions (azimuth as longitude, elevation as latitude).
    sep = separation_arcsec(az, el, aa.az.deg, aa.alt.deg)
    i = int(np.argmax(sep))
    report("raDecToAzEl vs astropy AltAz", sep[i], 2.0, "arcsec", f" at MJD {day[i] + sec[i] / 86400:.5f}")
    bad_range = np.sum((az < 0.0) | (az >= 360.0))
    report("raDecToAzEl azimuth outside 0..360", float(bad_range), 0, "cases")


def barycentric_correction(ra_deg, dec_deg, t, loc):
    sky = SkyCoord(ra=ra_deg * u.deg, dec=dec_deg * u.deg, frame=FK5(equinox="J2000"))
    return sky.radial_velocity_correction("barycentric", obstime=t, location=loc).to(u.km / u.s).value


def check_az_el_to_sky(r):
    rec = r["A2R"]
    day, sec, lat, lon, hkm, az, el, ra_h, dec, glat, glon, vlsr = rec.T
    t = times(day, sec)
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, hkm * 1000.0 * u.m)
    aa = SkyCoord(AltAz(az=az * u.deg, alt=el * u.deg, obstime=t, location=loc, pressure=0 * u.hPa))
    fk5 = aa.transform_to(FK5(equinox="J2000"))
    sep = separation_arcsec(ra_h * 15.0, dec, fk5.ra.deg, fk5.dec.deg)
    i = int(np.argmax(sep))
    report("azElToRaDecGal RA/Dec vs astropy FK5 J2000", sep[i], 2.0, "arcsec",
           f" at MJD {day[i] + sec[i] / 86400:.5f}")

    ours = SkyCoord(ra=ra_h * 15.0 * u.deg, dec=dec * u.deg, frame=FK5(equinox="J2000"))
    gal = ours.galactic
    gsep = separation_arcsec(glon, glat, gal.l.deg, gal.b.deg) / 3600.0
    report("galactic of our J2000 vs astropy", np.max(gsep), 1e-5, "deg")
    report("gLonDeg outside (-180, 180]", float(np.sum((glon <= -180.0) | (glon > 180.0))), 0, "cases")
    report("raH outside 0..24", float(np.sum((ra_h < 0.0) | (ra_h >= 24.0))), 0, "cases")

    # VLSR: a source at rest in the LSR; the Sun moves 20 km/s toward the apex.
    direction = unit_vectors(np.radians(ra_h * 15.0), np.radians(dec))
    apex = unit_vectors(np.array(APEX[0]), np.array(APEX[1]))
    expected = -barycentric_correction(ra_h * 15.0, dec, t, loc) - 20.0 * direction @ apex
    d = np.abs(vlsr - expected)
    i = int(np.argmax(d))
    report("VLSR vs astropy barycentric + solar motion", d[i], 0.05, "km/s", f" at MJD {day[i] + sec[i] / 86400:.5f}")
    return expected, fk5


def check_compact_model(r, expected_vlsr, full_fk5):
    rec = r["CMP"]
    day, sec, lat, lon, hm, az, el, ra_h, dec, glat, glon, vlsr = rec.T
    full = r["A2R"]
    assert np.array_equal(full[:, [0, 1, 5, 6]], rec[:, [0, 1, 5, 6]]), "CMP and A2R records must pair up"
    # Time rounded to whole milliseconds: the dump's times are whole milliseconds already.
    t = times(day, sec)
    loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, hm * u.m)
    aa = SkyCoord(AltAz(az=az * u.deg, alt=el * u.deg, obstime=t, location=loc, pressure=0 * u.hPa))
    of_date = aa.transform_to(FK5(equinox=t))
    sep = separation_arcsec(ra_h * 15.0, dec, of_date.ra.deg, of_date.dec.deg) / 3600.0
    i = int(np.argmax(sep))
    report("mode 1 RA/Dec vs astropy FK5 of date", sep[i], 0.05, "deg", f" at MJD {day[i] + sec[i] / 86400:.5f}")

    gal = full_fk5.galactic
    gsep = separation_arcsec(glon, glat, gal.l.deg, gal.b.deg) / 3600.0
    years = (day + sec / 86400.0 - 51544.5) / 365.25
    precession_deg = np.abs(years) * 50.29 / 3600.0
    excess = gsep - precession_deg
    i = int(np.argmax(gsep))
    print(f"     (mode 1 galactic vs astropy: max {gsep[i]:.4f} deg at {2000 + years[i]:.1f}; "
          f"less the precession since J2000: max {np.max(excess):.4f} deg)")
    report("mode 1 galactic less precession since J2000", np.max(excess), 0.05, "deg")
    report("mode 1 gLonDeg outside [-180, 180]", float(np.sum((glon < -180.0) | (glon > 180.0))), 0, "cases")

    d = np.abs(vlsr - expected_vlsr)
    i = int(np.argmax(d))
    report("mode 1 VLSR vs astropy", d[i], 1.5, "km/s", f" at MJD {day[i] + sec[i] / 86400:.5f}")


def main():
    if len(sys.argv) != 2:
        print("usage: astropy_oracle.py ASTRO_DUMP_PROGRAM")
        return 2
    r = read_records(sys.argv[1])
    check_time_series(r)
    check_ra_dec_to_az_el(r)
    expected_vlsr, full_fk5 = check_az_el_to_sky(r)
    check_compact_model(r, expected_vlsr, full_fk5)
    print(f"astropy oracle: {len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
