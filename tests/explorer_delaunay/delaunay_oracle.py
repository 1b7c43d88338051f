"""Independent checks of the triangulation and the grid fill with scipy.

Usage: delaunay_oracle.py MANIFEST

Each line of MANIFEST is one check, fields separated by tabs. POINTS files hold
float64 x, y pairs, TRIS files int64 point-index triples, VALUES and GRID files
float64 values, all little-endian without a header.
  random POINTS TRIS   points in general position: scipy.spatial.Delaunay makes
                       the same number of triangles and the same triangles
  grid   POINTS TRIS   integer points (many cocircular): the same number of
                       triangles as scipy; exact integer predicates show every
                       triangle clockwise with y up and no point strictly inside
                       any circumcircle; the triangles' areas add up to the
                       convex hull's area
  fill   POINTS VALUES GRID COLUMNS ROWS OFFSET
                       GRID equals scipy.interpolate.LinearNDInterpolator at the
                       nodes x = c, y = r + OFFSET: NaN at the same nodes and
                       the same values up to rounding
  lattice POINTS VALUES GRID COLUMNS ROWS OFFSET
                       points on whole grid nodes (cocircular in fours, so the
                       diagonals may differ from scipy's): NaN at the same
                       nodes as scipy, and each data node holds its own value
  exact  POINTS TRIS   points near degeneracy, checked in exact rational
                       arithmetic: every finite point is in a triangle, every
                       triangle has orient > 0, an edge belongs to at most two
                       triangles running opposite ways, the triangles' areas
                       add up to the convex hull's area, and no interior edge
                       has the opposite point strictly inside its circumcircle
  signs  CASES LEAST   a text file of predicate cases, one a line:
                         o PX PY AX AY BX BY SIGN EXACTSIGN
                         i PX PY AX AY BX BY CX CY SIGN EXACTSIGN
                       coordinates as hexadecimal floats; SIGN and EXACTSIGN
                       (the adaptive and the unfiltered sign) must equal the
                       sign of the formula in rational arithmetic; the plain
                       double formula must get at least LEAST of them wrong
                       (so that the cases reach the exact evaluation)
Prints one line per failed check and exits 1 when any failed.
"""

import sys
from fractions import Fraction

import numpy as np
from scipy.interpolate import LinearNDInterpolator
from scipy.spatial import ConvexHull, Delaunay


def load_points(path):
    return np.fromfile(path, dtype="<f8").reshape(-1, 2)


def load_tris(path):
    return np.fromfile(path, dtype="<i8").reshape(-1, 3)


def check_random(points, tris):
    theirs = Delaunay(points)
    if len(theirs.simplices) != len(tris):
        return ["%d triangles, scipy makes %d" % (len(tris), len(theirs.simplices))]
    mine = {tuple(sorted(t)) for t in tris.tolist()}
    other = {tuple(sorted(t)) for t in theirs.simplices.tolist()}
    if len(mine) != len(tris):
        return ["%d triangles are listed twice" % (len(tris) - len(mine))]
    if mine != other:
        return ["%d triangles differ from scipy's" % len(mine ^ other)]
    return []


def check_grid(points, tris):
    errors = []
    theirs = Delaunay(points)
    if len(theirs.simplices) != len(tris):
        errors.append("%d triangles, scipy makes %d" % (len(tris), len(theirs.simplices)))
    if not np.array_equal(points, np.round(points)) or np.abs(points).max() > 1e4:
        return errors + ["grid points are not small integers"]
    p = points.astype(np.int64)
    a, b, c = p[tris[:, 0]], p[tris[:, 1]], p[tris[:, 2]]
    # orient(a, b, c) = (b.y - a.y)(c.x - b.x) - (b.x - a.x)(c.y - b.y) >= 0
    orient = (b[:, 1] - a[:, 1]) * (c[:, 0] - b[:, 0]) - (b[:, 0] - a[:, 0]) * (c[:, 1] - b[:, 1])
    if (orient < 0).any():
        errors.append("%d triangles run the wrong way" % int((orient < 0).sum()))
    if (orient == 0).any():
        errors.append("%d triangles have no area" % int((orient == 0).sum()))
    # Twice the hull area, exactly, from the hull's vertices in order.
    hull = p[ConvexHull(points).vertices]
    x, y = hull[:, 0], hull[:, 1]
    hull2 = abs(int((x * np.roll(y, -1) - np.roll(x, -1) * y).sum()))
    if int(orient.sum()) != hull2:
        errors.append("triangle areas add up to %d / 2, the hull has %d / 2" % (int(orient.sum()), hull2))
    # No point strictly inside a circumcircle (exact in 64-bit integers).
    # The in-circle value of the legalisation, with every point as P: for a
    # clockwise (y up) triangle a negative value means P is strictly inside.
    for k in range(len(tris)):
        A, B, C = (p[tris[k, j]] - p for j in range(3))
        ap, bp, cp = ((M ** 2).sum(axis=1) for M in (A, B, C))
        det = (A[:, 0] * (B[:, 1] * cp - bp * C[:, 1]) - A[:, 1] * (B[:, 0] * cp - bp * C[:, 0])
               + ap * (B[:, 0] * C[:, 1] - B[:, 1] * C[:, 0]))
        if (det < 0).any():
            errors.append("triangle %d has point %d inside its circumcircle" % (k, int(np.argmax(det < 0))))
            break
    return errors


def exact_orient(p, a, b):
    """orient(P, A, B) of the triangulation, on exact numbers."""
    return (a[1] - p[1]) * (b[0] - a[0]) - (a[0] - p[0]) * (b[1] - a[1])


def exact_in_circle(p, a, b, c):
    """The in-circle value of P against (A, B, C), on exact numbers; negative
    means P is strictly inside when orient(A, B, C) > 0."""
    ax, ay, bx, by, cx, cy = a[0] - p[0], a[1] - p[1], b[0] - p[0], b[1] - p[1], c[0] - p[0], c[1] - p[1]
    ap, bp, cp = ax * ax + ay * ay, bx * bx + by * by, cx * cx + cy * cy
    return ax * (by * cp - bp * cy) - ay * (bx * cp - bp * cx) + ap * (bx * cy - by * cx)


def sign(v):
    return (v > 0) - (v < 0)


def check_exact(points, tris):
    finite = [k for k in range(len(points)) if np.isfinite(points[k]).all()]
    # Doubles are dyadic rationals: on a common power-of-two scale every
    # coordinate is an integer, and integer arithmetic is exact.
    exact = [(Fraction(float(x)), Fraction(float(y))) for x, y in points]
    scale = max([max(x.denominator, y.denominator) for k in finite for x, y in [exact[k]]] + [1])
    finite_set = set(finite)
    p = [(int(x * scale), int(y * scale)) if k in finite_set else None for k, (x, y) in enumerate(exact)]
    tris = tris.tolist()
    errors = []
    used = {v for t in tris for v in t}
    distinct = {p[k]: k for k in finite}
    used_places = {p[v] for v in used}
    missing = [k for k in distinct.values() if p[k] not in used_places]
    if missing:
        errors.append("%d points are in no triangle (first %d)" % (len(missing), missing[0]))
    areas = [exact_orient(p[a], p[b], p[c]) for a, b, c in tris]
    if any(v <= 0 for v in areas):
        errors.append("%d triangles have orient <= 0" % sum(v <= 0 for v in areas))
    owner = {}
    for k, (a, b, c) in enumerate(tris):
        for e in ((a, b), (b, c), (c, a)):
            if e in owner:
                errors.append("edge %d-%d runs the same way in two triangles" % e)
            owner[e] = k
    # Twice the convex hull's area, from an exact monotone-chain hull.
    pts = sorted(set(p[k] for k in finite))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for q in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], q) <= 0:
            lower.pop()
        lower.append(q)
    for q in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], q) <= 0:
            upper.pop()
        upper.append(q)
    hull = lower[:-1] + upper[:-1]
    hull2 = abs(sum(hull[i][0] * hull[i - 1][1] - hull[i - 1][0] * hull[i][1] for i in range(len(hull))))
    if sum(areas) != hull2:
        errors.append("triangle areas add up to %s, the hull has %s (x 2 / scale^2)" % (sum(areas), hull2))
    # Locally Delaunay across every interior edge; with the checks above this
    # makes the whole triangulation Delaunay.
    for (a, b), k in owner.items():
        if (b, a) not in owner:
            continue
        t, o = tris[k], tris[owner[(b, a)]]
        opposite = [v for v in o if v != a and v != b][0]
        if exact_in_circle(p[opposite], p[t[0]], p[t[1]], p[t[2]]) < 0:
            errors.append("point %d is inside the circumcircle of triangle %d" % (opposite, k))
            break
    return errors


def check_signs(path, least):
    errors = []
    wrong = 0
    with open(path) as cases:
        for line in cases:
            f = line.split()
            if not f:
                continue
            values = [float.fromhex(v) for v in f[1:-2]]
            got = [int(v) for v in f[-2:]]
            q = [Fraction(v) for v in values]
            if f[0] == "o":
                want = sign(exact_orient(q[0:2], q[2:4], q[4:6]))
                plain = exact_orient_plain(*values)
            else:
                want = sign(exact_in_circle(q[0:2], q[2:4], q[4:6], q[6:8]))
                plain = in_circle_plain(*values)
            if got != [want, want]:
                errors.append("%s: signs %s, exactly %d" % (line.strip(), got, want))
            wrong += sign(plain) != want
    if wrong < least:
        errors.append("the plain formula gets %d cases wrong, fewer than %d" % (wrong, least))
    return errors


def exact_orient_plain(px, py, ax, ay, bx, by):
    """The same formula in double precision, operation for operation."""
    return (ay - py) * (bx - ax) - (ax - px) * (by - ay)


def in_circle_plain(px, py, ax, ay, bx, by, cx, cy):
    return exact_in_circle((px, py), (ax, ay), (bx, by), (cx, cy))


def check_fill(points, values, grid, columns, rows, offset):
    gx, gy = np.meshgrid(np.arange(columns, dtype=float), np.arange(rows, dtype=float) + offset)
    expected = LinearNDInterpolator(points, values)(gx, gy).reshape(-1)
    errors = []
    if grid.shape != expected.shape:
        return ["grid has %d values, expected %d" % (grid.size, expected.size)]
    nan_mine, nan_theirs = np.isnan(grid), np.isnan(expected)
    if (nan_mine != nan_theirs).any():
        errors.append("%d nodes differ in being covered" % int((nan_mine != nan_theirs).sum()))
    both = ~nan_mine & ~nan_theirs
    scale = max(1.0, float(np.abs(values).max()))
    worst = float(np.abs(grid[both] - expected[both]).max()) if both.any() else 0.0
    if worst > 1e-9 * scale:
        errors.append("values differ from scipy by up to %g" % worst)
    if not both.any():
        errors.append("no node covered")
    return errors


def check_lattice(points, values, grid, columns, rows, offset):
    gx, gy = np.meshgrid(np.arange(columns, dtype=float), np.arange(rows, dtype=float) + offset)
    expected = LinearNDInterpolator(points, values)(gx, gy).reshape(-1)
    errors = []
    covered_mine, covered_theirs = ~np.isnan(grid), ~np.isnan(expected)
    if (covered_mine != covered_theirs).any():
        errors.append("%d nodes differ in being covered" % int((covered_mine != covered_theirs).sum()))
    index = (np.round(points[:, 1] - offset) * columns + np.round(points[:, 0])).astype(np.int64)
    inside = (index >= 0) & (index < grid.size)
    if not np.array_equal(grid[index[inside]], values[inside]):
        errors.append("data nodes do not hold their own values")
    return errors


def main():
    failed = 0
    with open(sys.argv[1]) as manifest:
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            if not fields[0]:
                continue
            if fields[0] == "random":
                errors = check_random(load_points(fields[1]), load_tris(fields[2]))
            elif fields[0] == "grid":
                errors = check_grid(load_points(fields[1]), load_tris(fields[2]))
            elif fields[0] == "exact":
                errors = check_exact(load_points(fields[1]), load_tris(fields[2]))
            elif fields[0] == "signs":
                errors = check_signs(fields[1], int(fields[2]))
            elif fields[0] == "fill":
                errors = check_fill(load_points(fields[1]), np.fromfile(fields[2], dtype="<f8"),
                                    np.fromfile(fields[3], dtype="<f8"), int(fields[4]),
                                    int(fields[5]), float(fields[6]))
            elif fields[0] == "lattice":
                errors = check_lattice(load_points(fields[1]), np.fromfile(fields[2], dtype="<f8"),
                                       np.fromfile(fields[3], dtype="<f8"), int(fields[4]),
                                       int(fields[5]), float(fields[6]))
            else:
                errors = ["unknown check " + fields[0]]
            for e in errors:
                print("%s: %s" % (" ".join(fields[:3]), e))
            failed += bool(errors)
    sys.exit(1 if failed else 0)


main()
