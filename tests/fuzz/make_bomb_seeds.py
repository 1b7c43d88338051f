"""Writes the seeds of npz_bomb_fuzz into the folder given (a scratch corpus,
never the repository): archives of the explorers' layouts whose one member
inflates to tens or hundreds of megabytes from under 256 KB, built like the
memory tests' archives (tests/hostile/bomb_archives.py)."""
import os
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hostile"))
import bomb_archives as b  # noqa: E402


def deflated(member):
    """The member deflated (the valid members compress to almost nothing)."""
    name, (data, crc, size), method = member
    if method == 8:
        return member
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return name, (c.compress(data) + c.flush(), crc, size), 8


def main(folder):
    os.makedirs(folder, exist_ok=True)
    flat = b.bomb(b.npy_header("|u1", "(60000000,)"), 128 + 60000000)
    tall = b.bomb(b.npy_header("|u1", "(100000, 361)"), 128 + 100000 * 361)
    junk = ("junk.npy", b.bomb(b.npy_header("|u1", "(150000000,)"), 128 + 150000000), 8)
    valid = b.stored(b.f8("(2, 361)", 2 * 361, 2.0))
    mask = b.stored(b.npy("|b1", "(361, 721)", bytes(361 * 721)))
    seeds = {
        "gal_flat": b.gal_members(flat),
        "gal_tall": b.gal_members(tall),
        "gal_junk": b.gal_members(valid) + [junk],
        "lumi_flat": b.lumi_members(flat),
        "mask_flat": b.mask_members(flat),
        "mask_junk": [("maskGalactic.npy", mask, 0), junk],
    }
    for name, members in seeds.items():
        members = [deflated((n, d, 0 if d is valid else m)) for n, d, m in members]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b.zip_archive(members))


if __name__ == "__main__":
    main(sys.argv[1])
