#!/usr/bin/env python3
"""Writes markweave/pattern/PatternTables.inc: the dot patterns and textures
of the anti-photocopy images.

Run by hand when a table must change; the output is committed. The script is
deterministic (no random source), so running it again gives the same file.

How the mark works and what the tables are made for:
- Both dot patterns cover about half of a 9 x 9 cell in black, so at reading
  distance the background (pattern A) and the hidden word (pattern B) have the
  same grey.
- Pattern A spreads its black pixels as evenly as the cell allows (a blue-noise
  layout found by local search): all its detail is at the finest scale, which a
  copier's scanner smears into an even light grey that it then drops.
- Pattern B gathers its black pixels into one blob or band per cell: its
  detail is at the cell scale, which a copier keeps, so the word comes out dark
  on a light ground.
- Pattern A has a few more white cells than pattern B because a printer grows
  small isolated dots more than large ones; the web control's printer lists
  pick the pair that prints as the same grey on each printer.
- Textures are light greys (158..255) tiled every 32 pixels; 10 and 11 add a
  sparse lattice of single black pixels, which a copier loses as well.

Usage: scripts/generate/gen_markweave_tables.py [output path]
"""
import math
import os
import sys

CELL = 9
TEX = 32

# White (set) cell counts of the five dense patterns.
DENSE_SET_COUNTS = [41, 43, 45, 48, 51]
# White cell counts of the sparse patterns after the ring (pattern 0); each
# shape below comes in all of these densities.
SPARSE_SET_COUNTS = [42, 40, 38, 36, 33, 30, 27]


# ---------------------------------------------------------------- dense (A)

def blur_kernel(sigma):
    """Gaussian weights on the 9 x 9 torus, indexed by (dr, dc) mod 9."""
    k = [[0.0] * CELL for _ in range(CELL)]
    for dr in range(-2 * CELL, 2 * CELL + 1):
        for dc in range(-2 * CELL, 2 * CELL + 1):
            k[dr % CELL][dc % CELL] += math.exp(-(dr * dr + dc * dc) / (2 * sigma * sigma))
    total = sum(map(sum, k))
    return [[v / total for v in row] for row in k]


KERNEL = blur_kernel(1.0)


def blurred(black):
    """The blurred black density of a tiled cell, at every cell position."""
    out = [0.0] * (CELL * CELL)
    for p in black:
        pr, pc = divmod(p, CELL)
        for q in range(CELL * CELL):
            qr, qc = divmod(q, CELL)
            out[q] += KERNEL[(qr - pr) % CELL][(qc - pc) % CELL]
    return out


def roughness(black):
    """What survives a copier's blur: the spread of the blurred density."""
    b = blurred(black)
    mean = sum(b) / len(b)
    return sum((v - mean) ** 2 for v in b)


def dense_pattern(set_count):
    """Blue-noise placement of 81 - set_count black pixels: void-filling
    start, then pair swaps while they lower the roughness."""
    n_black = CELL * CELL - set_count
    black = []
    for _ in range(n_black):
        density = blurred(black)
        free = [q for q in range(CELL * CELL) if q not in black]
        black.append(min(free, key=lambda q: (round(density[q], 12), q)))
    best = roughness(black)
    improved = True
    while improved:
        improved = False
        for i in range(len(black)):
            for q in range(CELL * CELL):
                if q in black:
                    continue
                trial = black[:i] + [q] + black[i + 1:]
                r = roughness(trial)
                if r < best - 1e-12:
                    black, best, improved = trial, r, True
    cells = [1] * (CELL * CELL)
    for p in black:
        cells[p] = 0
    return cells


# --------------------------------------------------------------- sparse (B)

def ring_pattern():
    """The closed square ring: the outer rows and columns set, plus the inner
    cell next to each corner, leaving a black square with cut corners."""
    cells = [0] * (CELL * CELL)
    for r in range(CELL):
        for c in range(CELL):
            if r in (0, CELL - 1) or c in (0, CELL - 1):
                cells[r * CELL + c] = 1
    for r, c in ((1, 1), (1, CELL - 2), (CELL - 2, 1), (CELL - 2, CELL - 2)):
        cells[r * CELL + c] = 1
    return cells


def circular(d):
    """Distance on a 9-cycle from its middle position 4, for band shapes."""
    d %= CELL
    return min(abs(d - 4), CELL - abs(d - 4))


# Spot shapes: each orders the cells from the blob's core outwards; the first
# cells in that order become black. Ties fall back to the round distance and
# then to the position, so each order is total.
SHAPES = [
    ("round dot", lambda r, c: (r - 4) ** 2 + (c - 4) ** 2),
    ("square dot", lambda r, c: max(abs(r - 4), abs(c - 4))),
    ("diamond dot", lambda r, c: abs(r - 4) + abs(c - 4)),
    ("wide oval", lambda r, c: (r - 4) ** 2 + ((c - 4) / 1.6) ** 2),
    ("horizontal band", lambda r, c: abs(r - 4)),
    ("vertical band", lambda r, c: abs(c - 4)),
    ("diagonal band", lambda r, c: circular(r + c - 4)),
]


def spot_pattern(shape, set_count):
    n_black = CELL * CELL - set_count
    order = sorted(range(CELL * CELL),
                   key=lambda p: (shape(*divmod(p, CELL)),
                                  (p // CELL - 4) ** 2 + (p % CELL - 4) ** 2, p))
    cells = [1] * (CELL * CELL)
    for p in order[:n_black]:
        cells[p] = 0
    return cells


# ----------------------------------------------------------------- textures

def torus_dist(x, y, cx, cy):
    dx = min(abs(x - cx), TEX - abs(x - cx))
    dy = min(abs(y - cy), TEX - abs(y - cy))
    return math.hypot(dx, dy)


def wave(t):
    """A smooth periodic wave in [0, 1] with period 1."""
    return 0.5 + 0.5 * math.cos(2 * math.pi * t)


def value_noise(x, y, seed):
    """Smooth noise on the 32 x 32 torus from an 8 x 8 lattice of hashed values."""
    def lattice(i, j):
        h = (i % 8) * 374761393 + (j % 8) * 668265263 + seed * 2654435761
        h = (h ^ (h >> 13)) * 1274126177 & 0xFFFFFFFF
        return (h ^ (h >> 16)) / 0xFFFFFFFF
    fx, fy = x / 4.0, y / 4.0
    i, j = int(fx), int(fy)
    tx, ty = fx - i, fy - j
    sx, sy = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    top = lattice(i, j) * (1 - sx) + lattice(i + 1, j) * sx
    bottom = lattice(i, j + 1) * (1 - sx) + lattice(i + 1, j + 1) * sx
    return top * (1 - sy) + bottom * sy


# Each texture: a function of (x, y) giving a lightness in [0, 1], mapped to
# the grey range 158..255 (1 = white), and an optional lattice of black dots.
TEXTURES = [
    ("fine diagonal hatching", lambda x, y: 1.0 if (x + y) % 4 else 0.55, None),
    ("wavy lines", lambda x, y: 0.55 + 0.45 * wave(2 * y / TEX + 0.35 * math.sin(2 * math.pi * x / TEX)), None),
    ("rings", lambda x, y: 0.5 + 0.5 * wave(torus_dist(x, y, 16, 16) / 6.0), None),
    ("diamond lattice", lambda x, y: 0.5 + 0.5 * wave((abs((x % 16) - 8) + abs((y % 16) - 8)) / 8.0), None),
    ("basket weave", lambda x, y: (0.6 + 0.4 * wave((y if (x // 8 + y // 8) % 2 else x) / 4.0)), None),
    ("clouds", lambda x, y: 0.35 + 0.65 * value_noise(x, y, 5), None),
    ("grey dots", lambda x, y: min(1.0, torus_dist(x % 8, y % 8, 4, 4) / 3.5), None),
    ("cross hatching", lambda x, y: 0.6 if (x % 8 == 0 or y % 8 == 0) else 1.0, None),
    ("moire", lambda x, y: 0.45 + 0.55 * wave(3 * x / TEX + y / TEX) * wave(x / TEX - 3 * y / TEX), None),
    ("bricks", lambda x, y: 0.55 if (y % 8 == 0 or (x + (4 if (y // 8) % 2 else 0)) % 16 == 0) else 0.9, None),
    ("clouds with black specks", lambda x, y: 0.55 + 0.45 * value_noise(x, y, 11), (8, 2)),
    ("wavy lines with black specks", lambda x, y: 0.6 + 0.4 * wave(3 * x / TEX + 0.3 * math.sin(2 * math.pi * y / TEX)), (8, 4)),
]


def texture(light, specks):
    levels = [[158 + round(97 * max(0.0, min(1.0, light(x, y)))) for x in range(TEX)] for y in range(TEX)]
    if specks:
        # A sheared lattice of single black pixels, one per step x step block;
        # step and shear keep it whole across the tile's edges.
        step, shear = specks
        assert TEX % step == 0 and (shear * TEX // step) % step == 0
        for y in range(0, TEX, step):
            for x in range(0, TEX, step):
                levels[y][(x + shear * (y // step)) % TEX] = 0
    return levels


# ------------------------------------------------------------------- output

def art(cells):
    return ['"' + ''.join('.' if cells[r * CELL + c] else '#' for c in range(CELL)) + '"'
            for r in range(CELL)]


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'markweave', 'pattern', 'PatternTables.inc')
    lines = [
        '// Made by scripts/generate/gen_markweave_tables.py, which explains the design;',
        '// change the script and run it again rather than editing this file.',
        '//',
        "// Dot patterns, rows from the top of the cell: '.' is a set cell (a white",
        "// pixel), '#' a clear cell (a black pixel).",
        '',
        'static const char* const kDotPatternAArt[5][9] = {',
    ]
    for i, n in enumerate(DENSE_SET_COUNTS):
        cells = dense_pattern(n)
        assert sum(cells) == n
        lines.append('    {  // %d: %d set, evenly spread' % (i, n))
        lines.extend('        ' + row + ',' for row in art(cells))
        lines.append('    },')
    lines.append('};')
    lines.append('')
    lines.append('static const char* const kDotPatternBArt[50][9] = {')
    sparse = [("square ring", ring_pattern())]
    for name, shape in SHAPES:
        for n in SPARSE_SET_COUNTS:
            sparse.append((name, spot_pattern(shape, n)))
    assert len(sparse) == 50
    for i, (name, cells) in enumerate(sparse):
        lines.append('    {  // %d: %s, %d set' % (i, name, sum(cells)))
        lines.extend('        ' + row + ',' for row in art(cells))
        lines.append('    },')
    lines.append('};')
    lines.append('')
    lines.append('// Textures: grey levels, rows from the top of the tile.')
    lines.append('static const uint8_t kTextures[12][32][32] = {')
    for i, (name, light, specks) in enumerate(TEXTURES):
        lines.append('    {  // %d: %s' % (i, name))
        for row in texture(light, specks):
            lines.append('        {' + ','.join('%3d' % v for v in row) + '},')
        lines.append('    },')
    lines.append('};')
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
