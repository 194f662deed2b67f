"""The stage backgrounds (assets/Backgrounds/<name>.svg), 1920 x 1080 for a 16:9 stage.

The floor where characters stand is the lower third (y from about 720 down to 1080). Backdrops
are quieter than the cast: outlines in a deeper tone of each shape's own colour instead of the
plum outline, less contrast towards the horizon, big simple masses and a few details near the
edges, so characters placed in the middle read at once."""
import math
import random

from kit import *

W, H = 1920, 1080
FLOOR = 720
BSW = 5

BACKGROUNDS = {}


def background(name):
    def wrap(fn):
        BACKGROUNDS[name] = fn
        return fn
    return wrap


def edge(c, amount=0.32):
    """Outline tone for a backdrop shape: deeper than its colour and pulled towards the plum of
    the cast's outline, never a loud saturated line."""
    return mix(darker(c, amount + 0.08), "#6a5878", 0.4)


def B(g, color, shade="auto", sw=BSW, k=None, light=(0.3, 0.25), out=None):
    """A backdrop shape: its own deeper tone as outline."""
    return S(g, color, shade=shade, out=out or edge(color), sw=sw, k=k, light=light)


def flat(g, color, sw=BSW, out=None):
    return S(g, color, shade=None, out=out or edge(color), sw=sw)


GRAD_ID = [0]


def vgrad(top, bottom, y0=0, y1=H, x0=0, x1=W):
    """A rectangle filled with a vertical gradient (a sky, a sea)."""
    GRAD_ID[0] += 1
    gid = f"g{GRAD_ID[0]}"
    return (f'<defs><linearGradient id="{gid}" x1="0" y1="{y0}" x2="0" y2="{y1}" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
            f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="url(#{gid})"/>')


def rect(x, y, w, h, color):
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="{color}"/>'


def hills(y, amp, color, n=4, phase=0.0, sw=BSW, shade="auto"):
    """A rolling band of hills from y down to the bottom of the picture."""
    pts = [(-40, H + 40, 1)]
    for i in range(n * 2 + 1):
        x = -40 + (W + 80) * i / (n * 2)
        yy = y - amp * (0.6 + 0.4 * math.sin(phase + i * 1.7)) * (1 if i % 2 else 0.35)
        pts.append((x, yy))
    pts.append((W + 40, H + 40, 1))
    return B(P(pts), color, shade=shade, sw=sw, k=(1.0, 0.94), light=(0.2, 0.0))


def cloud(cx, cy, s=1.0, color="#ffffff"):
    pts = [(-150, 20), (-160, -20), (-110, -50), (-80, -90), (-10, -110), (50, -90), (80, -60), (130, -70), (170, -30),
           (160, 15), (0, 26)]
    pts = [(cx + x * s, cy + y * s) for x, y in pts]
    return B(P(pts), color, shade=mix(color, "#b8c8e8", 0.35), k=(0.96, 0.86), light=(0.3, 0.1))


def clump(cx, cy, r, color):
    """A round leafy crown: a ring of rounds about a middle one, outlined as one shape."""
    rounds = [(cx, cy, r * 0.62)]
    for i in range(7):
        a = -math.pi / 2 + i * 2 * math.pi / 7 + 0.3
        rr = r * (0.42 + 0.06 * (WOB[i % len(WOB)] - 1))
        rounds.append((cx + (r - rr) * math.cos(a), cy + (r - rr) * 0.92 * math.sin(a), rr))
    o = "".join(stroke(E(x, y, q), edge(color), BSW * 2) for x, y, q in rounds)
    o += "".join(fill(E(x, y, q), darker(color)) for x, y, q in rounds)
    o += "".join(fill(E(x - q * 0.12, y - q * 0.12, q * 0.84), color) for x, y, q in rounds[1:])
    o += fill(E(cx - r * 0.12, cy - r * 0.12, r * 0.6), color)
    return o


def lolly_tree(x, y, r, green="#6cbf5e", trunk="#a0714e"):
    return (B(RR(x - r * 0.12, y - r * 1.3, r * 0.24, r * 1.3, r * 0.06), trunk) + clump(x, y - r * 1.55, r, green))


WOB = [1.0, 1.3, 0.8, 1.2, 0.9, 1.35, 0.75, 1.1]


def bumpy_pts(cx, cy, rx, ry, n, amp, phase=0.3):
    pts = []
    for i in range(n * 2):
        a = phase + math.pi * i / n
        r = 1.0 + (amp * WOB[(i // 2) % len(WOB)] if i % 2 == 0 else -amp * 0.25)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    return pts


def bush(x, y, w, h, color="#5fb35a"):
    """A leafy clump: overlapping rounds with one outline around them all (outlines first, then
    the shade, then the lit part of each round, so the rounds read as tufts of leaves)."""
    rounds = []
    n = 5
    for i in range(n):
        t = i / (n - 1)
        r = h * (0.42 + 0.16 * math.sin(t * math.pi)) * (1.0 + 0.1 * WOB[i % len(WOB)] - 0.1)
        cx = x - w / 2 + r * 0.8 + (w - r * 1.6) * t
        cy = y - r * 0.85 - h * 0.18 * math.sin(t * math.pi)
        rounds.append((cx, cy, r))
    o = "".join(stroke(E(cx, cy, r), edge(color), BSW * 2) for cx, cy, r in rounds)
    o += fill(RR(x - w / 2 + h * 0.2, y - h * 0.5, w - h * 0.4, h * 0.5, 10), darker(color))
    o += "".join(fill(E(cx, cy, r), darker(color)) for cx, cy, r in rounds)
    o += "".join(fill(E(cx - r * 0.1, cy - r * 0.1, r * 0.86), color) for cx, cy, r in rounds)
    o += seg(x - w / 2 + h * 0.2, y, x + w / 2 - h * 0.2, y, edge(color), BSW)
    return o


def grass_tufts(rng, n, y0, y1, color):
    o = []
    for _ in range(n):
        x = rng.uniform(40, W - 40)
        y = rng.uniform(y0, y1)
        s = rng.uniform(0.7, 1.2)
        o.append(L([(x - 14 * s, y), (x - 6 * s, y - 20 * s)], color, 5) + L([(x, y), (x + 2 * s, y - 28 * s)], color, 5)
                 + L([(x + 12 * s, y), (x + 10 * s, y - 18 * s)], color, 5))
    return "".join(o)


def ribbon(center, w0, w1):
    """A leaf or weed: a band along the centre points, w0 wide at the start narrowing to w1."""
    left, right = [], []
    n = len(center)
    for i, (x, y) in enumerate(center):
        a = center[max(i - 1, 0)]
        b = center[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        w = (w0 + (w1 - w0) * i / (n - 1)) / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left + [center[-1]] + list(reversed(right))


def bg_doc(content):
    return doc((0, 0, W, H), content)


# ---------------------------------------------------------------- park

@background("park")
def park():
    rng = random.Random(1)
    o = [vgrad("#8fd3ff", "#e3f6ff", 0, FLOOR)]
    o.append(S(E(1660, 170, 80), "#ffe27a", shade="#ffd04a", out=edge("#ffd04a", 0.2), sw=BSW))
    o.append(cloud(360, 190, 0.9) + cloud(1180, 130, 0.7) + cloud(1600, 330, 0.5))
    o.append(hills(560, 150, "#a8dc8a", 3, 0.5))
    for x, r in [(180, 70), (330, 56), (1420, 64), (1560, 80), (1730, 58)]:
        o.append(lolly_tree(x, 640, r, "#7cc96a"))
    o.append(hills(700, 60, "#8fd27a", 4, 2.0))
    o.append(B(P([(-20, H + 20, 1), (-20, 750), (600, 730), (1300, 740), (1940, 760), (1940, H + 20, 1)]), "#7cc867",
               k=(1.0, 0.96), light=(0.3, 0.0)))
    o.append(flat(P([(760, H + 20, 1), (880, 860), (1000, 760), (1080, 742), (1130, 750), (1100, 800), (1120, 900),
                     (1240, H + 20, 1)]), "#f1d9a8"))
    o.append(bush(90, 800, 240, 140) + bush(1830, 830, 260, 150, "#63b95a"))
    for x, y, c in [(300, 900, "#ff8fb1"), (360, 940, "#ffd23f"), (1500, 960, "#ff8fb1"), (1580, 920, "#ffffff"),
                    (240, 990, "#ffffff"), (1680, 1000, "#ffd23f")]:
        for i in range(5):
            a = i * 2 * math.pi / 5
            o.append(fill(E(x + 10 * math.cos(a), y + 10 * math.sin(a), 8), c))
        o.append(dot(x, y, 6, "#ffb43f"))
    o.append(grass_tufts(rng, 18, 790, 1060, "#5aa94e"))
    return "".join(o)


# ---------------------------------------------------------------- beach

@background("beach")
def beach():
    o = [vgrad("#7fd0ff", "#fff1d6", 0, 600)]
    o.append(S(E(1500, 200, 90), "#ffe27a", shade="#ffcf4a", out=edge("#ffcf4a", 0.2)))
    o.append(cloud(420, 160, 0.8) + cloud(980, 240, 0.55))
    o.append(vgrad("#3fb3e0", "#7fd6e8", 560, 780))
    for i in range(7):
        x = 120 + i * 280
        o.append(L([(x, 620 + (i % 2) * 40), (x + 40, 610 + (i % 2) * 40), (x + 80, 620 + (i % 2) * 40)], "#e6fbff", 6))
    o.append(S(P([(-30, H + 30, 1), (-30, 760), (300, 740), (800, 760), (1300, 738), (1950, 770), (1950, H + 30, 1)]),
               "#ffe2a6", shade="#f6cf86", out=edge("#f6cf86", 0.2), k=(1.0, 0.96), light=(0.3, 0.0)))
    o.append(L([(-20, 752), (300, 734), (800, 754), (1300, 732), (1940, 764)], "#ffffff", 10, opacity=0.8))
    # palm tree at the left
    trunk = P([(150, 930), (170, 760), (200, 600), (250, 470), (280, 470), (236, 610), (210, 770), (200, 930)])
    o.append(B(trunk, "#c99a63"))
    for y in (540, 620, 700, 790, 870):
        o.append(L([(176 + (930 - y) * 0.1, y), (214 + (930 - y) * 0.11, y - 8)], edge("#c99a63"), 5))
    for ang, ln in [(-160, 230), (-120, 200), (-40, 220), (-5, 240), (-80, 160)]:
        a = math.radians(ang)
        tx, ty = 262 + ln * math.cos(a), 470 + ln * math.sin(a)
        mx, my = 262 + ln * 0.55 * math.cos(a), 470 + ln * 0.55 * math.sin(a) - 40
        nx, ny = -math.sin(a) * 36, math.cos(a) * 36
        o.append(B(P([(262, 470), (mx + nx, my + ny), (tx, ty + 30), (mx - nx * 0.3, my - ny * 0.3)]), "#5dbd5e"))
    o.append(S(E(250, 930, 70, 16), "#e8c58a", shade=None, out=None))
    # parasol and towel at the right edge
    o.append(flat(P([(1560, 900, 1), (1820, 880, 1), (1860, 960, 1), (1590, 985, 1)]), "#ff8fb1"))
    o.append(L([(1612, 930), (1836, 912)], "#ffffff", 10))
    o.append(L([(1720, 880), (1700, 520)], edge("#ffffff", 0.5), 12))
    o.append(B(P([(1480, 600, 1), (1560, 520), (1700, 490), (1840, 500), (1920, 560, 1)] + [(1880, 570), (1800, 560), (1720, 566),
               (1640, 570), (1560, 590)]), "#ff6b6b", k=(0.97, 0.92)))
    o.append(L([(1700, 490), (1640, 570)], "#ffffff", 8) + L([(1700, 490), (1800, 560)], "#ffffff", 8))
    for x, y, c in [(520, 980, "#ff9a8a"), (1240, 900, "#ffd0a0"), (980, 1020, "#ffffff")]:
        o.append(B(P([(x - 20, y), (x, y - 24), (x + 20, y), (x, y + 4)]), c, sw=4))
    o.append(B(P([(400, 860), (426, 834), (452, 860), (426, 870)]), "#ff9a3c", sw=4))
    return "".join(o)


# ---------------------------------------------------------------- forest

@background("forest")
def forest():
    rng = random.Random(3)
    o = [vgrad("#bfe8c8", "#eaf7d8", 0, FLOOR)]
    for i, x in enumerate([60, 300, 560, 1380, 1620, 1860]):
        w = 70 + (i % 3) * 16
        o.append(B(RR(x - w / 2, -20, w, FLOOR + 40, 20), "#b08a6e", k=(0.8, 1.0)))
    o.append(B(P(bumpy_pts(960, -40, 1150, 330, 11, 0.09, 0.0)), "#7fbf78", k=(0.98, 0.95), light=(0.5, 0.2)))
    o.append(B(P(bumpy_pts(200, 100, 420, 300, 6, 0.12, 0.4)), "#5fae62", k=(0.94, 0.92)))
    o.append(B(P(bumpy_pts(1740, 80, 440, 320, 6, 0.12, 0.1)), "#5fae62", k=(0.94, 0.92)))
    for x in (760, 1180):
        o.append(fill(C([(x, 0), (x + 120, 0), (x + 260, FLOOR + 60), (x + 40, FLOOR + 60)]), "#ffffff", opacity=0.18))
    for i, x in enumerate([160, 1760]):
        o.append(B(RR(x - 60, 260, 120, FLOOR - 200, 30), "#9a6a4e", k=(0.85, 1.0)))
    o.append(B(P([(-30, H + 30, 1), (-30, 740), (500, 720), (1000, 735), (1500, 722), (1950, 745), (1950, H + 30, 1)]), "#9ccf6e",
               k=(1.0, 0.97), light=(0.3, 0.0)))
    o.append(flat(P([(700, H + 30, 1), (880, 820), (980, 750), (1060, 752), (1040, 830), (1160, H + 30, 1)]), "#dcc08e"))
    o.append(bush(60, 800, 220, 150, "#4f9e55") + bush(1860, 810, 240, 160, "#4f9e55"))
    for x, y, s in [(330, 900, 1.0), (400, 930, 0.7), (1560, 950, 1.1), (1480, 980, 0.7)]:
        o.append(B(RR(x - 14 * s, y - 50 * s, 28 * s, 50 * s, 10 * s), "#fff3e0", sw=4))
        o.append(B(P([(x - 52 * s, y - 40 * s, 1), (x - 40 * s, y - 80 * s), (x, y - 96 * s), (x + 40 * s, y - 80 * s), (x + 52 * s, y - 40 * s, 1)]),
                   "#ef5b5b", sw=4))
        o.append(dot(x - 18 * s, y - 70 * s, 8 * s, "#ffffff") + dot(x + 16 * s, y - 60 * s, 6 * s, "#ffffff"))
    o.append(grass_tufts(rng, 16, 780, 1060, "#6aa84f"))
    return "".join(o)


# ---------------------------------------------------------------- city

@background("city")
def city():
    rng = random.Random(4)
    o = [vgrad("#a6dcff", "#fde9d9", 0, FLOOR)]
    o.append(cloud(300, 150, 0.7) + cloud(1500, 110, 0.6))
    for x, w, h, c in [(-20, 260, 420, "#c9c4ea"), (250, 200, 520, "#b9d6f0"), (470, 280, 380, "#f3c9d6"),
                       (1180, 240, 470, "#c9e4c8"), (1440, 220, 560, "#c9c4ea"), (1680, 270, 430, "#f6dcb0")]:
        o.append(B(RR(x, FLOOR - h, w, h + 20, 18), c, k=(0.94, 1.0)))
        for r in range(int((h - 60) // 90)):
            for q in range(int((w - 40) // 70)):
                wx, wy = x + 30 + q * 70, FLOOR - h + 40 + r * 90
                o.append(S(RR(wx, wy, 40, 52, 10), "#fff6d0", shade=None, out=edge(c, 0.25), sw=4))
    # a small café in the middle distance
    o.append(B(RR(780, 420, 360, 320, 16), "#ffe2a6", k=(0.96, 1.0)))
    o.append(B(P([(760, 470, 1), (800, 400, 1), (1120, 400, 1), (1160, 470, 1)]), "#ef6b6b"))
    for i in range(5):
        o.append(fill(C([(800 + i * 64, 400), (832 + i * 64, 400), (822 + i * 64, 470), (782 + i * 64, 470)]), "#ffffff", opacity=0.7))
    o.append(S(RR(830, 520, 120, 120, 14), "#bfe6ff", out=edge("#ffe2a6"), sw=4) + S(RR(990, 520, 100, 220, 14), "#8fc8ee", out=edge("#ffe2a6"), sw=4))
    o.append(rect(0, FLOOR, W, 120, "#d9d3e6"))
    o.append(L([(0, FLOOR), (W, FLOOR)], edge("#d9d3e6", 0.3), 6))
    for x in range(0, W, 160):
        o.append(seg(x, FLOOR + 4, x - 30, FLOOR + 116, edge("#d9d3e6", 0.18), 4))
    o.append(rect(0, FLOOR + 120, W, 20, "#bdb6cf"))
    o.append(rect(0, FLOOR + 140, W, H - FLOOR - 140, "#8a87a3"))
    for x in range(40, W, 240):
        o.append(S(RR(x, 980, 130, 18, 9), "#ffffff", shade=None, out=None))
    # lamp post and a little tree at the sides
    o.append(S(RR(1786, 330, 20, 400, 8), "#5d6a95", out=edge("#5d6a95"), sw=BSW))
    o.append(S(P([(1760, 340), (1796, 300), (1832, 340)]), "#fff3a8", out=edge("#5d6a95"), sw=BSW))
    o.append(lolly_tree(110, FLOOR + 40, 80, "#6cbf5e"))
    return "".join(o)


# ---------------------------------------------------------------- space

@background("space")
def space():
    rng = random.Random(5)
    o = [vgrad("#231a4e", "#5a3d8f", 0, H)]
    for _ in range(90):
        x, y = rng.uniform(0, W), rng.uniform(0, 760)
        o.append(dot(x, y, rng.choice([2, 3, 3, 4]), "#ffffff", opacity=rng.choice([0.5, 0.7, 0.9])))
    for x, y in [(300, 140), (1320, 90), (860, 300), (1700, 420)]:
        o.append(fill(P(star_pts(x, y, 20, 8, 4, 0.0), True, 0.3), "#fff3a8"))
    px, py, pr = 1520, 250, 120
    ring_back = D(f"M{px - 230} {py}A230 56 0 0 1 {px + 230} {py}", (0, 0, 1, 1))
    ring_front = D(f"M{px - 230} {py}A230 56 0 0 0 {px + 230} {py}", (0, 0, 1, 1))
    rot = f"rotate(-14 {px} {py})"
    o.append(G(tube(ring_back, "#ffd58a", 26, out=edge("#ffd58a", 0.3), sw=BSW), rot))
    o.append(B(E(px, py, pr), "#ff9a6a", k=(0.9, 0.9)))
    for dy, c in ((-50, "#ffb48a"), (10, "#f0845a"), (62, "#ffb48a")):
        hw = math.sqrt(pr * pr - dy * dy) - 14
        o.append(L([(px - hw, py + dy), (px, py + dy + 10), (px + hw, py + dy)], c, 16))
    o.append(G(tube(ring_front, "#ffd58a", 26, out=edge("#ffd58a", 0.3), sw=BSW), rot))
    o.append(fill(E(1480, 200, 26, 14), "#ffffff", opacity=0.35))
    o.append(S(E(380, 430, 60), "#8ed1ff", out=edge("#8ed1ff"), sw=BSW) + fill(E(360, 410, 24, 14), "#7fd08a"))
    o.append(S(P([(-30, H + 30, 1), (-30, 780), (400, 740), (900, 770), (1400, 730), (1950, 770), (1950, H + 30, 1)]),
               "#b7aee0", shade="#9a90cc", out=edge("#9a90cc", 0.25), k=(1.0, 0.96), light=(0.3, 0.0)))
    for x, y, r in [(260, 860, 60), (700, 960, 40), (1250, 880, 70), (1650, 990, 46), (1000, 1040, 30)]:
        o.append(S(E(x, y, r, r * 0.36), "#8f86c4", shade=None, out=edge("#8f86c4", 0.2), sw=4)
                 + fill(E(x + r * 0.1, y + r * 0.06, r * 0.8, r * 0.2), "#a79fd6"))
    return "".join(o)


# ---------------------------------------------------------------- classroom

@background("classroom")
def classroom():
    o = [rect(0, 0, W, H, "#fbe9c6")]
    o.append(rect(0, 560, W, 180, "#f3d6a8") + L([(0, 560), (W, 560)], edge("#f3d6a8", 0.25), 6))
    # blackboard
    o.append(B(RR(560, 120, 800, 400, 18), "#b98a5e"))
    o.append(S(RR(590, 150, 740, 340, 10), "#3f7a5e", shade=None, out=edge("#3f7a5e", 0.25), sw=4))
    chalk = "#f4f7ef"
    o.append(stroke(E(700, 250, 46), chalk, 6))
    for i in range(8):
        a = i * math.pi / 4
        o.append(seg(700 + 60 * math.cos(a), 250 + 60 * math.sin(a), 700 + 80 * math.cos(a), 250 + 80 * math.sin(a), chalk, 6))
    o.append(L([(840, 300), (870, 210), (900, 300)], chalk, 7) + seg(852, 270, 888, 270, chalk, 7))  # A
    o.append(L([(940, 210), (940, 300), (976, 300), (992, 278), (976, 256), (940, 256)], chalk, 7)
             + L([(940, 210), (970, 210), (984, 232), (970, 256)], chalk, 7))  # B
    o.append(L([(1080, 222), (1054, 208), (1030, 230), (1030, 280), (1054, 302), (1080, 288)], chalk, 7))  # C
    o.append(L([(820, 400), (880, 370), (940, 410), (1000, 380), (1060, 400)], chalk, 6, opacity=0.8))
    o.append(seg(1160, 380, 1230, 380, chalk, 6) + seg(1195, 345, 1195, 415, chalk, 6))
    o.append(S(RR(600, 500, 720, 22, 8), "#a77a52", out=edge("#a77a52"), sw=4))
    o.append(S(RR(640, 490, 40, 14, 4), "#ffffff", shade=None, out=None) + S(RR(700, 490, 30, 14, 4), "#ff9ab8", shade=None, out=None))
    # window with sky
    o.append(B(RR(120, 140, 320, 360, 22), "#ffffff", shade="#e6dccd"))
    o.append(S(RR(146, 166, 268, 308, 12), "#9fdcff", shade=None, out=edge("#ffffff", 0.3), sw=4))
    o.append(cloud(260, 300, 0.4))
    o.append(seg(280, 166, 280, 474, "#ffffff", 14) + seg(146, 320, 414, 320, "#ffffff", 14))
    # clock and a shelf of books
    o.append(B(E(1560, 230, 80), "#ffffff", shade="#e6dccd") + stroke(E(1560, 230, 80), "#ef6b6b", 12))
    o.append(seg(1560, 230, 1560, 180, OUT, 8) + seg(1560, 230, 1596, 246, OUT, 8) + dot(1560, 230, 8, OUT))
    o.append(B(RR(1520, 420, 340, 24, 8), "#c9956a"))
    for i, (c, h) in enumerate([("#6fb6e8", 100), ("#ef6b6b", 86), ("#ffd23f", 110), ("#7fd08a", 92), ("#b39ae8", 104)]):
        o.append(S(RR(1540 + i * 52, 420 - h, 42, h, 6), c, out=edge(c), sw=4))
    # floor of planks
    o.append(rect(0, FLOOR, W, H - FLOOR, "#e2b07a"))
    o.append(L([(0, FLOOR), (W, FLOOR)], edge("#e2b07a", 0.3), 8))
    for i, y in enumerate([800, 890, 990]):
        o.append(seg(0, y, W, y, edge("#e2b07a", 0.15), 4))
        for x in range(180 + (i % 2) * 200, W, 420):
            o.append(seg(x, y - (y - FLOOR if i == 0 else 90 if i == 1 else 100), x, y, edge("#e2b07a", 0.15), 4))
    return "".join(o)


# ---------------------------------------------------------------- bedroom

@background("bedroom")
def bedroom():
    wall = "#d7ccf3"
    o = [rect(0, 0, W, H, wall)]
    for r in range(6):
        for q in range(14):
            x = 70 + q * 140 + (r % 2) * 70
            y = 60 + r * 110
            o.append(fill(P(star_pts(x, y, 14, 6, 5), True, 0.3), "#ece6ff"))
    # window at night
    o.append(B(RR(760, 120, 400, 340, 24), "#ffffff", shade="#e2dcf0"))
    o.append(S(RR(786, 146, 348, 288, 12), "#3f3a86", shade=None, out=edge("#ffffff", 0.3), sw=4))
    o.append(fill(E(1040, 220, 44), "#fff3a8") + fill(E(1062, 206, 38), "#3f3a86"))
    for x, y in [(840, 200), (900, 330), (1000, 380), (1090, 320)]:
        o.append(dot(x, y, 5, "#ffffff"))
    o.append(seg(960, 146, 960, 434, "#ffffff", 14))
    o.append(B(P([(730, 110, 1), (860, 110, 1), (840, 300), (870, 500), (730, 500, 1)]), "#ff9ab8"))
    o.append(B(P([(1190, 110, 1), (1060, 110, 1), (1080, 300), (1050, 500), (1190, 500, 1)]), "#ff9ab8"))
    # shelf with toys
    o.append(B(RR(1460, 380, 360, 24, 8), "#c9956a"))
    o.append(S(E(1530, 340, 40), "#ffd23f", out=edge("#ffd23f"), sw=4) + S(RR(1600, 300, 70, 80, 10), "#6fb6e8", out=edge("#6fb6e8"), sw=4))
    o.append(S(P([(1710, 380, 1), (1750, 290, 1), (1790, 380, 1)], True), "#7fd08a", out=edge("#7fd08a"), sw=4))
    o.append(B(RR(100, 170, 220, 170, 14), "#fff6e0", shade="#eadcc0") + S(RR(120, 190, 180, 130, 8), "#9fdcff", shade=None, out=edge("#9fdcff"), sw=4))
    o.append(fill(P([(120, 320), (190, 240), (240, 290), (270, 260), (300, 320)]), "#7fd08a") + dot(250, 225, 16, "#ffd23f"))
    # floor and bed
    o.append(rect(0, FLOOR - 20, W, H - FLOOR + 20, "#f0c89a"))
    o.append(L([(0, FLOOR - 20), (W, FLOOR - 20)], edge("#f0c89a", 0.3), 8))
    wood = "#c9956a"
    o.append(B(RR(60, 420, 60, 500, 26), wood))
    o.append(B(RR(560, 600, 50, 320, 22), wood))
    o.append(B(RR(90, 700, 490, 90, 20), "#ffffff", shade="#e4e0f0"))
    o.append(B(RR(120, 610, 170, 90, 40), "#ffffff", shade="#e2e2ee"))
    o.append(B(P([(250, 650), (560, 640), (590, 700), (580, 820), (240, 830), (230, 720)]), "#ffb0c8", k=(0.95, 0.92)))
    for x, y in ((320, 720), (410, 700), (500, 730), (380, 790), (480, 800)):
        o.append(dot(x, y, 12, "#ffffff", opacity=0.8))
    o.append(flat(E(1000, 930, 520, 110), "#b7a6e8") + stroke(E(1000, 930, 440, 84), "#d7ccf3", 10))
    return "".join(o)


# ---------------------------------------------------------------- castle hall

@background("castle_hall")
def castle_hall():
    stone = "#b9b2d8"
    o = [rect(0, 0, W, H, stone)]
    rng = random.Random(8)
    for r in range(7):
        y = 40 + r * 96
        off = (r % 2) * 90
        for q in range(12):
            x = -60 + off + q * 180 + rng.uniform(-10, 10)
            o.append(S(RR(x, y, 160, 80, 14), "#c6c0e2", shade=None, out=edge(stone, 0.12), sw=4))
    # arches with windows
    for cx in (480, 1440):
        o.append(S(P([(cx - 150, FLOOR, 1), (cx - 150, 280), (cx - 100, 170), (cx, 130), (cx + 100, 170), (cx + 150, 280), (cx + 150, FLOOR, 1)]),
                   "#8f86c0", shade=None, out=edge("#8f86c0", 0.25), sw=6))
        o.append(S(P([(cx - 90, 560, 1), (cx - 90, 300), (cx, 210), (cx + 90, 300), (cx + 90, 560, 1)]), "#a9e0ff", shade=None,
                   out=edge("#8f86c0", 0.3), sw=6))
        o.append(seg(cx, 214, cx, 558, edge("#8f86c0", 0.3), 8) + seg(cx - 88, 390, cx + 88, 390, edge("#8f86c0", 0.3), 8))
        o.append(fill(C([(cx - 90, 560), (cx + 90, 560), (cx + 200, FLOOR + 200), (cx - 200, FLOOR + 200)]), "#fff8d0", opacity=0.18))
    # banners
    for cx, c in ((140, "#ef5b5b"), (960, "#ffc43f"), (1780, "#ef5b5b")):
        o.append(S(RR(cx - 90, 110, 180, 14, 7), "#a77a52", out=edge("#a77a52"), sw=4))
        o.append(B(P([(cx - 70, 120, 1), (cx + 70, 120, 1), (cx + 70, 420, 1), (cx, 370, 1), (cx - 70, 420, 1)]), c, k=(0.9, 0.97)))
        o.append(fill(P(star_pts(cx, 240, 40, 18, 5), True, 0.3), "#fff3a8"))
    # torches
    for cx in (760, 1160):
        o.append(S(RR(cx - 12, 330, 24, 90, 8), "#7a5a3e", out=edge("#7a5a3e"), sw=4))
        o.append(fill(E(cx, 300, 60), "#ffd58a", opacity=0.3))
        o.append(S(P([(cx, 250), (cx + 26, 300), (cx + 14, 334), (cx - 14, 334), (cx - 26, 300)]), "#ffb43f", shade="#ff8a3c", out=edge("#ff8a3c", 0.2), sw=4))
    # floor with a red carpet
    o.append(rect(0, FLOOR, W, H - FLOOR, "#9e95c8"))
    o.append(L([(0, FLOOR), (W, FLOOR)], edge("#9e95c8", 0.3), 8))
    for i, y in enumerate([790, 880, 990]):
        o.append(seg(0, y, W, y, edge("#9e95c8", 0.14), 4))
    o.append(B(C([(840, FLOOR), (1080, FLOOR), (1300, H + 10), (620, H + 10)]), "#e05a6a", k=(0.96, 1.0)))
    o.append(L([(866, FLOOR + 10), (668, H)], "#ffc43f", 8) + L([(1054, FLOOR + 10), (1252, H)], "#ffc43f", 8))
    return "".join(o)


# ---------------------------------------------------------------- underwater

@background("underwater")
def underwater():
    rng = random.Random(9)
    o = [vgrad("#6ad6f2", "#2a78c0", 0, H)]
    for x in (300, 820, 1400):
        o.append(fill(C([(x, 0), (x + 140, 0), (x + 360, FLOOR + 100), (x + 120, FLOOR + 100)]), "#ffffff", opacity=0.12))
    # a far reef, pale with depth
    o.append(S(P([(-30, 820, 1), (-30, 640), (160, 600), (300, 650), (520, 610), (700, 660), (1200, 650), (1380, 590), (1560, 640),
                  (1760, 600), (1950, 630), (1950, 820, 1)]), "#4f9ccc", shade=None, out=edge("#4f9ccc", 0.2), sw=BSW))
    for x, y, s_ in [(640, 300, 1.0), (700, 340, 0.7), (1180, 220, 0.8)]:
        o.append(fill(P([(x, y), (x + 40 * s_, y - 18 * s_), (x + 70 * s_, y), (x + 40 * s_, y + 18 * s_)]), "#8fd8f0", opacity=0.6)
                 + fill(C([(x + 66 * s_, y), (x + 90 * s_, y - 16 * s_), (x + 90 * s_, y + 16 * s_)]), "#8fd8f0", opacity=0.6))
    o.append(S(P([(-30, H + 30, 1), (-30, 770), (500, 740), (900, 760), (1400, 730), (1950, 760), (1950, H + 30, 1)]),
               "#f6dca2", shade="#e8c686", out=edge("#e8c686", 0.22), k=(1.0, 0.96), light=(0.3, 0.0)))
    for x0, h, c, ph in [(110, 440, "#4fb870", 0.0), (190, 330, "#3fa862", 1.3), (1750, 470, "#4fb870", 0.6), (1830, 350, "#3fa862", 2.0),
                         (560, 230, "#4fb870", 0.9)]:
        pts = [(x0 + 22 * math.sin(ph + i * 1.1), 790 - h * i / 7) for i in range(8)]
        o.append(B(P(ribbon(pts, 46, 10), True, 0.8), c, k=(0.9, 0.98)))
        o.append(L(pts[:-1], edge(c, 0.1), 4, opacity=0.6))
    # coral
    for cx, c in ((400, "#ff8a8a"), (1500, "#ff9ad0")):
        branches = ([(cx, 800), (cx, 690), (cx - 50, 630), (cx - 58, 590)], [(cx, 720), (cx + 56, 660), (cx + 62, 600)],
                    [(cx - 30, 660), (cx - 90, 640), (cx - 110, 600)], [(cx + 40, 680), (cx + 100, 690), (cx + 120, 650)])
        # all outlines first, then all bodies, so the branches join without seams
        o.append("".join(L(br, edge(c), 24 + BSW * 2) for br in branches))
        o.append("".join(L(br, c, 24) for br in branches))
    o.append(B(P([(1200, 800), (1230, 740), (1300, 720), (1360, 760), (1380, 800)]), "#9a8fbf"))
    o.append(B(P([(250, 800), (270, 770), (320, 764), (340, 800)]), "#a79fd6"))
    for x, y in [(860, 960), (1340, 1000), (300, 1000)]:
        o.append(B(P(star_pts(x, y, 32, 14, 5), True, 0.4), "#ffa05a", sw=4))
    o.append(B(P([(1040, 900), (1070, 870), (1100, 900), (1070, 908)]), "#ffd0e0", sw=4))
    for _ in range(24):
        x, y, r = rng.uniform(60, W - 60), rng.uniform(80, 700), rng.choice([8, 10, 14, 18])
        o.append(stroke(E(x, y, r), "#e6fbff", 3, opacity=0.7) + dot(x - r * 0.35, y - r * 0.35, r * 0.25, "#ffffff", opacity=0.8))
    return "".join(o)


# ---------------------------------------------------------------- farm

@background("farm")
def farm():
    rng = random.Random(10)
    o = [vgrad("#9ad8ff", "#fff2d8", 0, FLOOR)]
    o.append(S(E(1720, 150, 70), "#ffe27a", shade="#ffd04a", out=edge("#ffd04a", 0.2)))
    o.append(cloud(800, 150, 0.8) + cloud(1300, 260, 0.5))
    o.append(hills(600, 160, "#b6e08e", 3, 1.0))
    for i in range(6):
        y = 590 + i * 22
        o.append(L([(1100, y), (1500, y - 40), (1940, y - 20)], "#a2d27a", 6, opacity=0.7))
    # barn
    red = "#e0584f"
    o.append(B(C([(140, 760), (140, 420), (360, 280), (580, 420), (580, 760)]), red, k=(0.95, 0.97)))
    trim = [(118, 434), (360, 280, 1), (602, 434)]
    o.append(L(trim, edge(red), 30, tension=0.0) + L(trim, "#ffffff", 20, tension=0.0))
    o.append(S(RR(280, 520, 160, 240, 10), "#a83f3f", shade=None, out=edge(red), sw=5))
    o.append(L([(290, 530), (430, 750)], "#ffffff", 12) + L([(430, 530), (290, 750)], "#ffffff", 12))
    o.append(S(RR(310, 380, 100, 80, 10), "#fff3c0", shade=None, out=edge(red), sw=5))
    o.append(B(RR(600, 400, 140, 360, 70), "#c9c0e0"))
    o.append(B(P([(590, 420), (670, 340), (750, 420)]), "#8f86c0"))
    # fence
    wood = "#f6e2c0"
    o.append(S(RR(760, 640, 1180, 20, 8), wood, out=edge(wood, 0.4), sw=4) + S(RR(760, 690, 1180, 20, 8), wood, out=edge(wood, 0.4), sw=4))
    for x in range(780, W + 40, 120):
        o.append(S(P([(x - 14, 760, 1), (x - 14, 630), (x, 612), (x + 14, 630), (x + 14, 760, 1)]), wood, out=edge(wood, 0.4), sw=4))
    o.append(S(P([(-30, H + 30, 1), (-30, 760), (600, 745), (1300, 755), (1950, 750), (1950, H + 30, 1)]), "#9ed36e",
               out=edge("#9ed36e", 0.3), k=(1.0, 0.97), light=(0.3, 0.0)))
    o.append(flat(P([(300, H + 30, 1), (360, 900), (360, 780), (440, 760), (460, 800), (560, 900), (700, H + 30, 1)]), "#e4c48e"))
    o.append(grass_tufts(rng, 14, 800, 1060, "#6fae4f"))
    o.append(B(RR(1560, 800, 240, 150, 40), "#f3cf6a"))
    for y in (840, 880, 920):
        o.append(L([(1580, y), (1780, y)], edge("#f3cf6a", 0.2), 4))
    return "".join(o)


# ---------------------------------------------------------------- snow

@background("snow")
def snow():
    rng = random.Random(11)
    o = [vgrad("#a8d4f5", "#eef6ff", 0, H)]
    for x, h, w in [(-60, 380, 520), (380, 300, 460), (1200, 420, 560), (1600, 320, 480)]:
        pts = [(x, FLOOR + 20, 1), (x + w * 0.5, FLOOR - h, 1), (x + w, FLOOR + 20, 1)]
        o.append(B(P(pts, True, 0.6), "#c9d8f0", k=(0.96, 1.0), light=(0.3, 0.0)))
        cap = [(x + w * 0.5 - w * 0.16, FLOOR - h + h * 0.3), (x + w * 0.5, FLOOR - h, 1), (x + w * 0.5 + w * 0.16, FLOOR - h + h * 0.3),
               (x + w * 0.5 + w * 0.06, FLOOR - h + h * 0.24), (x + w * 0.5 - w * 0.03, FLOOR - h + h * 0.33)]
        o.append(flat(P(cap, True, 0.5), "#ffffff", out=edge("#c9d8f0", 0.25)))
    for x, sc in [(260, 1.0), (1500, 1.2), (1700, 0.8)]:
        o.append(B(RR(x - 12 * sc, FLOOR - 40 * sc, 24 * sc, 60 * sc, 6), "#9a6a48"))
        for i in range(3):
            w = (110 - i * 26) * sc
            y0 = FLOOR - 40 * sc - i * 60 * sc
            o.append(B(P([(x - w, y0, 1), (x, y0 - 100 * sc, 1), (x + w, y0, 1)], True, 0.6), "#5aa47a", k=(0.92, 0.92)))
            o.append(flat(P([(x - w * 0.9, y0 - 4), (x - w * 0.3, y0 - 16 * sc), (x + w * 0.3, y0 - 8 * sc), (x + w * 0.9, y0 - 4)], False), "#ffffff",
                          out=edge("#ffffff", 0.3)))
    o.append(S(P([(-30, H + 30, 1), (-30, 760), (500, 735), (1000, 752), (1500, 730), (1950, 755), (1950, H + 30, 1)]), "#ffffff",
               shade="#dde8f6", out=edge("#dde8f6", 0.25), k=(1.0, 0.96), light=(0.3, 0.0)))
    o.append(flat(P([(700, H + 30, 1), (820, 860), (940, 770), (1000, 760), (980, 820), (1100, H + 30, 1)]), "#e8f0fb", out=edge("#dde8f6", 0.2)))
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(0, 1000)
        o.append(dot(x, y, rng.choice([4, 5, 6, 8]), "#ffffff", opacity=0.9))
    return "".join(o)


# ---------------------------------------------------------------- desert

@background("desert")
def desert():
    o = [vgrad("#ffc98a", "#fff1d0", 0, FLOOR)]
    o.append(S(E(1500, 220, 110), "#fff0a0", shade="#ffd86a", out=edge("#ffd86a", 0.2)))
    o.append(hills(640, 120, "#f6c27a", 3, 0.3))
    for x, y, s_ in [(420, 560, 0.8), (1200, 600, 0.6)]:
        o.append(B(C([(x - 150 * s_, y + 40), (x, y - 170 * s_), (x + 150 * s_, y + 40)]), "#e9b06a", k=(0.9, 0.95)))
    o.append(S(P([(-30, H + 30, 1), (-30, 760), (600, 730), (1200, 756), (1950, 735), (1950, H + 30, 1)]), "#ffdca0",
               shade="#f2c27e", out=edge("#f2c27e", 0.22), k=(1.0, 0.96), light=(0.3, 0.0)))
    for y in (850, 950, 1030):
        o.append(L([(100, y), (400, y - 20), (700, y)], "#f2c27e", 6, opacity=0.8) + L([(1200, y + 10), (1500, y - 14), (1820, y + 6)], "#f2c27e", 6, opacity=0.8))
    for x, sc in [(190, 1.0), (1760, 0.85)]:
        g = "#6cbf7a"
        o.append(B(RR(x - 34 * sc, FLOOR - 300 * sc, 68 * sc, 340 * sc, 34 * sc), g, k=(0.8, 0.98)))
        o.append(B(P([(x - 30 * sc, FLOOR - 120 * sc), (x - 100 * sc, FLOOR - 130 * sc), (x - 104 * sc, FLOOR - 220 * sc), (x - 76 * sc, FLOOR - 224 * sc),
                      (x - 72 * sc, FLOOR - 160 * sc), (x - 30 * sc, FLOOR - 160 * sc)], True, 0.6), g))
        o.append(B(P([(x + 30 * sc, FLOOR - 170 * sc), (x + 96 * sc, FLOOR - 180 * sc), (x + 100 * sc, FLOOR - 270 * sc), (x + 72 * sc, FLOOR - 272 * sc),
                      (x + 68 * sc, FLOOR - 210 * sc), (x + 30 * sc, FLOOR - 210 * sc)], True, 0.6), g))
        o.append(S(E(x, FLOOR - 306 * sc, 16 * sc), "#ff86b4", out=edge("#ff86b4"), sw=BSW))
    for x, y in [(620, 900), (1380, 980)]:
        o.append(B(P([(x - 60, y), (x - 40, y - 36), (x + 10, y - 44), (x + 56, y - 20), (x + 64, y)]), "#c9a27a"))
    return "".join(o)


# ---------------------------------------------------------------- kitchen

@background("kitchen")
def kitchen():
    wall = "#fff0d0"
    o = [rect(0, 0, W, H, wall)]
    for r in range(6):
        for q in range(20):
            if (r + q) % 2 == 0:
                o.append(fill(RR(q * 100 + 4, 330 + r * 66, 92, 58, 8), "#ffe2b0"))
    # cupboards
    for x in (80, 420, 1320, 1620):
        o.append(B(RR(x, 70, 240, 200, 20), "#8fc8ee", k=(0.96, 0.94)))
        o.append(S(E(x + 120, 230, 12), "#ffd23f", out=edge("#ffd23f"), sw=4))
    # window
    o.append(B(RR(760, 80, 400, 300, 24), "#ffffff", shade="#e6dccd"))
    o.append(S(RR(786, 106, 348, 248, 12), "#9fdcff", shade=None, out=edge("#ffffff", 0.3), sw=4))
    o.append(cloud(900, 220, 0.45) + S(E(1060, 170, 36), "#ffe27a", shade=None, out=edge("#ffd04a", 0.2), sw=4))
    o.append(seg(960, 106, 960, 354, "#ffffff", 14))
    o.append(fill(P([(800, 380), (1120, 380), (1100, 420), (820, 420)]), "#ff86b4") + L([(800, 380), (1120, 380)], edge("#ff86b4"), 5))
    # counter with a stove, a pot and a bowl of fruit
    o.append(B(RR(-20, 520, 1960, 40, 14), "#e8a36a"))
    o.append(B(RR(-20, 556, 1960, 200, 10), "#f6c890", k=(0.99, 0.94)))
    for x in range(120, 1900, 300):
        o.append(S(RR(x, 586, 240, 140, 14), "#f6c890", shade=None, out=edge("#f6c890", 0.25), sw=4) + S(RR(x + 100, 600, 40, 12, 6), "#ffd23f", shade=None, out=edge("#ffd23f"), sw=3))
    o.append(B(RR(1380, 440, 170, 84, 20), "#ef6b6b") + B(RR(1360, 430, 210, 22, 11), "#d9585a") + L([(1340, 470), (1380, 470)], edge("#ef6b6b"), 14))
    for i in range(3):
        o.append(L([(1420 + i * 40, 410), (1430 + i * 40, 380), (1418 + i * 40, 350)], "#ffffff", 8, opacity=0.8))
    o.append(B(D("M420 470A90 60 0 0 0 600 470Z", (420, 470, 600, 530)), "#a27be8"))
    for x, y, c in [(460, 452, "#ef4b4b"), (510, 440, "#ffd23f"), (560, 452, "#7fd08a")]:
        o.append(S(E(x, y, 28), c, out=edge(c), sw=4))
    # floor of checked tiles
    o.append(rect(0, 756, W, H - 756, "#c9e4f0"))
    o.append(L([(0, 756), (W, 756)], edge("#c9e4f0", 0.3), 8))
    for r in range(3):
        for q in range(12):
            if (r + q) % 2 == 0:
                o.append(fill(C([(q * 170, 770 + r * 110), (q * 170 + 170, 770 + r * 110), (q * 170 + 176, 770 + r * 110 + 104), (q * 170 - 6, 770 + r * 110 + 104)]),
                              "#b3d6e8"))
    return "".join(o)


def build():
    for name, fn in BACKGROUNDS.items():
        GRAD_ID[0] = 0   # gradient ids only need to be unique within one file
        write(f"Backgrounds/{name}.svg", bg_doc(fn()))
    return list(BACKGROUNDS)


if __name__ == "__main__":
    print(" ".join(build()))
