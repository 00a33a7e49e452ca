#!/usr/bin/python3
"""Converts an XWD screen dump (as Xvfb writes with -fbdir) to PNG, using only the standard library."""
import struct
import sys
import zlib


def read_xwd(data):
    for order in (">", "<"):
        header = struct.unpack(order + "25I", data[:100])
        if header[1] == 7 and 100 <= header[0] < 4096:
            break
    else:
        raise SystemExit("not an XWD file")
    (header_size, _, pixmap_format, _, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, ncolors) = header[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit("only true-colour ZPixmap dumps are supported")
    offset = header_size + 12 * ncolors
    pixel_order = "<" if byte_order == 0 else ">"
    step = bits_per_pixel // 8

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(mask, shift(mask)) for mask in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = bytearray([0])  # filter type: none
        for x in range(0, width * step, step):
            chunk = line[x:x + step] + (b"\0" if step == 3 else b"")
            value = struct.unpack(pixel_order + "I", chunk)[0]
            row += bytes(((value & mask) >> s) & 0xFF for mask, s in shifts)
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def write_png(path, width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: xwd_to_png.py input.xwd output.png")
    with open(sys.argv[1], "rb") as source:
        width, height, raw = read_xwd(source.read())
    write_png(sys.argv[2], width, height, raw)


if __name__ == "__main__":
    main()
