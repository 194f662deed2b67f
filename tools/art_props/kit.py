"""Drawing kit for props, backgrounds, balloons and interface art.

Everything comes out as plain SVG that SDL2_image's nanosvg renders: paths, groups with
transforms, solid fills and strokes, opacity. One outline colour and weight for the props, one
flat shade per shape on the side away from the light (the light comes from the top left)."""
import colorsys
import math
import os

OUT = "#3d2b3f"      # the outline of the whole app: dark plum, shared with the characters
SW = 6               # prop outline width (prop units, see assets/objects/README.md)
SW_FINE = 4          # small details on props
WHITE = "#ffffff"

# Line weights given to the drawing calls are multiplied by LINE_SCALE when they are written, so a
# set of pictures drawn at one size can be given the outline weight of the pictures it meets on
# the stage (the props take the characters' weight; see props.py).
LINE_SCALE = 1.0

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))


def fmt(v):
    s = f"{v:.1f}"
    if s == "-0.0":
        s = "0.0"
    return s[:-2] if s.endswith(".0") else s


# ------------------------------------------------------------------ colour

def hex2rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb2hex(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def darker(h, amount=0.18):
    """The shade of a colour: darker and nudged towards violet, so the shadows of the whole set
    stay warm and soft instead of turning grey or loud."""
    r, g, b = hex2rgb(h)
    hh, ll, ss = colorsys.rgb_to_hls(r, g, b)
    target = 0.75  # violet
    d = ((target - hh + 0.5) % 1.0) - 0.5
    hh = (hh + d * 0.06) % 1.0
    ll = max(0.0, ll * (1 - amount * 0.9))
    ss = ss * 0.92 if ss > 0.05 else ss
    return rgb2hex(colorsys.hls_to_rgb(hh, ll, ss))


def lighter(h, amount=0.3):
    r, g, b = hex2rgb(h)
    return rgb2hex((r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount))


def mix(a, b, t):
    ca, cb = hex2rgb(a), hex2rgb(b)
    return rgb2hex(tuple(x + (y - x) * t for x, y in zip(ca, cb)))


# ------------------------------------------------------------------ geometry

class Geo:
    """A closed or open outline: its path data and its bounding box."""

    def __init__(self, d, box):
        self.d = d
        self.box = box


def _bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def smooth_d(points, closed=True, tension=1.0):
    """Path data through the points (Catmull-Rom as cubic Beziers). A point (x, y, 1) is a
    corner: the curve stops turning there."""
    pts = [(p[0], p[1], p[2] if len(p) > 2 else 0) for p in points]
    n = len(pts)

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


def P(points, closed=True, tension=1.0):
    """A smooth outline through points."""
    return Geo(smooth_d(points, closed, tension), _bbox(points))


def C(points, closed=True):
    """A polygon with straight sides (all corners)."""
    d = "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in points) + ("Z" if closed else "")
    return Geo(d, _bbox(points))


def RR(x, y, w, h, r):
    """A rounded rectangle."""
    r = max(0.0, min(r, w / 2, h / 2))
    d = (f"M{fmt(x + r)} {fmt(y)}H{fmt(x + w - r)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + w)} {fmt(y + r)}"
         f"V{fmt(y + h - r)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + w - r)} {fmt(y + h)}"
         f"H{fmt(x + r)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x)} {fmt(y + h - r)}"
         f"V{fmt(y + r)}A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + r)} {fmt(y)}Z")
    return Geo(d, (x, y, x + w, y + h))


def E(cx, cy, rx, ry=None):
    """An ellipse (a circle when ry is left out)."""
    ry = rx if ry is None else ry
    d = (f"M{fmt(cx - rx)} {fmt(cy)}A{fmt(rx)} {fmt(ry)} 0 1 1 {fmt(cx + rx)} {fmt(cy)}"
         f"A{fmt(rx)} {fmt(ry)} 0 1 1 {fmt(cx - rx)} {fmt(cy)}Z")
    return Geo(d, (cx - rx, cy - ry, cx + rx, cy + ry))


def D(d, box):
    """Raw path data with a known box."""
    return Geo(d, box)


def ring_pts(cx, cy, rx, ry, n=12, start=0.0):
    return [(cx + rx * math.cos(start + 2 * math.pi * i / n), cy + ry * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def star_pts(cx, cy, r_out, r_in, n=5, start=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = start + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mirror(half, axis=0.0):
    """A symmetric outline from its right half, listed from top centre to bottom centre."""
    left = [(2 * axis - p[0], p[1]) + tuple(p[2:]) for p in reversed(half[1:-1])]
    return list(half) + left


# ------------------------------------------------------------------ drawing

def _attrs(fill="none", stroke=None, sw=SW, opacity=None, cap="round", extra="", raw=False):
    a = [f'fill="{fill}"']
    if stroke:
        sw = sw if raw else sw * LINE_SCALE
        a.append(f'stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round" stroke-linecap="{cap}"')
    if opacity is not None:
        a.append(f'opacity="{opacity}"')
    if extra:
        a.append(extra)
    return " ".join(a)


def fill(g, color, opacity=None, extra=""):
    """A flat filled shape, no outline."""
    return f'<path d="{g.d}" {_attrs(fill=color, opacity=opacity, extra=extra)}/>'


def stroke(g, color=OUT, sw=SW, opacity=None, cap="round", raw=False):
    return f'<path d="{g.d}" {_attrs(stroke=color, sw=sw, opacity=opacity, cap=cap, raw=raw)}/>'


def S(g, color, shade="auto", out=OUT, sw=SW, light=(0.3, 0.25), k=None, opacity=None):
    """A filled shape with its outline and one flat shade on the bottom-right: the lit part is
    the same outline shrunk towards a point near its top-left, so the rim left over is the
    shade."""
    if shade == "auto":
        shade = darker(color)
    parts = []
    if shade:
        x0, y0, x1, y1 = g.box
        px = x0 + (x1 - x0) * light[0]
        py = y0 + (y1 - y0) * light[1]
        if k is None:
            # an even rim on long shapes as on round ones
            w, h = max(x1 - x0, 1e-3), max(y1 - y0, 1e-3)
            rim = 0.14 * min(w, h)
            k = (1 - rim / w, 1 - rim / h)
        sx, sy = k
        parts.append(fill(g, shade))
        parts.append(fill(g, color, extra=f'transform="matrix({sx} 0 0 {sy} {fmt(px * (1 - sx))} {fmt(py * (1 - sy))})"'))
        if out:
            parts.append(stroke(g, out, sw))
    else:
        parts.append(f'<path d="{g.d}" {_attrs(fill=color, stroke=out, sw=sw)}/>')
    s = "".join(parts)
    if opacity is not None:
        s = f'<g opacity="{opacity}">{s}</g>'
    return s


def L(points, color=OUT, sw=SW_FINE, closed=False, tension=1.0, opacity=None, cap="round", raw=False):
    """A smooth line through points."""
    return stroke(Geo(smooth_d(points, closed, tension), _bbox(points)), color, sw, opacity, cap, raw)


def tube(points_or_geo, color, width, closed=False, out=OUT, sw=SW):
    """A thick rounded band (a tail, a stem, a tyre) with the outline around it: the band keeps
    its width while its outline takes the current line weight."""
    g = points_or_geo if isinstance(points_or_geo, Geo) else Geo(smooth_d(points_or_geo, closed), _bbox(points_or_geo))
    return stroke(g, out, width + sw * LINE_SCALE * 2, raw=True) + stroke(g, color, width, raw=True)


def seg(x0, y0, x1, y1, color=OUT, sw=SW_FINE, opacity=None, cap="round", raw=False):
    o = f' opacity="{opacity}"' if opacity is not None else ""
    sw = sw if raw else sw * LINE_SCALE
    return (f'<line x1="{fmt(x0)}" y1="{fmt(y0)}" x2="{fmt(x1)}" y2="{fmt(y1)}" stroke="{color}" '
            f'stroke-width="{fmt(sw)}" stroke-linecap="{cap}"{o}/>')


def dot(cx, cy, r, color=OUT, opacity=None):
    o = f' opacity="{opacity}"' if opacity is not None else ""
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{color}"{o}/>'


def shine(cx, cy, rx, ry, rot=-35, opacity=0.75):
    """A small white highlight on the lit side."""
    return (f'<ellipse cx="0" cy="0" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="#ffffff" opacity="{opacity}" '
            f'transform="translate({fmt(cx)} {fmt(cy)}) rotate({rot})"/>')


def G(content, transform=None, opacity=None):
    t = f' transform="{transform}"' if transform else ""
    o = f' opacity="{opacity}"' if opacity is not None else ""
    return f"<g{t}{o}>{content}</g>"


def eye(cx, cy, r, look=(0.25, 0.1)):
    """A friendly dot eye with a glint."""
    return dot(cx, cy, r) + dot(cx - r * 0.35 + look[0], cy - r * 0.38 + look[1], r * 0.38, "#ffffff")


def doc(viewbox, content, size=None):
    x, y, w, h = viewbox
    W, H = size if size else (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(W)}" height="{fmt(H)}" '
            f'viewBox="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}">{content}</svg>\n')


def prop_doc(w, h, content):
    """A prop canvas w x h units whose origin (0, 0) is the bottom centre: x runs from -w/2 to
    w/2 and y from -h (top) to 0 (the ground)."""
    return doc((-w / 2, -h, w, h), content)


def write(rel, text):
    p = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        f.write(text)
    return p
