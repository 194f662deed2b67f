"""Small drawing kit for the character art: smooth outlines from a few points, flat shading
from the top left, and SVG files that SDL2_image's nanosvg renders (paths, groups with
transforms, solid fills and strokes only)."""
import math
import os
import re

OUT = "#3d2b3f"      # outline: dark plum, one weight for the whole cast
SW = 8               # outline width on body-sized pieces (model units)
SW_FINE = 6          # outline width on face parts and small details
WHITE = "#ffffff"    # tinted pieces are white ...
SHADE = "#d9d9e2"    # ... with one light grey shade, since the tint multiplies
SHADE2 = "#ececf1"   # second, lighter grey for printed patterns on tinted pieces


def fmt(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def smooth(points, closed=True, tension=1.0):
    """Path data through the points (Catmull-Rom turned into cubic Beziers).
    A point given as (x, y, 1) is a corner: the curve stops turning there."""
    pts = [(p[0], p[1], p[2] if len(p) > 2 else 0) for p in points]
    n = len(pts)
    if n < 2:
        return ""

    def tangent(i):
        x, y, corner = pts[i]
        if corner:
            return (0.0, 0.0)
        if closed:
            a, b = pts[(i - 1) % n], pts[(i + 1) % n]
        else:
            a = pts[max(i - 1, 0)]
            b = pts[min(i + 1, n - 1)]
        return ((b[0] - a[0]) * 0.5 * tension, (b[1] - a[1]) * 0.5 * tension)

    d = [f"M{fmt(pts[0][0])} {fmt(pts[0][1])}"]
    segs = n if closed else n - 1
    for i in range(segs):
        j = (i + 1) % n
        t0, t1 = tangent(i), tangent(j)
        c1 = (pts[i][0] + t0[0] / 3, pts[i][1] + t0[1] / 3)
        c2 = (pts[j][0] - t1[0] / 3, pts[j][1] - t1[1] / 3)
        d.append(f"C{fmt(c1[0])} {fmt(c1[1])} {fmt(c2[0])} {fmt(c2[1])} {fmt(pts[j][0])} {fmt(pts[j][1])}")
    if closed:
        d.append("Z")
    return "".join(d)


def mirror_pts(half, axis=0.0):
    """A symmetric outline from its right half, given from top centre to bottom centre."""
    right = list(half)
    left = [(2 * axis - p[0], p[1]) + tuple(p[2:]) for p in reversed(half[1:-1])]
    return right + left


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def path(d, fill="none", stroke=None, sw=SW, opacity=None, extra=""):
    a = [f'<path d="{d}" fill="{fill}"']
    if stroke:
        a.append(f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round" stroke-linecap="round"')
    if opacity is not None:
        a.append(f' fill-opacity="{opacity}"')
    if extra:
        a.append(" " + extra)
    a.append("/>")
    return "".join(a)


def line(points, stroke=OUT, sw=SW_FINE, closed=False, tension=1.0, opacity=None):
    d = smooth(points, closed=closed, tension=tension)
    op = f' stroke-opacity="{opacity}"' if opacity is not None else ""
    return (f'<path d="{d}" fill="none" stroke="{stroke}" stroke-width="{fmt(sw)}" '
            f'stroke-linecap="round" stroke-linejoin="round"{op}/>')


def shape(points, fill=WHITE, shade=SHADE, stroke=OUT, sw=SW, light=(0.3, 0.22), k=(0.84, 0.86),
          tension=1.0, d=None):
    """A filled outline with one flat shade on the side away from the light (bottom right).
    The lit part is the same outline shrunk towards a point near its top-left, so it always
    stays inside a roundish shape and the rim left over reads as the shade."""
    if d is None:
        d = smooth(points, True, tension)
    out = []
    if shade and points:
        x0, y0, x1, y1 = bbox(points)
        px = x0 + (x1 - x0) * light[0]
        py = y0 + (y1 - y0) * light[1]
        sx, sy = k
        out.append(path(d, fill=shade))
        out.append(path(d, fill=fill, extra=f'transform="matrix({sx} 0 0 {sy} {fmt(px * (1 - sx))} {fmt(py * (1 - sy))})"'))
        out.append(path(d, fill="none", stroke=stroke, sw=sw) if stroke else "")
    else:
        out.append(path(d, fill=fill, stroke=stroke, sw=sw))
    return "".join(out)


def ellipse_pts(cx, cy, rx, ry, n=12, start=0.0):
    return [(cx + rx * math.cos(start + 2 * math.pi * i / n), cy + ry * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def circle(cx, cy, r, fill, stroke=None, sw=SW_FINE, opacity=None):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    o = f' fill-opacity="{opacity}"' if opacity is not None else ""
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{fill}"{s}{o}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=SW_FINE, opacity=None):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    o = f' fill-opacity="{opacity}"' if opacity is not None else ""
    return f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{fill}"{s}{o}/>'


def group(content, transform=None):
    t = f' transform="{transform}"' if transform else ""
    return f"<g{t}>{content}</g>"


def flip_x(content):
    return group(content, "scale(-1 1)")


def doc(viewbox, content, size=None):
    x, y, w, h = viewbox
    W, H = size if size else (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(W)}" height="{fmt(H)}" '
            f'viewBox="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}">{content}</svg>\n')


def write(root, rel, text):
    p = os.path.join(root, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        f.write(text)


# ---- colour helpers (previews show tinted pieces as the app multiplies them) ----

def hex2rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def rgb2hex(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)


def multiply(a, b):
    ca, cb = hex2rgb(a), hex2rgb(b)
    return rgb2hex([x * y / 255.0 for x, y in zip(ca, cb)])


_HEX = re.compile(r'(fill|stroke)="(#[0-9a-fA-F]{6})"')


def tint(content, color):
    """What the app shows for a white piece tinted with color: every colour multiplied."""
    return _HEX.sub(lambda m: f'{m.group(1)}="{multiply(m.group(2), color)}"', content)


def open_shape(points, light=(0.25, 0.1), k=(0.76, 0.97), fill=WHITE, shade=SHADE, sw=SW, skip=2):
    """A shaded outline whose top cap (the top centre point and `skip`-1 points either side of
    it) is left unstroked: laid over the end of the piece above it, the two read as one."""
    n = len(points)
    side = [points[i] for i in range(skip, n - skip + 1)]
    return shape(points, fill=fill, shade=shade, stroke=None, light=light, k=k) + line(side, sw=sw)
