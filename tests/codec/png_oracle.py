"""Independent checks of what the PNG, deflate and NPY code writes.

Usage: png_oracle.py MANIFEST

Each line of MANIFEST is one check, fields separated by tabs:
  inflate  IN OUT          raw deflate data OUT inflates (zlib) to the bytes of IN
  tokens   OUT TOKENS      OUT is one final fixed-code block whose symbols are
                           TOKENS: "L<byte>" literals, "M<length>,<distance>"
                           matches, "E" the end of block, blank-separated
  contains OUT TOKEN 0|1   the symbols of OUT (as for tokens) hold TOKEN (1) or not (0)
  model    IN OUT EFFORT   OUT equals, byte for byte, what the reference model
                           of the compressor below makes of IN
  crc      IN HEX          zlib.crc32 of IN
  adler    IN HEX          zlib.adler32 of IN
  png      FILE RAW W H    pngcheck passes; PIL decodes W x H RGB pixels equal to
                           RAW; chunks are IHDR pHYs IDAT IEND with 300 dpi and
                           one zlib stream 78 01; each row's filter is the one
                           the Sub/Up cost rule picks
  npy      FILE DESCR SHAPE VALUES
                           numpy loads FILE with that dtype string and shape and
                           the values (a Python literal, or nan) equal VALUES
Prints one line per failed check and exits 1 when any failed.
"""

import ast
import struct
import subprocess
import sys
import zlib

import numpy as np
from PIL import Image

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PIXELS_PER_METRE = 11811

LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
               67, 83, 99, 115, 131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DIST_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]
DIST_EXTRA = [0, 0, 0, 0] + [e for e in range(1, 14) for _ in (0, 1)]


class Bits:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def bit(self):
        byte = self.data[self.pos >> 3]
        b = (byte >> (self.pos & 7)) & 1
        self.pos += 1
        return b

    def value(self, n):
        v = 0
        for i in range(n):
            v |= self.bit() << i
        return v

    def code(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | self.bit()
        return v


def fixed_literal(bits):
    v = bits.code(7)
    if v <= 0x17:
        return 256 + v
    v = (v << 1) | bits.bit()
    if 0x30 <= v <= 0xBF:
        return v - 0x30
    if 0xC0 <= v <= 0xC7:
        return 280 + v - 0xC0
    v = (v << 1) | bits.bit()
    return 144 + v - 0x190


def fixed_block_tokens(data):
    bits = Bits(data)
    if bits.value(1) != 1 or bits.value(2) != 1:
        return ["not one final fixed block"]
    tokens = []
    while True:
        sym = fixed_literal(bits)
        if sym < 256:
            tokens.append("L%d" % sym)
        elif sym == 256:
            tokens.append("E")
            break
        else:
            i = sym - 257
            length = LENGTH_BASE[i] + bits.value(LENGTH_EXTRA[i])
            d = bits.code(5)
            dist = DIST_BASE[d] + bits.value(DIST_EXTRA[d])
            tokens.append("M%d,%d" % (length, dist))
    if (bits.pos + 7) // 8 != len(data):
        tokens.append("trailing bytes")
    return tokens


def magnitude_sum(diff):
    d = diff.astype(np.int64) & 255
    return int(np.minimum(d, 256 - d).sum())


def expected_filter(row, above):
    row = np.frombuffer(row, dtype=np.uint8).astype(np.int64)
    above = np.frombuffer(above, dtype=np.uint8).astype(np.int64)
    up = magnitude_sum(row - above)
    sub = magnitude_sum(row[:3]) + magnitude_sum(row[3:] - row[:-3])
    return 1 if sub < up else 2


def model_tokens(data, effort):
    """The match finder as the compressor is defined: 15-bit multiplicative
    hash of three bytes, chains of at most 4 (effort 1) or 32 candidates within
    32767 bytes, longest match kept (the nearer on a tie), every position of a
    match of 3..16 inserted, only the first and last three of a longer one."""
    n = len(data)
    head = [-1] * 32768
    prev = [-1] * 32768

    def hash3(p):
        x = (data[p] * 0x9E3779B1) ^ (data[p + 1] * 0x85EBCA77) ^ (data[p + 2] * 0xC2B2AE3D)
        return (x & 0xFFFFFFFF) >> 17

    def insert(p):
        h = hash3(p)
        prev[p & 32767] = head[h]
        head[h] = p

    limit = 4 if effort < 2 else 32
    tokens = []
    p = 0
    while p < n:
        if n - p < 3:
            tokens.append(("L", data[p]))
            p += 1
            continue
        max_len = min(n - p, 258)
        best, best_dist = 0, 0
        c = head[hash3(p)]
        used = 0
        while c >= 0 and p - c <= 32767 and used < limit:
            used += 1
            length = 0
            while length < max_len and data[c + length] == data[p + length]:
                length += 1
            if length > best:
                best, best_dist = length, p - c
                if length == max_len:
                    break
            nxt = prev[c & 32767]
            if nxt >= c:
                break
            c = nxt
        if best >= 3:
            tokens.append(("M", best, best_dist))
            insert(p)
            rest = range(p + best - 3, p + best) if best > 16 else range(p + 1, p + best)
            for q in rest:
                if q + 3 <= n:
                    insert(q)
            p += best
        else:
            tokens.append(("L", data[p]))
            insert(p)
            p += 1
    return tokens


def model_deflate(data, effort):
    acc, nbits = 0, 0
    out = bytearray()

    def put(value, count):
        nonlocal acc, nbits
        acc |= value << nbits
        nbits += count

    def put_code(code, count):  # Huffman codes go most significant bit first
        put(int(format(code, "0%db" % count)[::-1], 2), count)

    def literal(sym):
        if sym < 144:
            put_code(0x30 + sym, 8)
        elif sym < 256:
            put_code(0x190 + sym - 144, 9)
        elif sym < 280:
            put_code(sym - 256, 7)
        else:
            put_code(0xC0 + sym - 280, 8)

    put(1, 1)
    put(1, 2)
    for t in model_tokens(data, effort):
        if t[0] == "L":
            literal(t[1])
            continue
        length, dist = t[1], t[2]
        i = 28 if length == 258 else max(k for k in range(28) if LENGTH_BASE[k] <= length)
        literal(257 + i)
        put(length - LENGTH_BASE[i], LENGTH_EXTRA[i])
        d = max(k for k in range(30) if DIST_BASE[k] <= dist)
        put_code(d, 5)
        put(dist - DIST_BASE[d], DIST_EXTRA[d])
    literal(256)
    while nbits > 0:
        out.append(acc & 255)
        acc >>= 8
        nbits -= 8
    return bytes(out)


def check_png(path, raw_path, width, height):
    problems = []
    run = subprocess.run(["pngcheck", "-q", path], capture_output=True, text=True)
    if run.returncode != 0:
        problems.append("pngcheck: " + (run.stdout + run.stderr).strip())
    raw = open(raw_path, "rb").read()
    with Image.open(path) as im:
        if im.mode != "RGB" or im.size != (width, height):
            problems.append("PIL sees %s %s" % (im.mode, im.size))
        elif im.tobytes() != raw:
            problems.append("pixels differ")
    data = open(path, "rb").read()
    if data[:8] != PNG_SIGNATURE:
        return problems + ["bad signature"]
    chunks = []
    pos = 8
    while pos + 12 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        ctype = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if crc != zlib.crc32(ctype + body):
            problems.append("bad CRC in " + ctype.decode("latin-1"))
        chunks.append((ctype, body))
        pos += 12 + length
    if pos != len(data):
        problems.append("bytes after the last chunk")
    names = [c[0] for c in chunks]
    if names != [b"IHDR", b"pHYs", b"IDAT", b"IEND"]:
        return problems + ["chunks %r" % names]
    if chunks[0][1] != struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0):
        problems.append("IHDR %r" % chunks[0][1])
    if chunks[1][1] != struct.pack(">IIB", PIXELS_PER_METRE, PIXELS_PER_METRE, 1):
        problems.append("pHYs %r" % chunks[1][1])
    stream = chunks[2][1]
    if stream[:2] != b"\x78\x01":
        problems.append("zlib header %r" % stream[:2])
    filtered = zlib.decompress(stream)
    row_bytes = 3 * width
    if len(filtered) != height * (row_bytes + 1):
        return problems + ["filtered size %d" % len(filtered)]
    above = bytes(row_bytes)
    for r in range(height):
        row = raw[r * row_bytes:(r + 1) * row_bytes]
        got = filtered[r * (row_bytes + 1)]
        want = expected_filter(row, above)
        if got != want:
            problems.append("row %d filter %d, expected %d" % (r, got, want))
            break
        above = row
    return problems


def check_npy(path, descr, shape, values):
    problems = []
    data = open(path, "rb").read()
    if (10 + struct.unpack("<H", data[8:10])[0]) % 64 != 0:
        problems.append("array bytes not 64-aligned")
    a = np.load(path, allow_pickle=False)
    if a.dtype.str != descr:
        problems.append("dtype %s" % a.dtype.str)
    if a.shape != ast.literal_eval(shape):
        problems.append("shape %r" % (a.shape,))
    literal = float("nan") if values == "nan" else ast.literal_eval(values)
    expected = np.array(literal, dtype=a.dtype).reshape(a.shape)
    if a.dtype.kind == "f":
        same = np.array_equal(a, expected, equal_nan=True)
    else:
        same = np.array_equal(a, expected)
    if not same:
        problems.append("values %r" % (a.tolist(),))
    return problems


def check(fields):
    kind = fields[0]
    if kind == "inflate":
        want = open(fields[1], "rb").read()
        got = zlib.decompress(open(fields[2], "rb").read(), -15)
        return [] if got == want else ["inflates to %d bytes that differ" % len(got)]
    if kind == "tokens":
        got = " ".join(fixed_block_tokens(open(fields[1], "rb").read()))
        return [] if got == fields[2] else ["tokens " + got]
    if kind == "contains":
        found = fields[2] in fixed_block_tokens(open(fields[1], "rb").read())
        return [] if found == (fields[3] == "1") else ["%s found: %s" % (fields[2], found)]
    if kind == "model":
        want = model_deflate(open(fields[1], "rb").read(), int(fields[3]))
        got = open(fields[2], "rb").read()
        if got == want:
            return []
        at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
        return ["%d bytes, the model makes %d; first difference at byte %d" % (len(got), len(want), at)]
    if kind == "crc":
        got = zlib.crc32(open(fields[1], "rb").read())
        return [] if got == int(fields[2], 16) else ["zlib crc32 %08x" % got]
    if kind == "adler":
        got = zlib.adler32(open(fields[1], "rb").read())
        return [] if got == int(fields[2], 16) else ["zlib adler32 %08x" % got]
    if kind == "png":
        return check_png(fields[1], fields[2], int(fields[3]), int(fields[4]))
    if kind == "npy":
        return check_npy(fields[1], fields[2], fields[3], fields[4])
    return ["unknown check"]


def main():
    failed = 0
    for line in open(sys.argv[1], encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if not fields[0]:
            continue
        try:
            problems = check(fields)
        except Exception as e:  # an unreadable file is a failed check
            problems = ["%s: %s" % (type(e).__name__, e)]
        for p in problems:
            print("FAILED %s %s: %s" % (fields[0], fields[1], p))
        failed += bool(problems)
    sys.exit(1 if failed else 0)


main()
