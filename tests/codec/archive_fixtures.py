"""Writes the archive, NPY and DEFLATE fixtures that the archive reader tests
decode, with what numpy and zlib report for each of them.

Usage: archive_fixtures.py FOLDER

Writes the fixture files into FOLDER and FOLDER/manifest.tsv, one check a
line, fields separated by tabs:
  inflate  DEFLATED  ORIGINAL
      DEFLATED is a raw DEFLATE stream made by zlib that inflates to the bytes
      of ORIGINAL.
  array  ARCHIVE  NAME  accept  DESCR  FORTRAN  SHAPE  VALUES
      The archive reads, and its array NAME decodes with that descr, the
      fortran flag after decoding (0 or 1), SHAPE (dimensions joined by ","),
      and VALUES: the elements in the order the decoder gives them, each as
      float.hex, joined by blanks; or "text:" and the UTF-8 bytes in hex.
  array  ARCHIVE  NAME  refuse
      The archive reads, but the array NAME is refused.
"""

import io
import os
import sys
import zipfile
import zlib

import numpy as np


def hex_values(values):
    return " ".join(float(v).hex() for v in values)


def shape_text(shape):
    return ",".join(str(d) for d in shape)


class Unseekable(io.RawIOBase):
    """A sink without seek or tell, so zipfile streams each member with a
    trailing data descriptor instead of patching its local header."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def npy_image(array, version=(1, 0)):
    out = io.BytesIO()
    np.lib.format.write_array(out, array, version=version)
    return out.getvalue()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = []

    def path(name):
        return os.path.join(folder, name)

    def accept(archive, name, array, fortran_after=None, values=None):
        a = np.asarray(array)
        descr = np.lib.format.dtype_to_descr(a.dtype)
        if a.dtype.kind == "U":
            text = (a.reshape(-1)[0] if a.size else "").encode("utf-8")
            field = "text:" + text.hex()
        else:
            if values is None:
                # The decoder gives a 2-D Fortran array in row-major order and
                # any other array in its stored order.
                stored_f = a.flags.f_contiguous and not a.flags.c_contiguous and a.ndim > 1
                order = "F" if stored_f and a.ndim != 2 else "C"
                values = a.ravel(order=order).astype(np.float64)
            field = hex_values(values)
        if fortran_after is None:
            fortran_after = int(a.ndim > 2 and a.flags.f_contiguous and not a.flags.c_contiguous)
        lines.append(["array", archive, name, "accept", descr, str(fortran_after), shape_text(a.shape), field])

    def refuse(archive, name):
        lines.append(["array", archive, name, "refuse"])

    rng = np.random.default_rng(20261217)
    grid = rng.normal(size=(64, 361)) * 1e3
    arrays = {
        "f8": np.array([0.0, -0.0, 1.5, -2.25e-300, 1e300, np.inf, -np.inf, np.nan]),
        "f4": np.array([1.0, -3.5, 1e-40, 3.4e38, np.nan], dtype="<f4"),
        "i8": np.array([0, -1, 2**53, -(2**62), 2**63 - 1], dtype="<i8"),
        "i4": np.array([[1, -2, 3], [-(2**31), 2**31 - 1, 0]], dtype="<i4"),
        "u2": np.array([0, 1, 65535, 1234], dtype="<u2"),
        "b1": np.array([True, False, True, True]),
        "scalar": np.float64(21.5),
        "empty": np.zeros((0,)),
        "grid": grid,
        "name": np.array("Observatory \u00e9\u2212\U0001F600"),
        "blank": np.array(""),
    }

    for archive, save in (("plainGal.npz", np.savez), ("compressedGal.npz", np.savez_compressed)):
        save(path(archive), **arrays)
        for name, a in arrays.items():
            accept(archive, name, a)
        refuse(archive, "missing")

    # NPY forms the condenser never writes: Fortran order, version 2.0,
    # big-endian types, other sizes.
    forms = {
        "fortran2": (np.asfortranarray(np.arange(6, dtype="<f8").reshape(3, 2)), (1, 0)),
        "fortran3": (np.asfortranarray(np.arange(24, dtype="<i4").reshape(2, 3, 4)), (1, 0)),
        "version2": (np.arange(10, dtype="<f8") / 7, (2, 0)),
        "version3text": (np.array("caf\u00e9"), (3, 0)),
        "bigf8": (np.array([1.0, 2.0], dtype=">f8"), (1, 0)),
        "bigi4": (np.array([1, 2], dtype=">i4"), (1, 0)),
        "f2": (np.array([1.0], dtype="<f2"), (1, 0)),
        "c16": (np.array([1 + 2j]), (1, 0)),
        "bytes": (np.array([b"abc"]), (1, 0)),
        "structured": (np.zeros(2, dtype=[("a", "<f8"), ("b", "<i4")]), (1, 0)),
        "u8": (np.array([0, 2**64 - 1], dtype="<u8"), (1, 0)),
        "i1": (np.array([-128, 127], dtype="i1"), (1, 0)),
        "u1": (np.array([0, 255], dtype="u1"), (1, 0)),
        "i2": (np.array([-32768, 32767], dtype="<i2"), (1, 0)),
        "u4": (np.array([0, 2**32 - 1], dtype="<u4"), (1, 0)),
    }
    with zipfile.ZipFile(path("formsGal.npz"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, (a, version) in forms.items():
            z.writestr(name + ".npy", npy_image(a, version))
    refused = {"bigf8", "bigi4", "f2", "c16", "bytes", "structured"}
    for name, (a, _) in forms.items():
        if name in refused:
            refuse("formsGal.npz", name)
        elif name == "fortran2":
            accept("formsGal.npz", name, a, fortran_after=0)
        else:
            accept("formsGal.npz", name, a)

    # A streamed archive: data descriptors after each member, local headers
    # without sizes or CRC.
    sink = Unseekable()
    with zipfile.ZipFile(sink, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ("f8", "grid", "name"):
            with z.open(name + ".npy", "w") as member:
                member.write(npy_image(arrays[name]))
    with open(path("streamedGal.npz"), "wb") as f:
        f.write(bytes(sink.data))
    for name in ("f8", "grid", "name"):
        accept("streamedGal.npz", name, arrays[name])

    # A commented archive, one member stored and one deflated, one member
    # under its bare name.
    with zipfile.ZipFile(path("commentGal.npz"), "w") as z:
        z.writestr("i8.npy", npy_image(arrays["i8"]), compress_type=zipfile.ZIP_STORED)
        z.writestr("u2", npy_image(arrays["u2"]), compress_type=zipfile.ZIP_DEFLATED)
        z.comment = b"archive comment " * 4000
    accept("commentGal.npz", "i8", arrays["i8"])
    accept("commentGal.npz", "u2", arrays["u2"])

    # DEFLATE streams of zlib: stored, fixed and dynamic blocks, long runs at
    # distance 1, flush points (empty stored blocks), an empty final stored
    # block, and a large multi-block stream.
    text = b"".join(b"line %d of the radio spectrum, bins %d\n" % (i, i * 7 % 1024) for i in range(3000))
    noise = rng.integers(0, 256, size=200000, dtype=np.uint8).tobytes()

    def raw(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY, flushes=()):
        c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
        out = b""
        start = 0
        for cut, mode in flushes:
            out += c.compress(data[start:cut]) + c.flush(mode)
            start = cut
        return out + c.compress(data[start:]) + c.flush()

    streams = [
        ("stored", text[:70000], dict(level=0)),
        ("storedEmpty", b"", dict(level=0)),
        ("dynamicEmpty", b"", dict(level=9)),
        ("fixed", text, dict(strategy=zlib.Z_FIXED)),
        ("fixedNoise", noise[:5000], dict(strategy=zlib.Z_FIXED)),
        ("dynamic", text, dict(level=9)),
        ("huffmanOnly", text, dict(strategy=zlib.Z_HUFFMAN_ONLY)),
        ("rle", text, dict(strategy=zlib.Z_RLE)),
        ("run258", b"a" * 100000 + b"b" * 3 + b"a" * 1000, dict(level=9)),
        ("noise", noise, dict(level=6)),
        ("flushes", text, dict(level=6, flushes=((1000, zlib.Z_SYNC_FLUSH), (5000, zlib.Z_FULL_FLUSH),
                                                (5000, zlib.Z_SYNC_FLUSH)))),
        ("floats", grid.tobytes(), dict(level=6)),
        ("mixed", text[:20000] + noise[:20000] + b"\0" * 50000 + text, dict(level=1)),
    ]
    for name, data, options in streams:
        with open(path(name + ".deflate"), "wb") as f:
            f.write(raw(data, **options))
        with open(path(name + ".raw"), "wb") as f:
            f.write(data)
        lines.append(["inflate", name + ".deflate", name + ".raw"])

    with open(path("manifest.tsv"), "w") as f:
        for fields in lines:
            f.write("\t".join(fields) + "\n")


if __name__ == "__main__":
    main()
