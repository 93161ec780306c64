#!/usr/bin/python3
"""Reads anti-photocopy image pairs with its own BMP parser and checks every
pixel against the drawing rules, written here from the rules alone. Checking
both images of a pair pixel by pixel also checks that they are mirror
partners: the dots on the left in the first, on the right in the second.

Usage: check_pattern_images.py TABLES CASE...
  TABLES  the built-in tables as raw bytes: 5 dense and 50 sparse 9 x 9 dot
          patterns (1 byte a cell, top row first), 12 textures of 32 x 32
          levels (top row first), then the 360 x 160 word mask (bottom row
          first).
  CASE    a,b,t,image1.bmp,image2.bmp[,scale]: the pattern, pattern-2 and
          texture numbers the pair was made with, and for pictures drawn for
          a finer printer the scale (1 to 4) over 300 dpi: the picture is as
          many times wider and higher, its frame, word, halves and texture
          as many times larger, and its dot cells still one pixel each.
Prints one line per fault and exits 1 if there was any.
"""
import struct
import sys

W, H = 360, 160


def read_tables(path):
    data = open(path, 'rb').read()
    pos = 0

    def take(n):
        nonlocal pos
        chunk = data[pos:pos + n]
        if len(chunk) != n:
            raise SystemExit('tables file too short')
        pos += n
        return chunk
    a = [take(81) for _ in range(5)]
    b = [take(81) for _ in range(50)]
    t = [take(1024) for _ in range(12)]
    mask = take(W * H)
    if pos != len(data):
        raise SystemExit('tables file too long')
    return a, b, t, mask


def read_bmp(path, faults, s=1):
    """Returns the pixel rows, bottom row first, after checking the headers."""
    data = open(path, 'rb').read()
    size = 1078 + W * s * H * s
    if len(data) != size:
        faults.append('%s: %d bytes' % (path, len(data)))
        return None
    magic, size, reserved, offset = struct.unpack_from('<2sIII', data, 0)
    (hsize, width, height, planes, bpp, compression, image_size, xppm, yppm,
     used, important) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    got = (magic, size, reserved, offset, hsize, width, height, planes, bpp,
           compression, image_size, xppm, yppm, used, important)
    want = (b'BM', size, 0, 1078, 40, W * s, H * s, 1, 8, 0, W * s * H * s,
            11808 * s, 11808 * s, 0, 0)
    if got != want:
        faults.append('%s: headers %r' % (path, got))
    for i in range(256):
        if data[54 + 4 * i:58 + 4 * i] != bytes([i, i, i, 0]):
            faults.append('%s: palette entry %d' % (path, i))
            break
    stride = (width * bpp // 8 + 3) // 4 * 4
    return [data[offset + r * stride:offset + r * stride + W * s]
            for r in range(H * s)]


def expected(a, b, t, mask, form, r, c, s=1):
    # The place in the 300-dpi picture decides everything but the dot cell.
    pr, pc = r // s, c // s
    if pc <= 3 or pr <= 3 or pc >= 357 or pr >= 157:
        return 0
    m = mask[pr * W + pc]
    dots_here = (pc <= 180) == (form == 0)
    if dots_here:
        cells = a if m == 255 else b
        return 255 if cells[(8 - r % 9) * 9 + c % 9] else 0
    return t[(31 - pr % 32) * 32 + pc % 32] if m == 255 else 255


def main():
    A, B, T, mask = read_tables(sys.argv[1])
    faults = []
    if set(mask) - {0, 255}:
        faults.append('mask holds values other than 0 and 255')
    for case in sys.argv[2:]:
        fields = case.split(',')
        ia, ib, it, path1, path2 = fields[:5]
        s = int(fields[5]) if len(fields) > 5 else 1
        a, b, t = A[int(ia)], B[int(ib)], T[int(it)]
        for form, path in ((0, path1), (1, path2)):
            rows = read_bmp(path, faults, s)
            if rows is None:
                continue
            bad = 0
            for r in range(H * s):
                for c in range(W * s):
                    want = expected(a, b, t, mask, form, r, c, s)
                    if rows[r][c] != want:
                        if bad < 3:
                            faults.append('%s: pixel r=%d c=%d is %d, want %d'
                                          % (path, r, c, rows[r][c], want))
                        bad += 1
            if bad:
                faults.append('%s: %d pixels differ' % (path, bad))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
