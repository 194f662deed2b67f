"""Chunky rounded letters as strokes (nanosvg draws no text): each letter is a few centre lines
drawn three times, a wide dark outline, a coloured body and a thin light stripe on the lit side,
so titles read as painted, friendly lettering."""
from kit import *

# Centre lines of each letter in a box 100 units tall (y down), with the letter's advance.
# Curves are given as point lists smoothed by smooth_d; a point (x, y, 1) is a corner.
GLYPHS = {
    "F": (70, [[(0, 100), (0, 0, 1), (64, 0)], [(0, 48), (50, 48)]]),
    "I": (0, [[(0, 0), (0, 100)]]),
    "N": (78, [[(0, 100), (0, 0, 1), (78, 100, 1), (78, 0)]]),
    "H": (74, [[(0, 0), (0, 100)], [(74, 0), (74, 100)], [(0, 50), (74, 50)]]),
    "i": (0, [[(0, 40), (0, 100)]]),
    "s": (52, [[(50, 44), (34, 36), (14, 38), (4, 52), (16, 66), (38, 72), (50, 86), (40, 100), (16, 102), (0, 94)]]),
    "t": (40, [[(14, 8), (14, 86), (22, 100), (40, 98)], [(0, 40), (38, 40)]]),
    "o": (64, [[(32, 36), (58, 48), (64, 70), (56, 92), (32, 102), (8, 92), (0, 70), (6, 48), (32, 36)]]),
    "r": (42, [[(0, 40), (0, 100)], [(0, 62), (10, 46), (26, 38), (42, 40)]]),
    "a": (60, [[(58, 56), (48, 40), (28, 36), (8, 46), (0, 70), (8, 94), (28, 102), (48, 94), (58, 72)], [(58, 40), (58, 100)]]),
}
DOTS = {"i": [(0, 14)]}


def word(text, x, y, height, body, out=OUT, spacing=0.36, stripe="#ffffff", tilt=None, weight=0.2):
    """Lettering for text with its top-left at (x, y), letters height units tall. Returns the
    SVG and the total width. body is one colour or a list, one per letter; tilt(i) may give
    each letter a small rotation (degrees)."""
    colours = body if isinstance(body, (list, tuple)) else None
    k = height / 100.0
    bw = height * weight            # body stroke width
    ow = bw + height * 0.11          # outline stroke width
    parts_out, parts_body, parts_stripe = [], [], []
    cx = x + ow / 2
    letters = []
    for i, ch in enumerate(text):
        if ch == " ":
            cx += height * 0.45
            continue
        adv, strokes = GLYPHS[ch]
        lines = []
        for st in strokes:
            pts = [(cx + p[0] * k, y + p[1] * k) + tuple(p[2:]) for p in st]
            lines.append(pts)
        dots = [(cx + dx * k, y + dy * k) for dx, dy in DOTS.get(ch, [])]
        rot = tilt(i) if tilt else 0
        pivot = (cx + adv * k / 2, y + height / 2)
        letters.append((lines, dots, rot, pivot, colours[len(letters) % len(colours)] if colours else body))
        cx += adv * k + height * spacing + bw * 0.3
    total = cx - x - height * spacing - bw * 0.3 + ow / 2
    svg = []
    for layer in ("out", "body", "stripe"):
        for lines, dots, rot, pivot, colour in letters:
            g = []
            for pts in lines:
                d = smooth_d(pts, closed=False, tension=0.9)
                geo = Geo(d, (0, 0, 1, 1))
                if layer == "out":
                    g.append(stroke(geo, out, ow, raw=True))
                elif layer == "body":
                    g.append(stroke(geo, colour, bw, raw=True))
            for (dx, dy) in dots:
                if layer == "out":
                    g.append(dot(dx, dy, ow / 2, out))
                elif layer == "body":
                    g.append(dot(dx, dy, bw / 2, colour))
            if layer == "stripe":
                # the lit side: a short light dash near the top-left of each letter
                top = min((p for pts2 in lines for p in pts2), key=lambda p: p[1] + p[0] * 0.2)
                g.append(dot(top[0] - bw * 0.18, top[1] + bw * 0.05, bw * 0.16, stripe, opacity=0.7))
            content = "".join(g)
            if rot:
                content = G(content, f"rotate({fmt(rot)} {fmt(pivot[0])} {fmt(pivot[1])})")
            svg.append(content)
    return "".join(svg), total
