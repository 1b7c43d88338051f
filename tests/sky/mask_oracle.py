# Loads a galactic mask file with numpy and checks it.
#   mask_oracle.py FILE pattern          -- the test pattern of galactic_test.cpp
#   mask_oracle.py FILE band FROM TO     -- the cells whose FK5 (J2000)
#                                            declination lies in [TO, FROM], by astropy
import sys

import numpy as np

path, mode = sys.argv[1], sys.argv[2]
with np.load(path) as archive:
    assert list(archive.keys()) == ['maskGalactic'], list(archive.keys())
    mask = archive['maskGalactic']
assert mask.dtype == np.bool_ and mask.shape == (361, 721), (mask.dtype, mask.shape)
r, c = np.mgrid[0:361, 0:721]
if mode == 'pattern':
    expect = ((r * 7 + c * 3) % 5 == 0) | (r == 360)
    assert np.array_equal(mask, expect), int((mask != expect).sum())
else:
    import astropy.units as u
    from astropy.coordinates import SkyCoord
    top, bottom = float(sys.argv[3]), float(sys.argv[4])
    sky = SkyCoord(l=(c * 0.5 - 180) * u.deg, b=(r * 0.5 - 90) * u.deg, frame='galactic')
    dec = sky.fk5.dec.deg
    expect = (dec >= bottom) & (dec <= top)
    # Cells within a hair of a band edge may fall either way.
    near_edge = (np.abs(dec - bottom) < 1e-6) | (np.abs(dec - top) < 1e-6)
    wrong = (mask != expect) & ~near_edge
    assert not wrong.any(), int(wrong.sum())
    assert mask.sum() > 1000
print('ok')
