"""The screen of the Wayland test session, read from Xvfb's frame buffer file (an XWD image that
Xvfb keeps current), on which weston's X11 backend draws its whole output; and the rectangle
where two screens differ."""

import os
import struct

FRAMEBUFFER = os.environ.get("ORN_FRAMEBUFFER", "")


def shot(path=None):
    """The screen now as (width, height, rows of bytes, bytes per pixel)."""
    with open(path or FRAMEBUFFER, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    start = header_size + 12 * ncolors
    bpp = bits_per_pixel // 8
    rows = [data[start + y * bytes_per_line:start + y * bytes_per_line + width * bpp] for y in range(height)]
    return width, height, rows, bpp


def changed(before, after, top=40, ignore=None, within=None):
    """(x, y, w, h) bounding the pixels that differ below `top` (weston's panel and clock),
    inside the rectangle `within` (default: everywhere) and outside the rectangle `ignore`;
    None when nothing differs."""
    w, h, a, bpp = before
    b = after[2]
    xs, ys = [], []
    for y in range(top, h):
        ra, rb = a[y], b[y]
        if ra == rb:
            continue
        for x in range(w):
            if ra[bpp * x:bpp * x + 3] != rb[bpp * x:bpp * x + 3]:
                if ignore and ignore[0] <= x < ignore[0] + ignore[2] and ignore[1] <= y < ignore[1] + ignore[3]:
                    continue
                if within and not (within[0] <= x < within[0] + within[2] and within[1] <= y < within[1] + within[3]):
                    continue
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

