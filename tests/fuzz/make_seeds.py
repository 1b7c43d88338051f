"""Writes the small seed corpora of the fuzz targets (run once; the files are
kept in the repository). Usage: make_seeds.py FOLDER (tests/fuzz/corpus)."""

import io
import os
import struct
import sys
import zipfile
import zlib

import numpy as np


def raw(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(data) + c.flush()


def npy(a, version=(1, 0)):
    out = io.BytesIO()
    np.lib.format.write_array(out, a, version=version)
    return out.getvalue()


def main():
    root = sys.argv[1]
    inflate_dir = os.path.join(root, "inflate")
    zip_dir = os.path.join(root, "zip_npy")
    os.makedirs(inflate_dir, exist_ok=True)
    os.makedirs(zip_dir, exist_ok=True)
    text = b"velGLonP180 spectra at longitude 120, count 7; " * 6
    seeds = {
        "stored": raw(text[:100], level=0),
        "stored_empty": raw(b"", level=0),
        "fixed": raw(text, strategy=zlib.Z_FIXED),
        "dynamic": raw(text, level=9),
        "run": raw(b"a" * 2000, level=9),
        "floats": raw(np.linspace(0, 1, 64).tobytes(), level=6),
    }
    for name, data in seeds.items():
        with open(os.path.join(inflate_dir, name), "wb") as f:
            f.write(data)

    arrays = {"v": np.arange(6, dtype="<f8").reshape(2, 3), "c": np.arange(3, dtype="<i8"),
              "n": np.array("Obs")}
    for name, save in (("savez", np.savez), ("savez_compressed", np.savez_compressed)):
        out = io.BytesIO()
        save(out, **arrays)
        with open(os.path.join(zip_dir, name), "wb") as f:
            f.write(out.getvalue())
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("f.npy", npy(np.asfortranarray(np.arange(6, dtype="<f4").reshape(3, 2))))
        z.writestr("b", npy(np.array([True, False])), compress_type=zipfile.ZIP_STORED)
        z.writestr("v2.npy", npy(np.arange(3, dtype="<u2"), version=(2, 0)))
        z.comment = b"comment"
    with open(os.path.join(zip_dir, "forms"), "wb") as f:
        f.write(out.getvalue())
    # A member whose central entry carries its sizes and offset as ZIP64 values.
    data = npy(np.arange(2, dtype="<f8"))
    crc = zlib.crc32(data)
    name = b"z.npy"
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)
    extra = struct.pack("<HHQQQ", 1, 24, len(data), len(data), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                          len(name), len(extra), 0, 0, 0, 0, 0xFFFFFFFF)
    body = local + name + data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central) + len(name) + len(extra), len(body), 0)
    with open(os.path.join(zip_dir, "zip64"), "wb") as f:
        f.write(body + central + name + extra + end)
    with open(os.path.join(zip_dir, "npy_alone"), "wb") as f:
        f.write(npy(np.arange(4, dtype="<i4")))


if __name__ == "__main__":
    main()
