"""Python's view of an archive written by the suite's NPZ writer: the ZIP
structure and every CRC-32 (zipfile), and the arrays (numpy)."""
import sys
import zipfile

import numpy as np

path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    if z.testzip() is not None:
        sys.exit("bad CRC")
    names = z.namelist()
    infos = z.infolist()
expected_names = ["fileObsName.npy", "fileFreqMin.npy", "velGLonP180.npy", "velGLonP180Count.npy", "empty.npy"]
if names != expected_names:
    sys.exit("names %r" % names)
if any(i.compress_type != zipfile.ZIP_DEFLATED or i.date_time != (2026, 1, 1, 0, 0, 0) for i in infos):
    sys.exit("method or date")
a = np.load(path)
checks = [
    str(a["fileObsName"]) == "h\u00e9ll\u00f6",
    a["fileObsName"].dtype == np.dtype("<U5"),
    float(a["fileFreqMin"]) == 1419.25 and a["fileFreqMin"].shape == (),
    np.array_equal(a["velGLonP180"], np.array([[1.5, -2.0, 3.25], [1e300, -0.0, 7.0]])),
    np.signbit(a["velGLonP180"][1, 1]),
    a["velGLonP180Count"].dtype == np.dtype("<i8"),
    list(a["velGLonP180Count"]) == [0, -1, 9007199254740993],
    a["empty"].shape == (0, 361),
]
if not all(checks):
    sys.exit("arrays %r" % checks)
