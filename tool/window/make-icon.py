#!/usr/bin/env python3
# Writes t846.ico: a small colour table (grey header row and column, body cells in the host's
# line colours) at 16, 32 and 48 pixels, 32-bit with alpha. Run it after changing the picture.
import struct, sys

HEADER = (200, 200, 200)
LINE = (64, 96, 64)
COLOURS = [(0, 160, 255), (0, 0, 0), (0, 170, 0),
           (230, 190, 0), (220, 0, 220), (0, 0, 255),
           (0, 200, 200), (255, 0, 0), (128, 128, 128)]

def picture(size):
    """Rows of (r, g, b, a), top row first: a 4 x 4 table whose cells are size // 4 wide."""
    cell = size // 4
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cx, cy = x // cell, y // cell
            on_line = x % cell == 0 or y % cell == 0 or x == size - 1 or y == size - 1
            if on_line:
                px[y][x] = LINE + (255,)
            elif cx == 0 or cy == 0:
                px[y][x] = HEADER + (255,)
            else:
                px[y][x] = COLOURS[(cy - 1) * 3 + (cx - 1)] + (255,)
    return px

def dib(size):
    px = picture(size)
    head = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4                  # AND mask rows, 1 bit per pixel
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return head + xor + bytes(mask)

def main(path):
    sizes = [16, 32, 48]
    images = [dib(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 't846.ico')
