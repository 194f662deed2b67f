"""Interface icons (assets/icons/<name>.svg): 128 x 128 on a transparent background, bold enough
to read at 48 px.

Action icons are white with the plum outline and one light grey shade, so a button can tint them
with its icon colour (the tint multiplies: white takes the colour, the outline stays dark).
Icons that stand for a thing with its own colour (coin, filled heart, trophy, star, badge) carry
their colours and are meant to be shown untinted (white tint)."""
import math

from kit import *

ISW = 7            # icon outline
IW = "#ffffff"     # glyph body
IS = "#d9d9e2"     # its one shade
ICONS = {}
COLOURED = set()


def icon(name, coloured=False):
    def wrap(fn):
        ICONS[name] = fn
        if coloured:
            COLOURED.add(name)
        return fn
    return wrap


def I(g, color=IW, shade=None, sw=ISW, k=None, light=(0.3, 0.25)):
    if shade is None:
        shade = IS if color == IW else "auto"
    return S(g, color, shade=shade, sw=sw, k=k, light=light)


def rtri(cx, cy, r, ang=0.0):
    """A triangle pointing at angle ang (0 = right) with rounded corners."""
    pts = []
    for i in range(3):
        a = ang + i * 2 * math.pi / 3
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    rounded = []
    for i in range(3):
        p, q, n = pts[i - 1], pts[i], pts[(i + 1) % 3]
        t = 0.16
        rounded += [(q[0] + (p[0] - q[0]) * t, q[1] + (p[1] - q[1]) * t, 1),
                    (q[0] + (n[0] - q[0]) * t, q[1] + (n[1] - q[1]) * t, 1)]
    d = f"M{fmt(rounded[0][0])} {fmt(rounded[0][1])}"
    for i in range(3):
        a, b = rounded[2 * i], rounded[2 * i + 1]
        q = pts[i]
        if i:
            d += f"L{fmt(a[0])} {fmt(a[1])}"
        d += f"Q{fmt(q[0])} {fmt(q[1])} {fmt(b[0])} {fmt(b[1])}"
    d += "Z"
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return D(d, (min(xs), min(ys), max(xs), max(ys)))


def arrow(ang, cx=64, cy=64, length=84, shaft=26, head=56):
    """A fat arrow pointing at ang degrees (0 = right)."""
    h = length / 2
    pts = [(-h, -shaft / 2), (h - head * 0.75, -shaft / 2), (h - head * 0.75, -head / 2 - 4, 1), (h, 0, 1),
           (h - head * 0.75, head / 2 + 4, 1), (h - head * 0.75, shaft / 2), (-h, shaft / 2)]
    a = math.radians(ang)
    c, s = math.cos(a), math.sin(a)
    pts = [(cx + x * c - y * s, cy + x * s + y * c) + tuple(p[2:]) for p in pts for (x, y) in [p[:2]]]
    return C([p[:2] for p in pts])


def heart_pts(cx, cy, s):
    half = [(0, -28), (14, -44), (36, -44), (48, -26), (44, -2), (22, 22), (0, 40, 1)]
    pts = mirror(half)
    pts[0] = (0, -28, 1)
    return [(cx + p[0] * s, cy + p[1] * s) + tuple(p[2:]) for p in pts]


def gear_pts(cx, cy, r_out, r_in, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) + math.pi / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------- film controls

@icon("play")
def play():
    return I(rtri(70, 64, 50, 0))


@icon("stop")
def stop():
    return I(RR(24, 24, 80, 80, 18))


@icon("pause")
def pause():
    return I(RR(26, 20, 28, 88, 12)) + I(RR(74, 20, 28, 88, 12))


@icon("next")
def next_():
    return I(rtri(54, 64, 42, 0)) + I(RR(88, 24, 20, 80, 9))


@icon("previous")
def previous():
    return I(rtri(74, 64, 42, math.pi)) + I(RR(20, 24, 20, 80, 9))


def film_frame(x, y, w, h):
    o = I(RR(x, y, w, h, 12))
    for i in range(4):
        yy = y + 10 + i * (h - 28) / 3
        o += fill(RR(x + 7, yy, 9, 9, 3), OUT) + fill(RR(x + w - 16, yy, 9, 9, 3), OUT)
    o += stroke(RR(x + 24, y + 12, w - 48, h - 24, 6), OUT, 5)
    return o


def plus_badge(cx, cy, r=24):
    return (I(E(cx, cy, r)) + seg(cx - r * 0.5, cy, cx + r * 0.5, cy, OUT, 8) + seg(cx, cy - r * 0.5, cx, cy + r * 0.5, OUT, 8))


@icon("add_moment")
def add_moment():
    return film_frame(12, 14, 84, 92) + plus_badge(94, 94, 26)


@icon("add")
def add():
    return I(C([(50, 14), (78, 14), (78, 50), (114, 50), (114, 78), (78, 78), (78, 114), (50, 114), (50, 78), (14, 78), (14, 50), (50, 50)]))


@icon("delete")
def delete():
    o = I(P([(28, 40, 1), (100, 40, 1), (92, 110), (84, 116), (44, 116), (36, 110)]), k=(0.9, 0.94))
    for x in (48, 64, 80):
        o += seg(x, 56, x - (x - 64) * 0.1, 100, OUT, 6)
    o += I(RR(18, 24, 92, 16, 8)) + I(RR(48, 12, 32, 14, 6))
    return o


@icon("speed", coloured=True)
def speed():
    o = I(D("M14 92A50 50 0 0 1 114 92L100 92A36 36 0 0 0 28 92Z", (14, 42, 114, 92)))
    o += fill(D("M14 92A50 50 0 0 1 30 55L40 64A36 36 0 0 0 28 92Z", (14, 55, 40, 92)), "#bdebc4")
    o += fill(D("M98 55A50 50 0 0 1 114 92L100 92A36 36 0 0 0 88 64Z", (88, 55, 114, 92)), "#ffc0b8")
    o += stroke(D("M14 92A50 50 0 0 1 114 92L100 92A36 36 0 0 0 28 92Z", (14, 42, 114, 92)), OUT, ISW)
    o += I(P([(60, 94), (88, 50, 1), (68, 98)]), k=(0.8, 0.9))
    o += I(E(64, 94, 12))
    return o


# ---------------------------------------------------------------- navigation

@icon("home")
def home():
    o = I(RR(84, 18, 16, 30, 5))
    o += I(RR(28, 56, 72, 58, 10), k=(0.9, 0.9))
    o += I(P([(12, 64, 1), (64, 18, 1), (116, 64, 1), (108, 72), (64, 36, 1), (20, 72)]))
    o += fill(RR(54, 80, 20, 34, 8), OUT)
    return o


@icon("menu")
def menu():
    return I(RR(16, 22, 96, 20, 10)) + I(RR(16, 54, 96, 20, 10)) + I(RR(16, 86, 96, 20, 10))


@icon("back")
def back():
    return I(arrow(180))


@icon("palette_arrow_left")
def arrow_left():
    return I(C([(84, 14), (100, 30), (64, 64), (100, 98), (84, 114), (34, 64)]))


@icon("palette_arrow_right")
def arrow_right():
    return I(C([(44, 14), (94, 64), (44, 114), (28, 98), (64, 64), (28, 30)]))


@icon("close")
def close():
    pts = [(16, 34), (34, 16), (64, 46), (94, 16), (112, 34), (82, 64), (112, 94), (94, 112), (64, 82), (34, 112), (16, 94), (46, 64)]
    return I(C(pts))


@icon("ok")
def ok():
    return I(C([(10, 66), (30, 46), (52, 68), (98, 20), (118, 40), (52, 108)]))


@icon("cancel")
def cancel():
    o = I(E(64, 64, 50))
    o += seg(44, 44, 84, 84, OUT, 14) + seg(84, 44, 44, 84, OUT, 14)
    return o


@icon("edit")
def edit():
    o = I(P([(82, 18, 1), (110, 46, 1), (48, 108, 1), (20, 108, 1), (20, 80, 1)]), k=(0.9, 0.9))
    o += seg(70, 30, 98, 58, OUT, 6) + fill(C([(20, 108), (20, 92), (36, 108)]), OUT)
    return o


@icon("settings")
def settings():
    return I(P(gear_pts(64, 64, 54, 42, 8), True, 0.25)) + I(E(64, 64, 18), color=IW) + fill(E(64, 64, 8), OUT)


@icon("user")
def user():
    return I(P([(18, 116, 1), (24, 92), (44, 78), (84, 78), (104, 92), (110, 116, 1)])) + I(E(64, 44, 28))


@icon("register")
def register():
    return user() + plus_badge(100, 30, 22)


@icon("login")
def login():
    o = I(RR(58, 14, 54, 100, 12))
    o += dot(72, 66, 5, OUT)
    o += I(arrow(0, 40, 64, 70, 22, 46))
    return o


@icon("logout")
def logout():
    o = I(RR(16, 14, 54, 100, 12))
    o += dot(56, 66, 5, OUT)
    o += I(arrow(0, 84, 64, 70, 22, 46))
    return o


def lock_body():
    o = I(RR(22, 56, 84, 62, 16), k=(0.9, 0.9))
    o += fill(E(64, 80, 9), OUT) + fill(RR(60, 82, 8, 18, 4), OUT)
    return o


@icon("lock")
def lock():
    return tube([(38, 58), (38, 36), (50, 16), (78, 16), (90, 36), (90, 58)], IW, 12, sw=ISW) + lock_body()


@icon("padlock_open")
def padlock_open():
    return tube([(38, 58), (38, 32), (48, 12), (72, 10), (84, 24), (86, 32)], IW, 12, sw=ISW) + lock_body()


# ---------------------------------------------------------------- media and sharing

@icon("camera")
def camera():
    o = I(RR(42, 18, 44, 24, 8))
    o += I(RR(10, 32, 108, 80, 18), k=(0.92, 0.92))
    o += I(E(64, 72, 28)) + fill(E(64, 72, 16), OUT) + dot(58, 66, 5, "#ffffff")
    o += fill(RR(92, 42, 14, 10, 4), OUT)
    return o


@icon("share")
def share():
    o = seg(36, 64, 92, 30, OUT, 12) + seg(36, 64, 92, 98, OUT, 12)
    o += I(E(36, 64, 20)) + I(E(92, 30, 20)) + I(E(92, 98, 20))
    return o


@icon("video")
def video():
    o = I(RR(10, 22, 108, 76, 18), k=(0.92, 0.9))
    o += fill(rtri(68, 60, 24, 0), OUT)
    o += I(RR(40, 100, 48, 14, 7))
    return o


@icon("film")
def film():
    o = I(E(64, 64, 50))
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        o += fill(E(64 + 28 * math.cos(a), 64 + 28 * math.sin(a), 11), OUT)
    o += fill(E(64, 64, 6), OUT)
    return o


@icon("stories")
def stories():
    o = I(P([(10, 30, 1), (40, 22), (64, 32, 1), (64, 110, 1), (40, 100), (10, 106, 1)]), k=(0.9, 0.94))
    o += I(P([(118, 30, 1), (88, 22), (64, 32, 1), (64, 110, 1), (88, 100), (118, 106, 1)]), k=(0.9, 0.94))
    for y in (48, 64, 80):
        o += seg(22, y, 52, y + 4, "#a9a9bc", 5) + seg(76, y + 4, 106, y, "#a9a9bc", 5)
    return o


@icon("challenges")
def challenges():
    o = tube([(26, 118), (26, 14)], IW, 10, sw=ISW)
    o += I(P([(30, 18, 1), (70, 12), (110, 22, 1), (96, 42), (110, 62, 1), (70, 56), (30, 64, 1)]), k=(0.92, 0.9))
    o += fill(P(star_pts(68, 38, 13, 6, 5), True, 0.3), OUT)
    return o


@icon("sound_on")
def sound_on():
    o = I(C([(14, 48), (38, 48), (66, 22), (66, 106), (38, 80), (14, 80)]))
    o += L([(82, 44), (92, 64), (82, 84)], OUT, 9) + L([(96, 28), (114, 64), (96, 100)], OUT, 9)
    return o


@icon("sound_off")
def sound_off():
    o = I(C([(14, 48), (38, 48), (66, 22), (66, 106), (38, 80), (14, 80)]))
    o += seg(82, 46, 114, 82, OUT, 10) + seg(114, 46, 82, 82, OUT, 10)
    return o


@icon("ad", coloured=True)
def ad():
    o = I(RR(8, 24, 92, 70, 16), k=(0.92, 0.9))
    o += fill(rtri(56, 59, 20, 0), OUT)
    o += seg(34, 94, 28, 112, OUT, 7) + seg(74, 94, 80, 112, OUT, 7)
    o += coin_at(96, 90, 26)
    return o


# ---------------------------------------------------------------- palettes and menus

@icon("characters")
def characters():
    o = I(P([(6, 116, 1), (12, 96), (30, 84), (56, 84), (72, 96), (78, 116, 1)]), k=(0.9, 0.88)) + I(E(42, 56, 24))
    o += I(P([(56, 116, 1), (62, 94), (80, 82), (104, 82), (118, 94), (122, 116, 1)]), k=(0.9, 0.88)) + I(E(92, 52, 22))
    o += dot(35, 56, 4) + dot(50, 56, 4) + dot(86, 52, 4) + dot(100, 52, 4)
    return o


@icon("objects")
def objects():
    o = I(RR(12, 54, 60, 60, 12), k=(0.88, 0.88))
    o += fill(P(star_pts(42, 85, 17, 8, 5), True, 0.3), "#a9a9bc")
    o += I(E(88, 86, 28))
    o += L([(61, 80), (88, 72), (115, 80)], OUT, 5) + L([(62, 96), (88, 102), (114, 96)], OUT, 5)
    o += I(P(star_pts(92, 30, 22, 10, 5), True, 0.35), k=(0.85, 0.85))
    return o


@icon("backgrounds")
def backgrounds():
    o = I(RR(10, 18, 108, 92, 14), k=(0.94, 0.93))
    o += fill(P([(20, 100, 1), (48, 58), (66, 78), (82, 60), (108, 100, 1)]), "#a9a9bc")
    o += stroke(P([(20, 100, 1), (48, 58), (66, 78), (82, 60), (108, 100, 1)]), OUT, 5)
    o += I(E(88, 42, 11))
    return o


@icon("actions")
def actions():
    o = I(E(70, 22, 14))
    body = [(60, 40), (84, 42), (80, 70), (98, 92), (100, 118), (84, 118), (78, 96), (58, 82), (46, 104), (28, 114), (22, 100),
            (38, 90), (50, 62), (34, 66), (16, 56), (22, 44), (42, 50)]
    o += I(P(body, True, 0.5), k=(0.9, 0.9))
    o += tube([(84, 46), (100, 34), (112, 18)], IW, 10, sw=ISW)
    return o


@icon("expressions")
def expressions():
    o = I(E(64, 64, 52))
    o += fill(E(46, 52, 7, 10), OUT) + fill(E(82, 52, 7, 10), OUT)
    o += I(D("M36 72Q64 108 92 72Z", (36, 72, 92, 96)), color="#ffffff")
    return o


@icon("customizer")
def customizer():
    return I(C([(40, 14), (56, 22), (72, 22), (88, 14), (120, 34), (108, 60), (96, 54), (96, 114), (32, 114), (32, 54), (20, 60), (8, 34)]),
             k=(0.9, 0.92)) + L([(52, 20), (64, 32), (76, 20)], OUT, 5)


@icon("balloon")
def balloon():
    body = [(64, 14), (104, 22), (120, 52), (104, 82), (64, 90), (52, 90), (24, 116, 1), (32, 86), (12, 70), (8, 52), (24, 22)]
    o = I(P(body, True, 0.9))
    for x in (42, 64, 86):
        o += dot(x, 52, 7, OUT)
    return o


@icon("cart")
def cart():
    o = tube([(6, 22), (24, 22), (40, 88), (104, 88)], IW, 8, sw=ISW)
    o += I(C([(28, 34), (118, 34), (106, 76), (38, 76)]), k=(0.9, 0.88))
    o += seg(56, 40, 60, 70, OUT, 5) + seg(80, 40, 80, 70, OUT, 5) + seg(102, 40, 96, 70, OUT, 5)
    o += I(E(48, 106, 11)) + I(E(96, 106, 11))
    return o


@icon("color", coloured=True)
def color():
    o = I(P([(64, 12), (106, 24), (122, 60), (104, 100), (64, 116), (40, 110), (46, 90), (30, 80), (10, 84), (8, 52), (26, 22)]), k=(0.92, 0.92))
    o += fill(E(32, 58, 10), OUT)
    for (x, y, c) in [(56, 32, "#ff6b6b"), (88, 36, "#ffd23f"), (102, 66, "#6fb6e8"), (78, 94, "#7fd08a")]:
        o += S(E(x, y, 11), c, sw=4)
    return o


# tabs of the customizer

@icon("tab_hair")
def tab_hair():
    o = I(P([(64, 10), (100, 18), (118, 46), (120, 82), (112, 114), (94, 106), (94, 80), (34, 80), (34, 106), (16, 114), (8, 82),
             (10, 46), (28, 18)]), k=(0.92, 0.92))
    o += S(P([(34, 58), (50, 50), (64, 40), (80, 50), (96, 56), (96, 88), (82, 112), (64, 118), (46, 112), (32, 88)]), "#c9c9d6", sw=ISW)
    o += dot(52, 82, 5, OUT) + dot(76, 82, 5, OUT) + L([(58, 98), (64, 102), (70, 98)], OUT, 4)
    o += L([(40, 24), (60, 18), (82, 24)], "#a9a9bc", 5)
    return o


@icon("tab_dress")
def tab_dress():
    return (I(P([(46, 12, 1), (54, 30), (74, 30), (82, 12, 1), (92, 22), (84, 54), (112, 114, 1), (16, 114, 1), (44, 54), (36, 22)], True, 0.6),
              k=(0.9, 0.94)) + L([(44, 56), (64, 62), (84, 56)], OUT, 5))


@icon("tab_shoes")
def tab_shoes():
    o = I(P([(14, 40, 1), (46, 38), (56, 62), (96, 70), (116, 82), (118, 98, 1), (12, 98, 1)], True, 0.6), k=(0.94, 0.9))
    o += I(RR(10, 94, 112, 18, 9)) + seg(44, 50, 58, 56, OUT, 5) + seg(42, 62, 58, 66, OUT, 5)
    o += seg(16, 52, 34, 52, "#a9a9bc", 6)
    return o


@icon("tab_eyes")
def tab_eyes():
    o = I(D("M8 64Q64 0 120 64Q64 128 8 64Z", (8, 32, 120, 96)), k=(0.92, 0.9))
    o += S(E(64, 64, 22), "#8fb8e8", sw=5) + fill(E(64, 64, 10), OUT) + dot(58, 58, 5, "#ffffff")
    return o


@icon("tab_pants")
def tab_pants():
    return I(C([(28, 12), (100, 12), (112, 116), (78, 116), (64, 52), (50, 116), (16, 116)]), k=(0.9, 0.94)) + seg(28, 28, 100, 28, OUT, 5)


@icon("tab_hat")
def tab_hat():
    o = I(P([(70, 80, 1), (120, 80), (124, 92), (112, 98), (70, 96, 1)], True, 0.6), k=(0.96, 0.84))
    o += I(P([(12, 92, 1), (12, 66), (24, 40), (48, 26), (72, 28), (88, 44), (94, 70), (94, 92, 1)]), k=(0.92, 0.9))
    o += L([(52, 28), (46, 56), (50, 90)], OUT, 5) + dot(52, 26, 8, OUT)
    return o


@icon("tab_accessories")
def tab_accessories():
    o = I(P([(64, 64), (28, 30), (10, 40), (12, 88), (28, 98)], True, 0.7))
    o += I(P([(64, 64), (100, 30), (118, 40), (116, 88), (100, 98)], True, 0.7))
    o += I(RR(50, 48, 28, 32, 10))
    return o


@icon("tab_glasses")
def tab_glasses():
    o = seg(50, 62, 78, 62, OUT, 9) + seg(10, 52, 18, 48, OUT, 7) + seg(118, 52, 110, 48, OUT, 7)
    o += I(RR(10, 46, 44, 40, 16)) + I(RR(74, 46, 44, 40, 16))
    return o


@icon("tab_skin")
def tab_skin():
    return I(P([(40, 116), (30, 84), (18, 60), (24, 54), (36, 64), (38, 24), (48, 22), (52, 56), (56, 14), (66, 14), (68, 56), (76, 18),
                (86, 20), (84, 58), (94, 32), (104, 36), (96, 84), (84, 116)], True, 0.8), k=(0.9, 0.92))


# ---------------------------------------------------------------- account, lists and messages

@icon("email")
def email():
    o = I(RR(10, 26, 108, 76, 14), k=(0.94, 0.9))
    o += L([(16, 34), (64, 72), (112, 34)], OUT, ISW) + L([(18, 96), (50, 64)], "#a9a9bc", 5) + L([(110, 96), (78, 64)], "#a9a9bc", 5)
    return o


@icon("password")
def password():
    o = tube([(62, 66), (114, 66)], IW, 14, sw=ISW)
    o += I(RR(90, 70, 12, 22, 4)) + I(RR(104, 70, 12, 16, 4))
    o += I(E(40, 66, 30)) + fill(E(32, 66, 10), OUT)
    return o


@icon("info")
def info():
    return I(E(64, 64, 52)) + dot(64, 38, 9, OUT) + fill(RR(56, 54, 16, 46, 8), OUT)


@icon("question")
def question():
    o = I(E(64, 64, 52))
    o += L([(44, 48), (50, 34), (66, 28), (82, 36), (84, 52), (70, 62), (64, 72), (64, 78)], OUT, 13)
    o += dot(64, 96, 8, OUT)
    return o


@icon("warning")
def warning():
    return I(rtri(64, 72, 60, -math.pi / 2)) + fill(RR(57, 48, 14, 36, 7), OUT) + dot(64, 98, 8, OUT)


@icon("refresh")
def refresh():
    cx, cy, r = 64, 66, 38
    end = math.radians(-60)
    ex, ey = cx + r * math.cos(end), cy + r * math.sin(end)
    d = f"M{fmt(cx + r)} {fmt(cy)}A{r} {r} 0 1 1 {fmt(ex)} {fmt(ey)}"
    o = tube(D(d, (0, 0, 1, 1)), IW, 16, sw=ISW)
    tx, ty = -math.sin(end), math.cos(end)      # clockwise travel at the end of the arc
    nx, ny = math.cos(end), math.sin(end)
    o += I(C([(ex + nx * 22, ey + ny * 22), (ex + tx * 26, ey + ty * 26), (ex - nx * 22, ey - ny * 22)]))
    return o


@icon("clock")
def clock():
    o = I(E(64, 64, 52)) + L([(64, 30), (64, 64), (88, 78)], OUT, 10)
    for i in range(12):
        a = i * math.pi / 6
        o += dot(64 + 40 * math.cos(a), 64 + 40 * math.sin(a), 3.5 if i % 3 else 5, OUT)
    return o


@icon("gallery")
def gallery():
    o = I(RR(30, 10, 88, 76, 12), k=(0.94, 0.92))
    o += I(RR(10, 36, 88, 80, 12), k=(0.94, 0.92))
    o += fill(P([(20, 106, 1), (44, 70), (60, 88), (74, 74), (88, 106, 1)]), "#a9a9bc") + stroke(P([(20, 106, 1), (44, 70), (60, 88), (74, 74), (88, 106, 1)]), OUT, 5)
    o += I(E(76, 54, 9))
    return o


@icon("device")
def device():
    o = I(RR(32, 8, 64, 112, 16), k=(0.9, 0.94))
    o += fill(RR(42, 22, 44, 76, 6), "#c9c9d6") + stroke(RR(42, 22, 44, 76, 6), OUT, 4) + dot(64, 108, 5, OUT)
    return o


@icon("cloud")
def cloud():
    pts = [(22, 92), (10, 76), (18, 56), (38, 50), (46, 30), (68, 22), (88, 32), (96, 48), (112, 52), (120, 72), (110, 92)]
    o = I(P(pts, True, 0.9), k=(0.94, 0.88))
    o += I(arrow(-90, 64, 70, 44, 14, 30))
    return o


@icon("upload")
def upload():
    return I(arrow(-90, 64, 52, 76, 26, 58)) + I(RR(18, 96, 92, 18, 9))


@icon("admin")
def admin():
    o = I(P([(64, 10, 1), (110, 26), (104, 72), (64, 118, 1), (24, 72), (18, 26)], True, 0.6), k=(0.9, 0.92))
    o += fill(P(star_pts(64, 60, 26, 11, 5), True, 0.3), OUT)
    return o


@icon("best")
def best():
    """The most liked first: a heart on a podium."""
    o = I(RR(14, 80, 34, 36, 6)) + I(RR(47, 62, 34, 54, 6)) + I(RR(80, 90, 34, 26, 6))
    o += S(P(heart_pts(64, 34, 0.55), True, 1.0), "#ffffff", shade=IS, sw=5)
    return o


# ---------------------------------------------------------------- coloured things

def coin_at(cx, cy, r):
    o = S(E(cx, cy, r), "#ffc43f", shade="#e89a2c", sw=max(4, ISW * r / 52), k=(0.88, 0.88))
    o += stroke(E(cx - r * 0.03, cy - r * 0.03, r * 0.7), "#e89a2c", r * 0.1, raw=True)
    k = r / 52
    m = [(cx - 18 * k, cy + 18 * k), (cx - 18 * k, cy - 18 * k, 1), (cx, cy + 4 * k, 1), (cx + 18 * k, cy - 18 * k, 1), (cx + 18 * k, cy + 18 * k)]
    o += L(m, "#b8681f", 12 * k, tension=0.0, raw=True) + L([(p[0] - 2 * k, p[1] - 2 * k) + tuple(p[2:]) for p in m], "#fff3c0", 9 * k, tension=0.0, raw=True)
    o += shine(cx - r * 0.45, cy - r * 0.5, r * 0.16, r * 0.08, -40, 0.9)
    return o


@icon("coin", coloured=True)
def coin():
    return coin_at(64, 64, 52)


@icon("like")
def like():
    return I(P(heart_pts(64, 66, 1.15), True, 1.0))


@icon("like_filled", coloured=True)
def like_filled():
    return S(P(heart_pts(64, 66, 1.15), True, 1.0), "#ef4b5e", sw=ISW) + shine(40, 42, 10, 6, -40, 0.85)


@icon("mirel_like", coloured=True)
def mirel_like():
    o = S(C([(40, 80), (26, 122), (42, 114), (52, 126), (60, 88)]), "#6fb6e8", sw=5)
    o += S(C([(88, 80), (102, 122), (86, 114), (76, 126), (68, 88)]), "#6fb6e8", sw=5)
    o += S(P(bumpy := [(64 + (50 if i % 2 == 0 else 44) * math.cos(i * math.pi / 12), 56 + (50 if i % 2 == 0 else 44) * math.sin(i * math.pi / 12))
                       for i in range(24)], True, 0.6), "#a77be8", sw=ISW)
    o += S(E(64, 56, 34), "#ffd23f", sw=5)
    o += S(P(heart_pts(64, 58, 0.52), True, 1.0), "#ef4b5e", sw=5)
    return o


@icon("trophy", coloured=True)
def trophy():
    gold = "#ffc43f"
    o = tube([(30, 30), (12, 34), (14, 56), (36, 66)], gold, 8, sw=ISW) + tube([(98, 30), (116, 34), (114, 56), (92, 66)], gold, 8, sw=ISW)
    o += S(RR(34, 104, 60, 16, 6), "#a86e40", sw=ISW)
    o += S(RR(54, 78, 20, 28, 4), gold, sw=ISW)
    o += S(P([(26, 16, 1), (102, 16, 1), (98, 50), (84, 72), (64, 82), (44, 72), (30, 50)]), gold, sw=ISW, k=(0.88, 0.9))
    o += fill(P(star_pts(64, 42, 14, 6, 5), True, 0.3), "#fff3c0")
    o += shine(40, 30, 5, 10, 10, 0.8)
    return o


@icon("star", coloured=True)
def star():
    return S(P(star_pts(64, 68, 56, 26, 5), True, 0.35), "#ffd23f", sw=ISW, k=(0.88, 0.88)) + shine(48, 52, 8, 5, -35, 0.9)


def build():
    for name, fn in ICONS.items():
        write(f"icons/{name}.svg", doc((0, 0, 128, 128), fn()))
    tinted = sorted(set(ICONS) - COLOURED)
    text = ("# Interface icons\n\nDrawn for this app (generator: `tools/art_props/icons.py`). Every icon is 128 x 128 on a\n"
            "transparent background, bold enough to read at 48 px.\n\n"
            "Tintable (white glyph, plum outline, one light grey shade; a button's icon colour tints the\n"
            "white and leaves the outline dark):\n\n" + ", ".join(tinted) + "\n\n"
            "Own colours (show untinted):\n\n" + ", ".join(sorted(COLOURED)) + "\n\n"
            "Notes: `speed` is the speed dial seen as a whole (the dial of the film panel is built from\n"
            "`ui/speed_dial` and `ui/speed_needle`); `palette_arrow_left` / `_right` scroll palettes and the\n"
            "customizer's tab bar; `tab_*` are the customizer tabs (hair, dress, shoes, eyes, pants, hat,\n"
            "accessories, glasses, skin) and `color` opens the colour picker; `mirel_like` marks the official\n"
            "account's favourites; `coin` is the mirelote; `ad` offers coins for watching an ad; `film` is\n"
            "the film panel (moments), `stories` the story lists, `challenges` the challenges; `best` and\n"
            "`clock` order story lists by likes and by date; `email`, `password` mark the account fields;\n"
            "`gallery`, `device`, `cloud`, `upload` are where a film or photo goes; `admin` is the challenge\n"
            "administration.\n\n"
            "`actions/<name>` (one per avatar action: idle, chomp, cry, ... wow_head) and\n"
            "`expressions/<name>` (neutral, happy, sad, angry, surprised, scared, laugh, cry, love, sleepy,\n"
            "wink, thinking) are the pictures of the action palette, in their own colours (generator:\n"
            "`tools/art_props/people_icons.py`).\n")
    write("icons/README.md", text)
    return list(ICONS)


if __name__ == "__main__":
    print(len(build()))
