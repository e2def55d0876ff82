#!/usr/bin/env python3
"""Draws the program's pictures: the splash picture and the product mark.

Plain Python, no imaging library: every shape is a signed distance function
and its edge is smoothed by the distance itself. Run it from this folder to
write splash.png and mark.png again.
"""
import math
import struct
import zlib


def hex_colour(text):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    inner = circle(cx, cy, r)
    return lambda x, y: abs(inner(x, y)) - width / 2


def triangle(a, b, c):
    pts = [a, b, c]

    def edge_distance(p, q, x, y):
        # Distance from (x, y) to the segment p-q.
        dx, dy = q[0] - p[0], q[1] - p[1]
        t = max(0.0, min(1.0, ((x - p[0]) * dx + (y - p[1]) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - p[0] - t * dx, y - p[1] - t * dy)

    def sdf(x, y):
        d = min(edge_distance(pts[i], pts[(i + 1) % 3], x, y) for i in range(3))
        signs = []
        for i in range(3):
            p, q = pts[i], pts[(i + 1) % 3]
            signs.append((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]) >= 0)
        inside = all(signs) or not any(signs)
        return -d if inside else d
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def paint(self, sdf, colour, alpha=1.0, clip=None):
        """Composites a shape; colour is an (r, g, b) tuple or a function of (x, y)."""
        for y in range(self.height):
            row = self.pixels[y]
            for x in range(self.width):
                px, py = x + 0.5, y + 0.5
                coverage = min(1.0, max(0.0, 0.5 - sdf(px, py)))
                if clip is not None:
                    coverage *= min(1.0, max(0.0, 0.5 - clip(px, py)))
                a = coverage * alpha
                if a <= 0.0:
                    continue
                c = colour(px, py) if callable(colour) else colour
                r0, g0, b0, a0 = row[x]
                out_a = a + a0 * (1 - a)
                mix = lambda s, d: (s * a + d * a0 * (1 - a)) / out_a
                row[x] = (mix(c[0], r0), mix(c[1], g0), mix(c[2], b0), out_a)

    def save(self, path):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

        png = b'\x89PNG\r\n\x1a\n'
        png += chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
        png += chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def vertical_gradient(top, bottom, y0, y1):
    t0, t1 = hex_colour(top), hex_colour(bottom)

    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(t0, t1))
    return colour


WHITE = (1.0, 1.0, 1.0)
MIST = hex_colour('#DAE4EE')
LINE = hex_colour('#B6C1CC')
BACK_LINE = hex_colour('#9FB3C6')
ACCENT = hex_colour('#2F6294')
WARM = hex_colour('#F0B44C')


def bubble(x0, y0, x1, y1, r, tail):
    return union(rounded_rect(x0, y0, x1, y1, r), triangle(*tail))


def draw_splash(path):
    w, h = 420, 240
    c = Canvas(w, h)
    everything = rounded_rect(0, 0, w, h, 0.01)
    c.paint(everything, vertical_gradient('#2F6294', '#183A5C', 0, h))
    # A soft light in the upper right.
    c.paint(circle(340, 30, 150), hex_colour('#5B8FC2'), alpha=0.18)
    c.paint(circle(340, 30, 90), hex_colour('#6C9ED0'), alpha=0.15)
    # The reply behind: a second voice in the thread.
    c.paint(bubble(196, 34, 380, 146, 18, ((330, 140), (362, 140), (372, 176))), MIST, alpha=0.92)
    for x, y, width in ((220, 58, 130), (220, 80, 96)):
        c.paint(rounded_rect(x, y, x + width, y + 10, 5), BACK_LINE)
    # The user's message in front, with its text and one link.
    c.paint(bubble(44, 72, 296, 196, 20, ((76, 190), (118, 190), (56, 226))), (0.0, 0.0, 0.0), alpha=0.18)
    c.paint(bubble(40, 66, 292, 190, 20, ((72, 184), (114, 184), (52, 220))), WHITE)
    for x, y, width in ((66, 92, 160), (66, 114, 200)):
        c.paint(rounded_rect(x, y, x + width, y + 10, 5), LINE)
    c.paint(rounded_rect(66, 136, 66 + 112, 146, 5), ACCENT)
    c.paint(rounded_rect(66, 151, 66 + 112, 154, 1.5), ACCENT, alpha=0.55)
    # Two chain links: the addresses that become links.
    c.paint(ring(230, 154, 12, 5), WARM)
    c.paint(ring(250, 154, 12, 5), WARM, alpha=0.95)
    c.paint(ring(230, 154, 12, 5), WARM, clip=rounded_rect(236, 136, 246, 152, 1))
    c.save(path)


def draw_mark(path):
    s = 96
    c = Canvas(s, s)
    tile = rounded_rect(2, 2, s - 2, s - 2, 20)
    c.paint(tile, vertical_gradient('#3A6EA0', '#183A5C', 0, s))
    c.paint(bubble(16, 18, 80, 64, 12, ((26, 60), (44, 60), (20, 80))), WHITE)
    c.paint(rounded_rect(26, 30, 62, 36, 3), LINE)
    c.paint(rounded_rect(26, 42, 54, 48, 3), ACCENT)
    c.paint(ring(62, 66, 8, 4), WARM)
    c.paint(ring(75, 66, 8, 4), WARM)
    c.save(path)


if __name__ == '__main__':
    draw_splash('splash.png')
    draw_mark('mark.png')
