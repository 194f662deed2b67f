"""The props of the film maker (assets/objects/<name>.svg).

Props share the avatars' units (one unit is one pixel at natural size; an avatar stands 880 units
tall, a child of about 1.25 m), so 700 units make a metre. The drawings below are made at
300 drawing units a metre and written out 7/3 larger; trees, houses, castles and rockets are
drawn at story-book size and shrunk further (SHRINK) so they stay within a stage. Outlines are
scaled back so every prop ends with the characters' outline weight: about 8 units.
Each canvas has its origin at the bottom centre: the ground the prop stands on is y = 0."""
import math

import kit
from kit import *

PROPS = {}   # name -> (width, height, content, natural height in metres, note)


UP = 7.0 / 3.0          # drawing units -> avatar units
BASE_LINE = 0.6         # 6 drawing units of outline * 0.6 * 7/3 = 8.4 units, the characters' weight
SHRINK = {"tree": 0.72, "house": 0.75, "castle": 0.7, "rocket": 0.72, "lamp": 0.85, "boat": 0.85,
          "bicycle": 0.8, "chair": 0.85, "table": 0.85, "bench": 0.9, "car": 0.85}


def prop(name, w, h, metres, note=""):
    def wrap(fn):
        PROPS[name] = (w, h, fn, metres, note)
        return fn
    return wrap


# ---------------------------------------------------------------- animals

@prop("cat", 170, 150, 0.5, "sitting")
def cat():
    c, belly = "#f4a259", "#fde3c4"
    o = []
    o.append(tube([(38, -10), (68, -16), (72, -44), (58, -62)], c, 13))
    body = P(mirror([(0, -88), (26, -84), (42, -58), (48, -26), (46, -8), (30, -3, 1), (0, -3), ]), 1.0)
    o.append(S(body, c))
    o.append(S(P([(0, -60), (14, -50), (16, -26), (10, -8), (0, -6), (-10, -8), (-16, -26), (-14, -50)]), belly, shade=None, out=None))
    o.append(S(E(-16, -6, 13, 8), c, sw=SW_FINE))
    o.append(S(E(16, -6, 13, 8), c, sw=SW_FINE))
    for sx in (1, -1):
        ear = P([(sx * 18, -118), (sx * 36, -146, 1), (sx * 40, -110)], True)
        o.append(S(ear, c, sw=SW_FINE))
        o.append(fill(C([(sx * 24, -118), (sx * 34, -137), (sx * 36, -116)]), "#f7a6b6"))
    head = P(mirror([(0, -128), (24, -126), (40, -110), (42, -92), (30, -78), (0, -74)]))
    o.append(S(head, c))
    o.append(L([(-10, -126), (-6, -116)], darker(c, 0.25), 4) + L([(0, -128), (0, -117)], darker(c, 0.25), 4)
             + L([(10, -126), (6, -116)], darker(c, 0.25), 4))
    o.append(eye(-15, -101, 5) + eye(15, -101, 5))
    o.append(fill(P([(-5, -92), (5, -92), (0, -87)]), "#e8708a"))
    o.append(L([(-8, -85), (-4, -82), (0, -86)], OUT, 3) + L([(0, -86), (4, -82), (8, -85)], OUT, 3))
    for sx in (1, -1):
        o.append(seg(sx * 16, -89, sx * 34, -92, OUT, 2.5) + seg(sx * 16, -86, sx * 34, -84, OUT, 2.5))
    return "".join(o)


@prop("dog", 190, 180, 0.6, "sitting")
def dog():
    c, light, ear = "#d49a6a", "#f6dcc0", "#8f5b3e"
    o = []
    o.append(tube([(40, -14), (72, -30), (80, -58)], c, 12))
    body = P(mirror([(0, -100), (30, -96), (50, -66), (58, -30), (54, -8), (36, -3, 1), (0, -3)]))
    o.append(S(body, c))
    o.append(fill(P([(0, -72), (16, -60), (18, -30), (10, -10), (0, -8), (-10, -10), (-18, -30), (-16, -60)]), light))
    o.append(S(E(-20, -7, 16, 9), light, sw=SW_FINE) + S(E(20, -7, 16, 9), light, sw=SW_FINE))
    o.append(S(RR(-36, -98, 72, 12, 6), "#e05a5a", sw=SW_FINE) + S(E(0, -84, 8), "#ffd23f", sw=3))
    head = P(mirror([(0, -168), (30, -164), (48, -140), (48, -114), (32, -98), (0, -94)]))
    o.append(S(head, c))
    for sx in (1, -1):
        e = P([(sx * 36, -160), (sx * 64, -150), (sx * 68, -118), (sx * 56, -104), (sx * 44, -120), (sx * 40, -146)])
        o.append(S(e, ear, sw=SW_FINE))
    o.append(fill(E(0, -114, 26, 18), light) + stroke(E(0, -114, 26, 18), OUT, 3, opacity=0.35))
    o.append(eye(-17, -136, 5.5) + eye(17, -136, 5.5))
    o.append(S(E(0, -123, 9, 6.5), OUT, shade=None, out=None) + dot(-3, -125, 2.2, "#ffffff"))
    o.append(L([(-11, -110), (0, -116), (11, -110)], OUT, 3.5))
    o.append(S(P([(-7, -110), (7, -110), (8, -100), (0, -95), (-8, -100)]), "#ef7d95", sw=3))
    return "".join(o)


@prop("fish", 140, 90, 0.3, "swimming, faces right")
def fish():
    c, fin = "#4fb3e8", "#ffb347"
    o = []
    o.append(S(P([(-36, -45), (-62, -70), (-58, -44, 1), (-62, -18), (-36, -45, 1)]), fin, sw=SW_FINE))
    o.append(S(P([(-6, -64), (10, -84), (30, -72), (26, -62)]), fin, sw=SW_FINE))
    body = P([(58, -46), (40, -66), (6, -72), (-26, -62), (-42, -45), (-26, -26), (6, -18), (40, -26)])
    o.append(S(body, c))
    o.append(L([(20, -66), (14, -46), (20, -24)], darker(c, 0.2), 4))
    o.append(fill(P([(-20, -40), (0, -34), (26, -30), (6, -24), (-16, -30)]), lighter(c, 0.45)))
    o.append(eye(38, -50, 6))
    o.append(L([(48, -38), (54, -37)], OUT, 3))
    o.append(S(P([(-2, -34), (10, -26), (-4, -20)]), fin, sw=3))
    return "".join(o)


@prop("bird", 100, 90, 0.25, "standing, faces right")
def bird():
    c, belly = "#5ec0e6", "#fff2b8"
    o = []
    o.append(seg(-6, -14, -10, -2, "#f08a3c", 4) + seg(8, -14, 10, -2, "#f08a3c", 4))
    o.append(S(P([(-24, -38), (-46, -58), (-40, -32, 1)]), darker(c, 0.1), sw=SW_FINE))
    body = P([(24, -70), (36, -52), (30, -28), (12, -14), (-14, -16), (-30, -34), (-26, -52), (0, -68)])
    o.append(S(body, c))
    o.append(fill(P([(22, -44), (18, -24), (2, -18), (-8, -24), (6, -34)]), belly))
    o.append(S(P([(-18, -48), (4, -50), (10, -38), (-6, -28), (-22, -34)]), darker(c, 0.05), sw=SW_FINE))
    o.append(S(P([(32, -60), (48, -54, 1), (32, -48)]), "#f6a13c", sw=3.5))
    o.append(eye(20, -60, 4.2))
    o.append(L([(4, -72), (8, -82), (14, -74)], OUT, 3.5))
    return "".join(o)


@prop("horse", 780, 620, 2.1, "pony, standing, faces right")
def horse():
    c, mane, hoof, muzzle = "#c98b5a", "#6a3f2c", "#4a3340", "#f0c9a0"
    far = darker(c, 0.12)
    o = []
    up = []   # everything above the legs, set down a little so the pony stands on short legs
    # bushy tail
    up.append(S(P([(-215, -390), (-270, -400), (-320, -360), (-330, -280), (-300, -200), (-320, -150), (-270, -170), (-250, -240),
                  (-240, -320), (-205, -340)]), mane))
    up.append(L([(-280, -360), (-300, -280), (-286, -210)], lighter(mane, 0.25), 8))
    # far legs
    for x in (-176, 112):
        o.append(S(P([(x - 24, -240), (x + 24, -240), (x + 22, -40), (x - 22, -40)], True, 0.3), far, k=(0.8, 0.97)))
        o.append(S(RR(x - 30, -52, 60, 48, 18), hoof, shade=None))
    body = P([(-230, -380), (-120, -425), (40, -428), (160, -410), (225, -350), (220, -270), (150, -225), (-40, -215), (-180, -225),
              (-245, -290)])
    # near legs, under the body
    for x in (-124, 158):
        o.append(S(P([(x - 28, -250), (x + 28, -250), (x + 25, -44), (x - 25, -44)], True, 0.3), c, k=(0.8, 0.97)))
        o.append(S(RR(x - 34, -56, 68, 52, 20), hoof, shade=None))
    up.append(S(body, c, k=(0.95, 0.9)))
    # neck and head
    neck = P([(120, -400), (170, -500), (210, -560), (280, -560), (290, -480), (250, -400), (220, -320)])
    up.append(S(neck, c))
    head = P([(200, -560), (240, -610), (300, -618), (350, -580), (372, -510), (368, -452), (330, -426), (286, -436), (258, -480),
              (214, -510)])
    up.append(S(head, c, k=(0.92, 0.92)))
    up.append(S(P([(300, -500), (350, -515), (376, -480), (366, -440), (326, -424), (290, -444)]), muzzle, k=(0.9, 0.88)))
    up.append(dot(346, -478, 6) + dot(362, -462, 5))
    up.append(L([(312, -444), (332, -438), (350, -446)], OUT, 5))
    up.append(S(P([(238, -596), (246, -660, 1), (280, -606)]), c, sw=SW_FINE))
    up.append(fill(P([(246, -604), (250, -640), (266, -606)]), "#f7b6b6"))
    up.append(eye(296, -550, 13) + L([(280, -574), (298, -580), (314, -572)], OUT, 4))
    # mane along the neck, a forelock between the ears
    tufts = [(216, -600), (190, -560), (200, -540), (168, -510), (180, -488), (148, -460), (162, -440), (132, -410), (160, -400),
             (200, -470), (236, -540), (250, -590)]
    up.append(S(P(tufts, True, 0.8), mane, k=(0.9, 0.92)))
    up.append(S(P([(250, -600), (282, -612), (296, -584), (272, -570)]), mane, sw=SW_FINE))
    up.append(fill(P([(-180, -390), (-60, -410), (60, -404), (-60, -380)]), lighter(c, 0.3), opacity=0.8))
    o.append(G("".join(up), "translate(-20 40)"))
    return "".join(o)


# ---------------------------------------------------------------- nature and sky

WOBBLE = [0.9, 1.25, 0.8, 1.1, 1.3, 0.85, 1.15, 0.95, 1.2, 0.75, 1.05, 1.3]


def bumpy(cx, cy, rx, ry, n, amp, phase=0.0):
    """A leafy, cloudy outline: n bumps of uneven size, so it reads drawn rather than built."""
    pts = []
    for i in range(n * 2):
        a = phase + math.pi * (i + 0.15 * (WOBBLE[i % len(WOBBLE)] - 1)) / n
        r = 1.0 + (amp * WOBBLE[(i // 2) % len(WOBBLE)] if i % 2 == 0 else -amp * 0.3)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    return pts


@prop("tree", 660, 960, 3.2, "story-book size")
def tree():
    green, trunk = "#76c267", "#9a6a48"
    o = []
    o.append(S(P([(-70, -3, 1), (-50, -60), (-46, -200), (-52, -330), (-130, -430), (-100, -450), (-24, -380), (-10, -470), (20, -470),
                  (34, -390), (110, -450), (136, -430), (52, -330), (50, -200), (56, -60), (80, -3, 1)]), trunk, k=(0.86, 0.99)))
    # the crown: rounds of leaves about a middle one, one outline around them all
    cx, cy, r = 0, -640, 290
    rounds = [(cx, cy, r * 0.6)]
    for i in range(9):
        ang = -math.pi / 2 + i * 2 * math.pi / 9 + 0.2
        rr = r * (0.36 + 0.05 * (WOBBLE[i % len(WOBBLE)] - 1))
        rounds.append((cx + (r - rr) * math.cos(ang), cy + (r - rr) * 0.95 * math.sin(ang), rr))
    o.append("".join(stroke(E(x, y, q), OUT, SW * 2) for x, y, q in rounds))
    o.append("".join(fill(E(x, y, q), darker(green)) for x, y, q in rounds))
    o.append("".join(fill(E(x - q * 0.13, y - q * 0.13, q * 0.84), green) for x, y, q in rounds[1:]))
    o.append(fill(E(cx - r * 0.1, cy - r * 0.1, r * 0.6), green))
    lite = lighter(green, 0.35)
    for x, y, r in [(-120, -760, 42), (90, -820, 34), (-40, -600, 30), (150, -640, 40), (-170, -560, 28)]:
        o.append(L([(x - r, y), (x, y - r * 0.7), (x + r, y)], lite, 10))
    for x, y in [(-60, -700), (120, -720), (40, -520), (-190, -680)]:
        o.append(S(E(x, y, 18), "#ef5b5b", sw=SW_FINE) + shine(x - 6, y - 6, 5, 3))
    o.append(L([(-10, -260), (6, -300)], darker(trunk, 0.2), 6) + L([(10, -150), (0, -190)], darker(trunk, 0.2), 6))
    return "".join(o)


@prop("flower", 110, 160, 0.5)
def flower():
    o = []
    o.append(tube([(0, -4), (4, -60), (0, -108)], "#5fb35a", 8))
    for sx, y in ((1, -44), (-1, -70)):
        o.append(S(P([(sx * 3, y), (sx * 30, y - 22), (sx * 46, y - 10), (sx * 20, y + 6)]), "#78c86a", sw=SW_FINE))
    for i in range(6):
        a = i * math.pi / 3 - math.pi / 2
        x, y = 26 * math.cos(a), -118 + 26 * math.sin(a)
        o.append(S(E(x, y, 18), "#ff8fb1", sw=SW_FINE, k=(0.8, 0.8)))
    o.append(S(E(0, -118, 18), "#ffd23f", sw=SW_FINE))
    o.append(eye(-6, -121, 2.6) + eye(6, -121, 2.6) + L([(-5, -112), (0, -110), (5, -112)], OUT, 2.5))
    return "".join(o)


@prop("sun", 340, 340, 1.1, "sky prop")
def sun():
    o = []
    cx, cy = 0, -170
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        r = 160 if i % 2 == 0 else 140
        rays += [(cx + 95 * math.cos(a - 0.2), cy + 95 * math.sin(a - 0.2)), (cx + r * math.cos(a), cy + r * math.sin(a), 1),
                 (cx + 95 * math.cos(a + 0.2), cy + 95 * math.sin(a + 0.2))]
    o.append(S(C([(p[0], p[1]) for p in rays]), "#ffb43f"))
    o.append(S(E(cx, cy, 102), "#ffd84a", k=(0.9, 0.9)))
    o.append(eye(-32, -186, 10) + eye(32, -186, 10))
    o.append(fill(E(-56, -150, 16, 10), "#ff9a6a", opacity=0.7) + fill(E(56, -150, 16, 10), "#ff9a6a", opacity=0.7))
    o.append(L([(-34, -146), (0, -124), (34, -146)], OUT, 7))
    o.append(shine(-50, -232, 22, 12))
    return "".join(o)


@prop("cloud", 440, 250, 1.0, "sky prop")
def cloud():
    pts = [(-190, -40), (-200, -90), (-150, -130), (-110, -180), (-40, -210), (30, -200), (80, -160), (140, -170),
           (195, -120), (200, -60), (170, -30), (0, -26)]
    o = [S(P(pts), "#ffffff", shade="#d8e4f2", k=(0.92, 0.84), light=(0.3, 0.1))]
    o.append(eye(-40, -110, 8) + eye(30, -110, 8))
    o.append(fill(E(-70, -86, 14, 8), "#f7b6c6") + fill(E(62, -86, 14, 8), "#f7b6c6"))
    o.append(L([(-18, -88), (-4, -78), (10, -88)], OUT, 5))
    return "".join(o)


@prop("star", 210, 200, 0.6, "sky prop")
def star():
    pts = star_pts(0, -104, 100, 46, 5)
    o = [S(P(pts, True, 0.35), "#ffd23f", light=(0.3, 0.3), k=(0.88, 0.88))]
    o.append(eye(-18, -106, 6.5) + eye(18, -106, 6.5))
    o.append(L([(-14, -86), (0, -78), (14, -86)], OUT, 5))
    o.append(fill(E(-36, -88, 10, 6), "#ff9a6a", opacity=0.7) + fill(E(36, -88, 10, 6), "#ff9a6a", opacity=0.7))
    return "".join(o)


@prop("apple", 54, 60, 0.1)
def apple():
    o = []
    o.append(L([(0, -42), (4, -56)], OUT, 5))
    o.append(S(P([(4, -50), (18, -58), (24, -50), (10, -46)]), "#6cc25e", sw=3))
    body = P(mirror([(0, -42), (12, -48), (23, -40), (24, -20), (14, -5), (6, -4), (0, -7)]))
    o.append(S(body, "#ee4b4b", sw=4))
    o.append(shine(-11, -34, 5, 3))
    return "".join(o)


# ---------------------------------------------------------------- buildings

@prop("house", 820, 880, 3.0, "story-book size")
def house():
    wall, roof, door, win = "#ffe6a8", "#e8605a", "#8ec5ff", "#bfe6ff"
    o = []
    o.append(S(RR(170, -800, 80, 170, 8), "#c9856a"))
    o.append(S(RR(158, -820, 104, 36, 10), "#b07057"))
    o.append(S(RR(-330, -520, 660, 515, 14), wall, k=(0.92, 0.94)))
    o.append(S(P([(-400, -470, 1), (0, -840, 1), (400, -470, 1)], True), roof, k=(0.92, 0.92)))
    o.append(L([(-380, -470), (380, -470)], OUT, SW))
    o.append(S(E(0, -620, 56), win, sw=SW))
    o.append(seg(0, -676, 0, -564, OUT, 5) + seg(-56, -620, 56, -620, OUT, 5))
    o.append(S(RR(-70, -270, 140, 266, 60), "#6fb6e8"))
    o.append(dot(42, -140, 9, "#ffd23f") + stroke(E(42, -140, 9), OUT, 4))
    for x in (-260, 140):
        o.append(S(RR(x, -420, 120, 120, 12), win, shade="#99cfee"))
        o.append(seg(x + 60, -420, x + 60, -300, OUT, 5) + seg(x, -360, x + 120, -360, OUT, 5))
        o.append(S(RR(x - 12, -300, 144, 22, 8), "#f2a24a", sw=5))
    for x in (-250, -200, 200, 250):
        o.append(S(E(x, -266, 18), "#ff8fb1", sw=4))
    o.append(S(RR(-110, -24, 220, 22, 8), "#c9b8a6", sw=5))
    return "".join(o)


@prop("castle", 1040, 1080, 3.6, "story-book size")
def castle():
    stone, roof, flag = "#c7c0e0", "#7a6fd0", "#ff6b6b"
    dark = darker(stone, 0.2)
    o = []

    def tower(x, w, top, roof_h):
        t = []
        t.append(L([(x, top - roof_h), (x, top - roof_h - 70)], OUT, 6))
        t.append(S(P([(x, top - roof_h - 70, 1), (x + 60, top - roof_h - 52, 1), (x, top - roof_h - 34, 1)], True), flag, sw=5))
        t.append(S(RR(x - w / 2, top, w, -top - 4, 10), stone, k=(0.9, 0.96)))
        t.append(S(P([(x - w / 2 - 22, top + 4, 1), (x, top - roof_h, 1), (x + w / 2 + 22, top + 4, 1)], True), roof))
        t.append(S(RR(x - 22, top + 70, 44, 80, 22), "#3b3559", shade=None, sw=5))
        return "".join(t)

    o.append(tower(-360, 200, -760, 230))
    o.append(tower(360, 200, -760, 230))
    o.append(tower(0, 240, -880, 200))
    wall = C([(-300, -4), (-300, -520), (-250, -520), (-250, -570), (-190, -570), (-190, -520), (-130, -520), (-130, -570),
              (-70, -570), (-70, -520), (70, -520), (70, -570), (130, -570), (130, -520), (190, -520), (190, -570),
              (250, -570), (250, -520), (300, -520), (300, -4)])
    o.append(S(wall, stone, k=(0.94, 0.96)))
    for x, y in [(-220, -430), (160, -380), (-120, -160), (200, -140), (-240, -260), (120, -470)]:
        o.append(S(RR(x, y, 60, 26, 8), dark, shade=None, sw=3, out=None))
    o.append(S(P([(-120, -4, 1), (-120, -230), (-70, -320), (0, -340), (70, -320), (120, -230), (120, -4, 1)]), "#9a6a48"))
    for x in (-60, 0, 60):
        o.append(seg(x, -320 if x else -336, x, -4, OUT, 5))
    o.append(seg(-118, -160, 118, -160, OUT, 5) + seg(-118, -60, 118, -60, OUT, 5))
    return "".join(o)


@prop("lamp", 220, 740, 2.4, "street lamp")
def lamp():
    post = "#4d5b8c"
    o = []
    o.append(S(RR(-56, -60, 112, 56, 18), post))
    o.append(S(P([(-18, -56), (-12, -560), (12, -560), (18, -56)]), post, k=(0.8, 1.0)))
    o.append(S(RR(-30, -600, 60, 48, 12), post))
    o.append(fill(E(0, -660, 110, 90), "#fff3a8", opacity=0.35))
    o.append(S(P([(-46, -600, 1), (-60, -700), (60, -700), (46, -600, 1)]), "#fff0a0", shade="#ffd85c", k=(0.8, 0.9)))
    o.append(seg(0, -600, 0, -700, OUT, 4) + seg(-50, -650, 50, -650, OUT, 0.1))
    o.append(S(P([(-78, -698, 1), (0, -736, 1), (78, -698, 1)], True), post))
    o.append(dot(0, -740, 10, post) + stroke(E(0, -740, 10), OUT, 4))
    return "".join(o)


# ---------------------------------------------------------------- furniture and things

@prop("bench", 560, 280, 0.9)
def bench():
    wood, iron = "#e59a55", "#51557a"
    o = []
    for x in (-220, 200):
        o.append(S(RR(x, -150, 22, 146, 8), iron))
    for y in (-270, -215):
        o.append(S(RR(-260, y, 520, 40, 14), wood, k=(0.97, 0.8)))
    o.append(S(RR(-270, -160, 540, 40, 14), wood, k=(0.97, 0.8)))
    for x in (-200, 180):
        o.append(S(RR(x, -230, 22, 80, 8), iron))
        o.append(S(RR(x - 6, -120, 34, 116, 10), iron))
    return "".join(o)


@prop("table", 440, 240, 0.75)
def table():
    wood = "#d58b52"
    o = []
    o.append(S(RR(-170, -200, 30, 196, 10), darker(wood, 0.12)) + S(RR(140, -200, 30, 196, 10), darker(wood, 0.12)))
    o.append(S(RR(-200, -190, 36, 186, 12), wood) + S(RR(164, -190, 36, 186, 12), wood))
    o.append(S(RR(-215, -230, 430, 46, 16), wood, k=(0.97, 0.8)))
    o.append(S(RR(-180, -190, 360, 26, 8), darker(wood, 0.1), shade=None, sw=5))
    return "".join(o)


@prop("chair", 190, 300, 1.0)
def chair():
    wood, seat = "#d58b52", "#7fc8a9"
    o = []
    o.append(S(RR(-66, -290, 26, 286, 12), wood) + S(RR(44, -160, 24, 156, 12), wood))
    o.append(S(RR(-60, -286, 120, 60, 18), seat))
    o.append(S(RR(36, -286, 26, 140, 12), wood))
    o.append(S(RR(-80, -170, 160, 36, 14), seat, k=(0.96, 0.8)))
    o.append(S(RR(-74, -140, 26, 136, 12), wood) + S(RR(52, -140, 26, 136, 12), wood))
    return "".join(o)


@prop("cake", 140, 140, 0.35, "birthday cake")
def cake():
    o = []
    o.append(S(E(0, -10, 66, 10), "#e6e6f0", sw=4))
    o.append(S(RR(-54, -70, 108, 62, 14), "#f7c6d9"))
    o.append(S(P([(-56, -64), (-56, -82), (-30, -92), (30, -92), (56, -82), (56, -64), (40, -50), (26, -62), (10, -48),
                  (-8, -62), (-24, -48), (-40, -62)]), "#ffffff", shade="#e7e0f0", sw=4))
    for x, c in ((-26, "#6fb6e8"), (0, "#ffd23f"), (26, "#7fd08a")):
        o.append(S(RR(x - 5, -120, 10, 32, 4), c, sw=3))
        o.append(S(P([(x, -140), (x + 6, -128), (x, -122), (x - 6, -128)]), "#ffb43f", shade=None, sw=2.5))
    for x, y in ((-36, -36), (0, -28), (34, -38)):
        o.append(dot(x, y, 5, "#e8508a"))
    return "".join(o)


@prop("guitar", 140, 320, 1.0, "standing on its end")
def guitar():
    wood = "#f0a04b"
    o = []
    o.append(S(RR(-9, -300, 18, 200, 6), "#7a4a32"))
    o.append(S(RR(-16, -318, 32, 44, 8), "#5d3a2a"))
    for y in (-310, -296, -282):
        o.append(dot(-18, y, 4, OUT) + dot(18, y, 4, OUT))
    body = P(mirror([(0, -158), (34, -152), (42, -126), (30, -104), (50, -76), (60, -40), (48, -12), (0, -4)]))
    o.append(S(body, wood))
    o.append(S(E(0, -88, 19), "#5d3a2a", shade=None, sw=4))
    o.append(S(RR(-22, -42, 44, 12, 4), "#5d3a2a", shade=None, sw=3))
    for x in (-5, 0, 5):
        o.append(seg(x, -300, x, -36, "#fff6e0", 1.6))
    return "".join(o)


@prop("rocket", 440, 1000, 3.3, "story-book size")
def rocket():
    body, red, win = "#f2f2f8", "#ef5b5b", "#8ecbff"
    o = []
    for sx in (1, -1):
        o.append(S(P([(sx * 90, -420), (sx * 190, -250), (sx * 200, -60, 1), (sx * 120, -120), (sx * 90, -160, 1)]), red))
    o.append(S(P([(-60, -80, 1), (-80, -20), (0, -4), (80, -20), (60, -80, 1)]), "#ffb43f", shade="#ff8a3c"))
    o.append(S(P(mirror([(0, -990), (70, -880), (110, -700), (120, -420), (104, -160), (90, -80, 1), (0, -80, 1)])),
               body, shade="#d6d6e6", k=(0.88, 0.96)))
    o.append(S(P([(-72, -868), (0, -990), (72, -868), (0, -852)]), red, k=(0.9, 0.9)))
    o.append(S(E(0, -620, 64), win, shade="#5aa8ea") + stroke(E(0, -620, 84), OUT, 6))
    o.append(stroke(E(0, -620, 84), "#b8b8d0", 14, raw=True) + stroke(E(0, -620, 90), OUT, 5) + stroke(E(0, -620, 78), OUT, 4))
    o.append(shine(-22, -644, 18, 10))
    o.append(S(RR(-12, -360, 24, 24, 12), red, sw=4) + S(RR(-12, -290, 24, 24, 12), red, sw=4))
    o.append(S(RR(-14, -200, 28, 120, 12), red))
    return "".join(o)


@prop("boat", 620, 620, 2.1, "sailboat, story-book size")
def boat():
    hull, sail = "#4f8fe0", "#ffffff"
    o = []
    o.append(S(RR(-8, -600, 16, 470, 6), "#9a6a48"))
    o.append(S(P([(14, -590, 1), (250, -190, 1), (14, -180, 1)], True), sail, shade="#dfe3f0", k=(0.9, 0.94)))
    o.append(S(P([(-14, -520, 1), (-14, -200, 1), (-200, -210, 1)], True), "#ffd23f"))
    o.append(S(P([(12, -600, 1), (90, -580, 1), (12, -560, 1)], True), "#ef5b5b", sw=5))
    o.append(S(P([(-290, -170, 1), (290, -170, 1), (230, -60), (160, -6), (-160, -6), (-240, -60)]), hull))
    o.append(L([(-270, -130), (270, -130)], "#ffffff", 12, raw=True))
    for x in (-150, -50, 50, 150):
        o.append(S(E(x, -80, 18), "#bfe6ff", sw=5))
    return "".join(o)


@prop("car", 900, 440, 1.4, "small round car, faces right")
def car():
    body, win = "#ef5b5b", "#bfe6ff"
    o = []
    o.append(S(P([(-400, -110), (-390, -210), (-250, -240), (-170, -380), (120, -390), (230, -250), (390, -220), (420, -140),
                  (410, -70, 1), (-390, -70, 1)]), body, k=(0.95, 0.9)))
    o.append(S(P([(-150, -250, 1), (-100, -350), (-20, -354), (-20, -250, 1)]), win))
    o.append(S(P([(20, -250, 1), (20, -354), (100, -350), (180, -250, 1)]), win))
    o.append(seg(0, -240, 0, -110, OUT, 5) + seg(60, -220, 100, -220, OUT, 5))
    o.append(S(E(380, -180, 26, 20), "#fff3a8", sw=5) + S(RR(-404, -200, 24, 40, 8), "#ffb43f", sw=5))
    o.append(S(RR(-410, -110, 820, 40, 18), "#c9c9d9"))
    for x in (-230, 240):
        o.append(S(E(x, -90, 86), "#3d3a4f", shade=None))
        o.append(S(E(x, -90, 40), "#d6d6e6", shade="#a8a8c0"))
        o.append(dot(x, -90, 10, OUT))
    o.append(shine(-60, -340, 40, 10, -8))
    return "".join(o)


@prop("bicycle", 560, 330, 1.0, "child's bike, faces right")
def bicycle():
    frame = "#3fb6a8"
    o = []
    for x in (-170, 170):
        o.append(tube(E(x, -110, 100), "#4a4a5e", 16))
        for i in range(6):
            a = i * math.pi / 6
            o.append(seg(x - 88 * math.cos(a), -110 - 88 * math.sin(a), x + 88 * math.cos(a), -110 + 88 * math.sin(a), "#9a9ab0", 3))
        o.append(S(E(x, -110, 14), "#d6d6e6", sw=4))
    pts = [(-170, -110), (-40, -110), (90, -250), (-70, -250)]
    o.append(tube([(80, -240), (60, -300)], "#4a4a5e", 10))
    fr = [[(-170, -110), (-40, -110), (90, -250), (-90, -250), (-170, -110)], [(-40, -110), (-100, -270)], [(90, -250), (170, -110)]]
    o.append("".join(L(q, OUT, 16 + SW * kit.LINE_SCALE * 2, tension=0.0, raw=True) for q in fr))
    o.append("".join(L(q, frame, 16, tension=0.0, raw=True) for q in fr))
    o.append(S(RR(-150, -300, 100, 26, 13), "#5d3a2a"))
    o.append(S(RR(30, -314, 90, 24, 12), "#5d3a2a"))
    o.append(S(E(-40, -110, 22), "#d6d6e6", sw=5))
    return "".join(o)


@prop("kite", 240, 380, 1.2, "flying, string end at the bottom")
def kite():
    o = []
    o.append(L([(0, -190), (-30, -130), (20, -70), (-10, -4)], OUT, 3))
    for i, (x, y) in enumerate([(-22, -150), (6, -100), (10, -44)]):
        c = ("#ffd23f", "#6fb6e8", "#ff8fb1")[i]
        o.append(S(P([(x, y), (x - 18, y - 14, 1), (x - 18, y + 14, 1)], True), c, sw=3.5))
        o.append(S(P([(x, y), (x + 18, y - 14, 1), (x + 18, y + 14, 1)], True), c, sw=3.5))
    q = [(0, -370), (100, -290), (0, -190), (-100, -290)]
    o.append(fill(C([q[0], q[1], (0, -290)]), "#ef5b5b") + fill(C([q[1], q[2], (0, -290)]), "#ffd23f")
             + fill(C([q[2], q[3], (0, -290)]), "#6fb6e8") + fill(C([q[3], q[0], (0, -290)]), "#7fd08a"))
    o.append(stroke(C(q), OUT, SW) + seg(0, -370, 0, -190, OUT, 4) + seg(-100, -290, 100, -290, OUT, 4))
    o.append(eye(-24, -306, 5) + eye(24, -306, 5) + L([(-12, -274), (0, -266), (12, -274)], OUT, 3.5))
    return "".join(o)


@prop("umbrella", 320, 320, 1.0, "open, handle down")
def umbrella():
    o = []
    o.append(tube([(0, -240), (0, -40), (-2, -16), (-20, -10), (-32, -24)], "#8a5a3c", 9))
    scallop = [(-150, -200)]
    for i in range(4):
        x0 = -150 + i * 75
        scallop += [(x0 + 37, -216), (x0 + 75, -200, 1)]
    top = [(-150, -200, 1)] + [(p[0], p[1]) + tuple(p[2:]) for p in scallop[1:]] + [(120, -260), (40, -300), (0, -304), (-40, -300), (-120, -260)]
    canopy = P(top)
    o.append(S(canopy, "#8e6ee8"))
    for x in (-75, 0, 75):
        o.append(L([(x, -206), (x * 0.4, -300)], OUT, 4))
    o.append(S(RR(-6, -318, 12, 20, 6), "#ffd23f", sw=3))
    o.append(fill(P([(-120, -240), (-80, -282), (-40, -296), (-80, -260)]), "#ffffff", opacity=0.35))
    return "".join(o)


@prop("book", 110, 90, 0.25, "standing, a little open")
def book():
    o = []
    o.append(S(P([(-48, -80, 1), (0, -70, 1), (0, -6, 1), (-48, -14, 1)]), "#6fb6e8", sw=4))
    o.append(S(P([(48, -80, 1), (0, -70, 1), (0, -6, 1), (48, -14, 1)]), "#3f8fd8", shade=None, sw=4))
    o.append(fill(C([(-40, -74), (0, -66), (0, -12), (-40, -18)]), "#fff6e0"))
    o.append(stroke(C([(-40, -74), (0, -66), (0, -12), (-40, -18)]), OUT, 3))
    for y in (-56, -44, -32):
        o.append(seg(-32, y - 6, -8, y, "#b8b0c8", 3))
    o.append(S(E(24, -44, 10), "#ffd23f", sw=3))
    return "".join(o)


@prop("ball", 90, 90, 0.3, "beach ball")
def ball():
    o = []
    o.append(S(E(0, -44, 40), "#ffffff", shade="#dcdce8", sw=5))
    o.append(fill(D("M0 -84C-20 -70 -26 -20 0 -4C-18 -6 -40 -24 -40 -44C-40 -64 -22 -82 0 -84Z", (-40, -84, 0, -4)), "#ef5b5b"))
    o.append(fill(D("M0 -84C20 -70 26 -20 0 -4C18 -6 40 -24 40 -44C40 -64 22 -82 0 -84Z", (0, -84, 40, -4)), "#6fb6e8"))
    o.append(fill(D("M-8 -83C-2 -60 -2 -28 -8 -5L8 -5C2 -28 2 -60 8 -83Z", (-8, -84, 8, -4)), "#ffd23f"))
    o.append(stroke(E(0, -44, 40), OUT, 5) + L([(0, -84), (-14, -44), (0, -4)], OUT, 3) + L([(0, -84), (14, -44), (0, -4)], OUT, 3))
    o.append(shine(-18, -64, 9, 5))
    return "".join(o)


@prop("balloon_red", 120, 380, 1.3, "party balloon, string end at the bottom")
def balloon_red():
    o = []
    o.append(L([(0, -250), (12, -190), (-10, -120), (10, -60), (0, -4)], OUT, 3))
    o.append(S(P([(0, -258), (10, -244, 1), (-10, -244, 1)]), "#d93b3b", sw=4))
    body = P(mirror([(0, -372), (38, -362), (56, -320), (52, -286), (30, -258), (0, -250)]))
    o.append(S(body, "#ef4b4b", k=(0.86, 0.88)))
    o.append(shine(-22, -330, 12, 20, 20))
    return "".join(o)


@prop("treasure", 240, 190, 0.6, "open chest")
def treasure():
    wood, band = "#b8733f", "#ffc43f"
    o = []
    o.append(S(P([(-100, -110, 1), (-96, -170), (0, -186), (96, -170), (100, -110, 1)]), darker(wood, 0.15)))
    o.append(S(RR(-84, -150, 168, 40, 10), "#5d3a2a", shade=None, sw=4))
    for x, y in [(-50, -126), (-20, -134), (10, -128), (40, -132), (60, -122), (-66, -116), (-30, -112), (28, -112)]:
        o.append(S(E(x, y, 18), "#ffd23f", shade="#f2a53f", sw=3.5))
    o.append(S(E(-6, -140, 12, 16), "#5ec0e6", sw=3.5) + S(E(44, -146, 10), "#ef5b8a", sw=3.5))
    o.append(S(RR(-106, -116, 212, 112, 14), wood, k=(0.96, 0.9)))
    for x in (-80, 64):
        o.append(S(RR(x, -116, 16, 112, 4), band, sw=4))
    o.append(S(RR(-20, -96, 40, 44, 8), band, sw=4) + dot(0, -72, 6, OUT))
    for x, y in [(-84, -150), (80, -140), (30, -168)]:
        o.append(L([(x, y - 12), (x, y + 12)], "#ffffff", 4) + L([(x - 12, y), (x + 12, y)], "#ffffff", 4))
    return "".join(o)


@prop("robot", 280, 400, 1.3, "toy robot")
def robot():
    metal, accent = "#b9c6e6", "#ff8a3c"
    o = []
    o.append(L([(0, -340), (0, -380)], OUT, 6) + S(E(0, -384, 12), "#ef5b5b", sw=4))
    for sx in (1, -1):
        o.append(S(RR(sx * 40 - 20, -110, 40, 100, 14), darker(metal, 0.1)))
        o.append(S(RR(sx * 40 - 30, -30, 60, 28, 10), "#6a7196"))
        o.append(tube([(sx * 90, -210), (sx * 120, -160), (sx * 116, -110)], metal, 22))
        o.append(S(P([(sx * 100, -110), (sx * 132, -110), (sx * 134, -86), (sx * 116, -80), (sx * 98, -90)]), accent, sw=4))
    o.append(S(RR(-90, -230, 180, 130, 24), metal))
    o.append(S(RR(-50, -200, 100, 60, 12), "#4a5078", shade=None, sw=5))
    for i, c in enumerate(("#7fd08a", "#ffd23f", "#ef5b5b")):
        o.append(dot(-26 + i * 26, -170, 9, c))
    o.append(S(RR(-20, -250, 40, 26, 8), "#6a7196", sw=5))
    o.append(S(RR(-80, -344, 160, 100, 30), metal))
    o.append(S(E(-32, -296, 20), "#ffffff", shade=None, sw=5) + S(E(32, -296, 20), "#ffffff", shade=None, sw=5))
    o.append(eye(-30, -296, 8) + eye(34, -296, 8))
    o.append(S(RR(-22, -270, 44, 12, 6), accent, sw=4))
    o.append(S(E(-88, -296, 12, 20), accent, sw=4) + S(E(88, -296, 12, 20), accent, sw=4))
    return "".join(o)


README_HEAD = """# Props

Each prop is `<name>.svg`, drawn for this app (generator: `tools/art_props/props.py`).

Common scale: the avatars' own units. One unit is one pixel at the picture's natural size (the
SVG's width and height); an avatar stands about 880 units tall, a child of about 1.25 m, so
**700 units = 1 metre**. Shown at the same scale as the avatars, props have their true size
next to them. Things taller than about two metres (tree, house, castle, rocket, boat, street lamp)
are drawn at story-book size: shorter than in life so they fit a stage, but still the tallest
props, so a cat stays far smaller than a tree. Sky props (sun, cloud, star) have a size that reads
well beside the others.

Origin: the viewBox of every prop runs from x = -w/2 to w/2 and y = -h to 0 (drawing units),
so its point (0, 0), the bottom centre of the picture, is where the prop touches the ground. Use
the pivot (0.5, 0) when placing one.

Outline: #3d2b3f, about 8 units wide at natural size (about 6 for small details), the same on
every prop and the same as the characters'; one flat shade per shape on the bottom-right, light
from the top left.

| prop | natural size (units) | height | note |
|---|---|---|---|
"""

README_TAIL = """
Ten props beyond the thirty of the shipped catalogues are ready for a catalogue: teddy_bear,
pizza, tent, rainbow, snowman, ice_cream, gift, moon, butterfly, frog.

Special pictures in this folder, not catalogue props:
- `balloon_1` (round speech balloon), `balloon_2` (thought cloud), `balloon_3` (shout): white
  with a dark outline, all 760 x 560 with their text box centred at (380, 250) from the top-left
  (310 units above the bottom centre); the app writes the text on top, inside the box given in
  `balloons.json` (x, y, width, height in picture units from the top-left).
- `balloon_5` shows `assets/empty.svg` on the stage; `balloon_5_icon` is its palette button.
- `fin` is the still end sign; `fin_curtain_left`, `fin_curtain_right`, `fin_sign`,
  `fin_valance` are the pieces of its closing animation (`assets/anim/props/fin_model.json`,
  `assets/anim/props/fin_close.json`).
"""


# ---------------------------------------------------------------- more props

@prop("teddy_bear", 210, 226, 0.45, "sitting")
def teddy_bear():
    c, light = "#c98b5a", "#f3d3ae"
    o = []
    for sx in (1, -1):
        o.append(S(E(sx * 60, -148, 24), c))
        o.append(fill(E(sx * 60, -148, 12), light))
    o.append(S(E(-50, -26, 30, 22), c) + S(E(50, -26, 30, 22), c))
    o.append(S(P(mirror([(0, -120), (44, -112), (62, -70), (56, -30), (0, -16)])), c))
    o.append(fill(E(0, -62, 30, 34), light))
    o.append(S(E(-62, -84, 18, 30), c) + S(E(62, -84, 18, 30), c))
    o.append(fill(E(-50, -24, 16, 12), light) + fill(E(50, -24, 16, 12), light))
    o.append(S(E(0, -148, 58, 50), c, k=(0.9, 0.9)))
    o.append(fill(E(0, -130, 26, 19), light))
    o.append(S(E(0, -138, 9, 6.5), OUT, shade=None, out=None) + L([(-11, -127), (0, -120), (11, -127)], OUT, 3.5))
    o.append(eye(-22, -158, 6) + eye(22, -158, 6))
    o.append(S(P([(-14, -106, 1), (0, -98), (14, -106, 1), (14, -88, 1), (0, -96), (-14, -88, 1)]), "#ef5b8a", sw=4))
    return "".join(o)


@prop("pizza", 180, 40, 0.1, "a whole pizza lying flat")
def pizza():
    o = [S(E(0, -20, 84, 16), "#e9a54f")]
    o.append(fill(E(0, -22, 72, 12), "#ef6b4a"))
    o.append(fill(E(-6, -23, 66, 10), "#ffd86b"))
    for x, y in [(-40, -24), (-10, -18), (24, -26), (48, -20), (6, -28), (-30, -18)]:
        o.append(S(E(x, y, 8, 4), "#d9443f", sw=3))
    for x, y in [(-54, -22), (36, -17), (-14, -28)]:
        o.append(fill(E(x, y, 5, 2.5), "#6cbf5e"))
    return "".join(o)


@prop("tent", 660, 480, 1.5)
def tent():
    o = []
    o.append(S(P([(-280, -6, 1), (0, -440, 1), (280, -6, 1)], True), "#ffa94d", k=(0.94, 0.96)))
    o.append(S(P([(-80, -6, 1), (0, -300, 1), (80, -6, 1)], True), "#7a4a32", shade=None))
    o.append(S(P([(0, -300, 1), (80, -6, 1), (30, -6, 1)], True), "#ffcf8a", shade=None, sw=5))
    o.append(S(P([(0, -300, 1), (-80, -6, 1), (-30, -6, 1)], True), "#ffcf8a", shade=None, sw=5))
    o.append(seg(0, -440, 0, -470, OUT, 6) + S(P([(0, -470, 1), (50, -456, 1), (0, -440, 1)], True), "#ef5b5b", sw=4))
    o.append(seg(-280, -6, -310, -2, OUT, 4) + seg(280, -6, 310, -2, OUT, 4))
    return "".join(o)


@prop("rainbow", 820, 380, 1.2, "sky prop")
def rainbow():
    o = []
    cols = ["#ef5b5b", "#ffa94d", "#ffd23f", "#6cc25e", "#4fb6e8", "#a27be8"]
    R, band = 320, 34
    for i, c in enumerate(cols):
        r = R - band * i - band / 2
        o.append(stroke(D(f"M{-r} -40A{r} {r} 0 0 1 {r} -40", (0, 0, 1, 1)), c, band + 1, cap="butt", raw=True))
    o.append(stroke(D(f"M{-R} -40A{R} {R} 0 0 1 {R} -40", (0, 0, 1, 1)), OUT, SW))
    o.append(stroke(D(f"M{-(R - band * 6)} -40A{R - band * 6} {R - band * 6} 0 0 1 {R - band * 6} -40", (0, 0, 1, 1)), OUT, SW))
    o.append(cloud_puff(-290, -40, 1.0) + cloud_puff(290, -40, 1.0))
    return "".join(o)


def cloud_puff(x, y, s):
    pts = [(-70, 30), (-80, 0), (-50, -30), (-10, -44), (30, -34), (60, -14), (80, 10), (64, 34), (0, 38)]
    return S(P([(x + px * s, y + py * s) for px, py in pts]), "#ffffff", shade="#d8e4f2", k=(0.92, 0.84), light=(0.3, 0.1))


@prop("snowman", 340, 460, 1.5)
def snowman():
    snow, shade = "#ffffff", "#d6e2f2"
    o = [S(E(0, -90, 110, 86), snow, shade=shade)]
    o.append(S(E(0, -240, 80, 72), snow, shade=shade))
    o.append(S(E(0, -360, 58, 54), snow, shade=shade))
    o.append(S(RR(-70, -304, 140, 30, 15), "#ef5b5b") + S(RR(30, -300, 30, 80, 12), "#ef5b5b"))
    o.append(S(RR(-48, -446, 96, 60, 10), "#3d3a4f", shade=None) + S(RR(-66, -398, 132, 16, 8), "#3d3a4f", shade=None))
    o.append(eye(-20, -370, 7) + eye(20, -370, 7))
    o.append(S(P([(0, -356), (44, -346, 1), (0, -338)]), "#ff9a3c", sw=4))
    for x in (-22, -8, 8, 22):
        o.append(dot(x, -326 + abs(x) * 0.2, 3.5))
    for y in (-250, -210, -120):
        o.append(dot(0, y, 8))
    o.append(L([(-76, -250), (-130, -300), (-150, -296)], "#8a5a3c", 8) + L([(76, -250), (130, -290), (146, -310)], "#8a5a3c", 8))
    return "".join(o)


@prop("ice_cream", 80, 170, 0.25, "a cone")
def ice_cream():
    o = [S(P([(-28, -96, 1), (0, -6, 1), (28, -96, 1)], True), "#f2b66a", sw=5)]
    o.append(L([(-18, -84), (8, -40)], darker("#f2b66a", 0.15), 3) + L([(16, -86), (-6, -44)], darker("#f2b66a", 0.15), 3))
    o.append(S(P([(-34, -96), (-30, -116), (-10, -130), (12, -128), (32, -114), (34, -96), (18, -102), (0, -94), (-18, -102)]), "#ff9ab8", sw=5))
    o.append(S(P([(-22, -124), (-14, -148), (4, -160), (22, -146), (24, -124), (0, -130)]), "#fff3e0", shade="#f0dcc0", sw=5))
    o.append(S(E(6, -158, 9), "#ef4b4b", sw=4))
    return "".join(o)


@prop("gift", 200, 220, 0.6, "a wrapped present")
def gift():
    o = [S(RR(-86, -130, 172, 124, 12), "#a27be8")]
    o.append(S(RR(-96, -160, 192, 40, 12), "#b796f0"))
    o.append(S(RR(-16, -130, 32, 124, 4), "#ffd23f", sw=4) + S(RR(-16, -160, 32, 40, 4), "#ffd23f", sw=4))
    o.append(S(P([(0, -160), (-50, -204), (-70, -180), (-40, -160)]), "#ffd23f", sw=4))
    o.append(S(P([(0, -160), (50, -204), (70, -180), (40, -160)]), "#ffd23f", sw=4))
    o.append(S(E(0, -162, 14, 12), "#ffc43f", sw=4))
    return "".join(o)


@prop("moon", 300, 320, 1.0, "sky prop")
def moon():
    d = "M40 -300A150 150 0 1 0 130 -60A120 120 0 1 1 40 -300Z"
    g = D(d, (-150, -310, 140, -10))
    o = [S(g, "#fff0a0", shade="#f5d96a", k=(0.92, 0.92))]
    o.append(eye(-40, -170, 8) + L([(-62, -124), (-44, -112), (-26, -118)], OUT, 5))
    o.append(fill(E(-70, -140, 12, 7), "#ffb89a", opacity=0.7))
    o.append(fill(E(-60, -230, 14), "#f5d96a") + fill(E(-20, -80, 10), "#f5d96a"))
    return "".join(o)


@prop("butterfly", 180, 150, 0.2, "flying")
def butterfly():
    o = []
    for sx in (1, -1):
        o.append(S(P([(sx * 6, -80), (sx * 40, -136), (sx * 84, -130), (sx * 80, -86), (sx * 30, -74)]), "#ff86b4"))
        o.append(S(P([(sx * 6, -70), (sx * 50, -64), (sx * 66, -30), (sx * 40, -12), (sx * 12, -40)]), "#ffb0d0"))
        o.append(fill(E(sx * 50, -110, 12), "#ffd23f") + fill(E(sx * 36, -40, 8), "#ffffff", opacity=0.8))
        o.append(L([(sx * 3, -100), (sx * 14, -130), (sx * 24, -140)], OUT, 3.5) + dot(sx * 25, -141, 4))
    o.append(S(RR(-9, -104, 18, 80, 9), "#5d4a7a"))
    return "".join(o)


@prop("frog", 220, 150, 0.3, "sitting")
def frog():
    g = "#6cc25e"
    o = []
    o.append(S(E(-58, -14, 34, 14), g) + S(E(58, -14, 34, 14), g))
    o.append(S(P(mirror([(0, -110), (52, -100), (74, -60), (66, -20), (0, -8)])), g))
    o.append(fill(E(0, -44, 40, 28), "#c9ec9a"))
    for sx in (1, -1):
        o.append(S(E(sx * 38, -112, 26), g))
        o.append(S(E(sx * 38, -114, 16), "#ffffff", shade=None, sw=4) + eye(sx * 40, -114, 8))
    o.append(L([(-34, -74), (0, -62), (34, -74)], OUT, 5))
    o.append(fill(E(-50, -70, 9, 5), "#ff9a8a", opacity=0.7) + fill(E(50, -70, 9, 5), "#ff9a8a", opacity=0.7))
    return "".join(o)


def build():
    names = []
    rows = []
    for name, (w, h, fn, metres, note) in PROPS.items():
        s = SHRINK.get(name, 1.0)
        kit.LINE_SCALE = BASE_LINE / s
        content = fn()
        kit.LINE_SCALE = 1.0
        size = (round(w * UP * s), round(h * UP * s))
        write(f"objects/{name}.svg", doc((-w / 2, -h, w, h), content, size))
        names.append(name)
        rows.append(f"| {name} | {size[0]} x {size[1]} | {size[1] / 700:.2f} m | {note} |")
    write("objects/README.md", README_HEAD + "\n".join(rows) + "\n" + README_TAIL)
    return names


if __name__ == "__main__":
    print(" ".join(build()))
