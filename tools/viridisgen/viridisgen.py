#!/usr/bin/env python3
"""Writes plot/viridis_table.cpp, the 256-entry viridis colour table
(public domain, CC0) that the polar figures paint with.

The numbers come from the copy of the published table that Debian ships in its
Python plotting package; this script reads that file as text (it runs none of
it) and prints the C++ source:

    /usr/bin/python3 tools/viridisgen/viridisgen.py \
        /usr/lib/python3/dist-packages/matplotlib/_cm_listed.py > plot/viridis_table.cpp
"""
import re
import sys

HEADER = """// The published 256-entry viridis colour table (public domain), entry k for
// the fraction k / 255, as float red, green, blue. Embedded data; the polar
// colour-bar strip is repainted from it. Written by tools/viridisgen.
#include "plot/polar_figure.h"

namespace qv {

const std::array<ColorRgb, 256> kViridisTable = {{
"""
FOOTER = """}};

}  // namespace qv
"""


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: viridisgen.py PATH_TO_TABLE_SOURCE")
    text = open(sys.argv[1], encoding="utf-8").read()
    match = re.search(r"_viridis_data\s*=\s*\[(.*?)\]\s*\n\s*\n", text, re.S)
    if not match:
        sys.exit("no viridis table in " + sys.argv[1])
    rows = re.findall(r"\[\s*([0-9.eE+-]+)\s*,\s*([0-9.eE+-]+)\s*,\s*([0-9.eE+-]+)\s*\]", match.group(1))
    if len(rows) != 256:
        sys.exit("expected 256 entries, found %d" % len(rows))
    out = [HEADER]
    for r, g, b in rows:
        out.append("    {%sf, %sf, %sf},\n" % tuple(repr(float(v)) for v in (r, g, b)))
    out.append(FOOTER)
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
