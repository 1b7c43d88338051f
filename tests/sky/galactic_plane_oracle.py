"""Checks the sky mapper's galactic-plane tables against astropy.

argv[1]: a text file of lines "row right left" (declination row 54..303,
right-ascension indexes, 30 per hour). For each row the galactic equator's
crossings of that declination are found with astropy's galactic frame (south
of the plane's reach both stand for the pole's right ascension). Between two
fixed rows each entry must lie within 1.5 indexes of its crossing plus the
offset of the fixed rows from their crossings, interpolated linearly (the
rounding, and the table running one way only, move it at most that far).
Exit code 0 when every row passes.
"""
import sys

import numpy as np
from astropy import units as u
from astropy.coordinates import SkyCoord

STEP = 0.02  # degrees of right ascension
# Rows whose entries are fixed; between them the table follows the crossing
# plus the offset interpolated linearly between its neighbouring fixed rows.
SAMPLE_ROWS = [54, 55, 104, 179, 180, 254, 302, 303]


def main():
    rows = np.loadtxt(sys.argv[1], dtype=int, ndmin=2)
    dec = rows[:, 0] * 0.5 - 90.0
    ra = np.arange(0.0, 360.0 + STEP, STEP)
    ra_grid, dec_grid = np.meshgrid(ra, dec)
    b = SkyCoord(ra=ra_grid.ravel() * u.deg, dec=dec_grid.ravel() * u.deg, frame="fk5",
                 equinox="J2000").galactic.b.deg.reshape(ra_grid.shape)
    low_x, high_x = [], []
    for n in range(len(rows)):
        sign_change = np.nonzero(np.sign(b[n, :-1]) != np.sign(b[n, 1:]))[0]
        found = [(ra[i] + b[n, i] / (b[n, i] - b[n, i + 1]) * STEP) * 2.0 for i in sign_change]
        # The right table holds the crossing of smaller right ascension.
        pole = 192.85948 * 2.0
        low_x.append(min(found) if len(found) == 2 else pole)
        high_x.append(max(found) if len(found) == 2 else pole)
    index = {int(r): n for n, r in enumerate(rows[:, 0])}
    bad = 0
    for side, crossing in ((1, low_x), (2, high_x)):
        for a, c in zip(SAMPLE_ROWS[:-1], SAMPLE_ROWS[1:]):
            na, nc = index[a], index[c]
            off_a = rows[na, side] - crossing[na]
            off_c = rows[nc, side] - crossing[nc]
            for n in range(na, nc + 1):
                t = (n - na) / (nc - na)
                expected = crossing[n] + off_a + (off_c - off_a) * t
                if abs(rows[n, side] - expected) > 1.5:
                    print("row %d side %d: table %d, expected %.2f" % (rows[n, 0], side, rows[n, side], expected))
                    bad += 1
    sys.exit(1 if bad else 0)


main()
