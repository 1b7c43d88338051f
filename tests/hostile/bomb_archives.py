"""Writes the hostile archives of the memory tests into the folder given.

Each archive holds small valid members next to one member that inflates to a
great many bytes from little input: zeros streamed through raw deflate, one
16 MiB piece compressed once (ended by a full flush, so it stands alone) and
repeated. The CRC-32 of the zeros is built by combining, so nothing of that
size is ever held or scanned here.

  <kind>U1<ending>     the velocity (or mask) member is a '|u1' array of
                       268,435,456 elements
  <kind>Huge<ending>   the velocity (or mask) member declares 4,294,000,000 bytes
  <kind>Junk<ending>   every member valid, plus an unread junk.npy of
                       4,294,000,000 bytes
  brinTallGal.npz      a valid '|u1' velocity matrix of 743,595 rows (2.1 GB
                       as doubles), for a run whose memory is limited

with kind and ending: brin/Gal.npz, lumi/GLon.npz, mask/Mask.npz.
"""
import struct
import sys
import zlib

PIECE = 1 << 24
HUGE = 4294000000


def npy(descr, shape, data):
    header = "{'descr': '%s', 'fortran_order': False, 'shape': %s, }" % (descr, shape)
    header += " " * (127 - 10 - len(header)) + "\n"
    return b"\x93NUMPY\x01\x00" + struct.pack("<H", len(header)) + header.encode() + data


def npy_header(descr, shape):
    return npy(descr, shape, b"")


# CRC-32 of zero bytes by the GF(2) operator method (as crc32_combine does).
def gf2_times(mat, vec):
    total, i = 0, 0
    while vec:
        if vec & 1:
            total ^= mat[i]
        vec >>= 1
        i += 1
    return total


def gf2_square(mat):
    return [gf2_times(mat, mat[n]) for n in range(32)]


def crc32_combine(crc1, crc2, len2):
    if len2 == 0:
        return crc1
    odd = [0xEDB88320] + [1 << n for n in range(31)]
    even = gf2_square(odd)
    odd = gf2_square(even)
    while True:
        even = gf2_square(odd)
        if len2 & 1:
            crc1 = gf2_times(even, crc1)
        len2 >>= 1
        if not len2:
            break
        odd = gf2_square(even)
        if len2 & 1:
            crc1 = gf2_times(odd, crc1)
        len2 >>= 1
        if not len2:
            break
    return crc1 ^ crc2


def zeros_crc(n):
    """CRC-32 of n zero bytes."""
    crc, length = 0, 0
    block_crc, block = zlib.crc32(b"\0"), 1
    while n:
        if n & 1:
            crc = crc32_combine(crc, block_crc, block)
            length += block
        n >>= 1
        block_crc = crc32_combine(block_crc, block_crc, block)
        block *= 2
    return crc


def standalone(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush(zlib.Z_FULL_FLUSH)


def bomb(prefix, total):
    """Raw deflate of prefix followed by zeros up to total bytes, and its CRC-32."""
    zeros = total - len(prefix)
    whole, rest = divmod(zeros, PIECE)
    stream = standalone(prefix) + standalone(bytes(PIECE)) * whole + standalone(bytes(rest))
    stream += zlib.compressobj(9, zlib.DEFLATED, -15).flush()  # an empty final block
    crc = crc32_combine(zlib.crc32(prefix), zeros_crc(zeros), zeros)
    return stream, crc, total


def stored(data):
    return data, zlib.crc32(data), len(data)


def zip_archive(members):
    """members: (name, (data, crc, size), method)."""
    out, central = b"", b""
    for name, (data, crc, size), method in members:
        name = name.encode()
        offset = len(out)
        fields = struct.pack("<HHHHHIII", 20, 0, method, 0, 0x21, crc, len(data), size)
        out += b"PK\x03\x04" + fields + struct.pack("<HH", len(name), 0) + name + data
        central += (b"PK\x01\x02" + struct.pack("<H", 20) + fields +
                    struct.pack("<HHHHHII", len(name), 0, 0, 0, 0, 0, offset) + name)
    end = struct.pack("<HHHHIIH", 0, 0, len(members), len(members), len(central), len(out), 0)
    return out + central + b"PK\x05\x06" + end


def f8(shape, count, value):
    return npy("<f8", shape, struct.pack("<%dd" % count, *([value] * count)))


def i8(shape, count, value):
    return npy("<i8", shape, struct.pack("<%dq" % count, *([value] * count)))


def gal_members(velocities):
    return [
        ("fileObsName.npy", stored(npy("<U3", "()", "Obs".encode("utf-32-le"))), 0),
        ("fileFreqMin.npy", stored(f8("()", 1, 1420.0)), 0),
        ("fileFreqMax.npy", stored(f8("()", 1, 1421.0)), 0),
        ("velGLonP180.npy", velocities, 8),
        ("velGLonP180Count.npy", stored(i8("(361,)", 361, 1)), 0),
        ("galDecP90GLonP180Count.npy", stored(i8("(181, 361)", 181 * 361, 1)), 0),
    ]


def lumi_members(velocities):
    return [
        ("qvMerkGalCrossingGLonCenter.npy", stored(f8("()", 1, 30.0)), 0),
        ("qvMerkGalCrossingGLonNear.npy", stored(f8("()", 1, 5.0)), 0),
        ("velGLatP90.npy", velocities, 8),
        ("velGLatP90Count.npy", stored(i8("(181,)", 181, 1)), 0),
    ]


def mask_members(mask):
    return [("maskGalactic.npy", mask, 8)]


def main(folder):
    u1_count = 268435456
    huge_count = HUGE - 128
    u1 = bomb(npy_header("|u1", "(%d,)" % u1_count), 128 + u1_count)
    huge = bomb(npy_header("|u1", "(%d,)" % huge_count), HUGE)
    junk = ("junk.npy", bomb(npy_header("|u1", "(%d,)" % huge_count), HUGE), 8)
    valid = {
        "brin": stored(f8("(2, 361)", 2 * 361, 2.0)),
        "lumi": stored(f8("(2, 181)", 2 * 181, 2.0)),
        "mask": stored(npy("|b1", "(361, 721)", bytes(361 * 721))),
    }
    layouts = {"brin": (gal_members, "Gal.npz"), "lumi": (lumi_members, "GLon.npz"), "mask": (mask_members, "Mask.npz")}
    tall = bomb(npy_header("|u1", "(743595, 361)"), 128 + 743595 * 361)
    with open("%s/brinTallGal.npz" % folder, "wb") as f:
        f.write(zip_archive([(n, d, 0 if m == 0 else 8) for n, d, m in gal_members(tall)]))
    for kind, (members, ending) in layouts.items():
        valid_member = valid[kind]
        for name, velocities, extra in (("U1", u1, []), ("Huge", huge, []), ("Junk", None, [junk])):
            chosen = members(velocities if velocities else valid_member)
            # A stored valid member is written stored; a bomb deflated.
            chosen = [(n, d, 0 if d is valid_member else m) for n, d, m in chosen]
            with open("%s/%s%s%s" % (folder, kind, name, ending), "wb") as f:
                f.write(zip_archive(chosen + extra))


if __name__ == "__main__":
    main(sys.argv[1])
