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
  CASE    a,b,t,image1.bmp,image2.bmp: the pattern, pattern-2 and texture
          numbers the pair was made with.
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


def read_bmp(path, faults):
    """Returns the pixel rows, bottom row first, after checking the headers."""
    data = open(path, 'rb').read()
    if len(data) != 58678:
        faults.append('%s: %d bytes' % (path, len(data)))
        return None
    magic, size, reserved, offset = struct.unpack_from('<2sIII', data, 0)
    (hsize, width, height, planes, bpp, compression, image_size, xppm, yppm,
     used, important) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    got = (magic, size, reserved, offset, hsize, width, height, planes, bpp,
           compression, image_size, xppm, yppm, used, important)
    want = (b'BM', 58678, 0, 1078, 40, W, H, 1, 8, 0, W * H, 11808, 11808, 0, 0)
    if got != want:
        faults.append('%s: headers %r' % (path, got))
    for i in range(256):
        if data[54 + 4 * i:58 + 4 * i] != bytes([i, i, i, 0]):
            faults.append('%s: palette entry %d' % (path, i))
            break
    stride = (width * bpp // 8 + 3) // 4 * 4
    return [data[offset + r * stride:offset + r * stride + W] for r in range(H)]


def expected(a, b, t, mask, form, r, c):
    if c <= 3 or r <= 3 or c >= 357 or r >= 157:
        return 0
    m = mask[r * W + c]
    dots_here = (c <= 180) == (form == 0)
    if dots_here:
        cells = a if m == 255 else b
        return 255 if cells[(8 - r % 9) * 9 + c % 9] else 0
    return t[(31 - r % 32) * 32 + c % 32] if m == 255 else 255


def main():
    A, B, T, mask = read_tables(sys.argv[1])
    faults = []
    if set(mask) - {0, 255}:
        faults.append('mask holds values other than 0 and 255')
    for case in sys.argv[2:]:
        ia, ib, it, path1, path2 = case.split(',')
        a, b, t = A[int(ia)], B[int(ib)], T[int(it)]
        for form, path in ((0, path1), (1, path2)):
            rows = read_bmp(path, faults)
            if rows is None:
                continue
            bad = 0
            for r in range(H):
                for c in range(W):
                    want = expected(a, b, t, mask, form, r, c)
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
