"""Palette pictures of the avatar's actions (assets/icons/actions/<name>.svg) and facial
expressions (assets/icons/expressions/<name>.svg), 128 x 128: a little round-headed figure in a
pose and a round face, both with their own colours (shown untinted)."""
import math

from kit import *

SKIN = "#f6c9a8"
SHIRT = "#4fb6e8"
PANTS = "#6f7fc0"
SHOE = "#3d2b3f"
FACE = "#ffd66b"        # the expression faces: a warm yellow, like a sticker
BLUSH = "#ff9a8a"
TEAR = "#7fd0ff"
ISW = 6

# ---------------------------------------------------------------- faces

def _eye(x, y, s, kind):
    if kind == "dot":
        return dot(x, y, s) + dot(x - s * 0.3, y - s * 0.35, s * 0.38, "#ffffff")
    if kind == "big":
        return dot(x, y, s * 1.35) + dot(x - s * 0.4, y - s * 0.45, s * 0.5, "#ffffff")
    if kind == "happy":      # closed, curved up
        return L([(x - s * 1.2, y + s * 0.4), (x, y - s * 0.7), (x + s * 1.2, y + s * 0.4)], OUT, s * 0.75, raw=True)
    if kind == "closed":     # closed, curved down (asleep, crying hard)
        return L([(x - s * 1.2, y - s * 0.3), (x, y + s * 0.6), (x + s * 1.2, y - s * 0.3)], OUT, s * 0.75, raw=True)
    if kind == "squeeze_l":
        return L([(x - s, y - s * 0.8), (x + s * 0.9, y), (x - s, y + s * 0.8)], OUT, s * 0.7, tension=0.0, raw=True)
    if kind == "squeeze_r":
        return L([(x + s, y - s * 0.8), (x - s * 0.9, y), (x + s, y + s * 0.8)], OUT, s * 0.7, tension=0.0, raw=True)
    if kind == "x":
        return (seg(x - s, y - s, x + s, y + s, OUT, s * 0.7, raw=True) + seg(x + s, y - s, x - s, y + s, OUT, s * 0.7, raw=True))
    if kind == "heart":
        pts = [(x, y - s * 0.4, 1), (x + s * 0.6, y - s * 1.1), (x + s * 1.3, y - s * 0.5), (x, y + s * 1.0, 1), (x - s * 1.3, y - s * 0.5),
               (x - s * 0.6, y - s * 1.1)]
        return S(P(pts, True, 0.9), "#ef4b5e", shade=None, sw=s * 0.4)
    if kind == "side":       # looking to the side, half-shut
        return (dot(x + s * 0.5, y + s * 0.1, s * 0.85) + seg(x - s * 1.2, y - s * 0.5, x + s * 1.2, y - s * 0.5, OUT, s * 0.6, raw=True))
    if kind == "flat":
        return seg(x - s, y, x + s, y, OUT, s * 0.7, raw=True)
    return dot(x, y, s)


def face(cx, cy, r, kind, color=SKIN, sw=ISW, head=True):
    """A round face of radius r: eyes, brows, mouth and extras for one feeling."""
    o = []
    if head:
        o.append(S(E(cx, cy, r), color, sw=sw))
    ex, ey, es = r * 0.36, cy - r * 0.08, r * 0.12
    my = cy + r * 0.38
    blush = False
    brows = None
    eyes = ("dot", "dot")
    mouth = ""
    extras = []
    mw = r * 0.3

    def smile(w=mw, depth=0.22):
        return L([(cx - w, my - r * 0.06), (cx, my + r * depth - r * 0.06), (cx + w, my - r * 0.06)], OUT, es * 0.75, raw=True)

    def open_mouth(w, h, y=my, tongue=False, teeth=False, up=False):
        if up:   # a laughing D shape
            g = D(f"M{fmt(cx - w)} {fmt(y - h * 0.3)}Q{fmt(cx)} {fmt(y + h * 1.3)} {fmt(cx + w)} {fmt(y - h * 0.3)}Z", (cx - w, y - h, cx + w, y + h))
        else:
            g = E(cx, y, w, h)
        m = S(g, "#8a2f45", shade=None, sw=es * 0.6)
        if tongue:
            m += fill(E(cx, y + h * 0.45, w * 0.55, h * 0.4), "#ff7a8f")
        if teeth:
            m += fill(RR(cx - w * 0.6, y - h * 0.3, w * 1.2, h * 0.35, h * 0.1), "#ffffff")
        return m

    if kind in ("neutral", "idle"):
        mouth = smile(mw * 0.8, 0.12)
    elif kind == "happy":
        eyes = ("dot", "dot")
        mouth = open_mouth(mw, r * 0.16, up=True, tongue=True)
        blush = True
    elif kind == "sad":
        brows = "sad"
        mouth = L([(cx - mw, my + r * 0.06), (cx, my - r * 0.1), (cx + mw, my + r * 0.06)], OUT, es * 0.75, raw=True)
    elif kind in ("angry", "rage"):
        brows = "angry"
        mouth = open_mouth(mw * 0.9, r * 0.1, teeth=True) if kind == "rage" else L([(cx - mw, my + r * 0.05), (cx, my - r * 0.07), (cx + mw, my + r * 0.05)], OUT, es * 0.75, raw=True)
        if kind == "rage":
            extras.append("vein")
    elif kind in ("surprised", "wow", "wow_head"):
        eyes = ("big", "big")
        brows = "up"
        mouth = open_mouth(r * 0.14, r * 0.18)
    elif kind == "scared":
        eyes = ("big", "big")
        brows = "sad"
        mouth = L([(cx - mw, my), (cx - mw * 0.5, my - r * 0.06), (cx, my), (cx + mw * 0.5, my - r * 0.06), (cx + mw, my)], OUT, es * 0.7, raw=True)
        extras.append("sweat")
    elif kind in ("laugh", "lol"):
        eyes = ("squeeze_l", "squeeze_r")
        mouth = open_mouth(mw * 1.25, r * 0.22, y=my - r * 0.04, up=True, tongue=True)
        blush = True
        if kind == "lol":
            extras.append("joy_tears")
    elif kind == "cry":
        brows = "sad"
        eyes = ("closed", "closed")
        mouth = L([(cx - mw, my + r * 0.08), (cx, my - r * 0.1), (cx + mw, my + r * 0.08)], OUT, es * 0.75, raw=True)
        extras.append("tears")
    elif kind == "sob":
        brows = "sad"
        eyes = ("closed", "closed")
        mouth = open_mouth(mw * 0.9, r * 0.16, y=my + r * 0.02)
        extras.append("streams")
    elif kind in ("love", "kiss_love"):
        eyes = ("heart", "heart")
        mouth = smile() if kind == "love" else ""
        blush = True
        if kind == "kiss_love":
            eyes = ("happy", "happy")
            mouth = L([(cx - r * 0.02, my - r * 0.14), (cx + r * 0.1, my - r * 0.06), (cx - r * 0.02, my), (cx + r * 0.1, my + r * 0.07),
                       (cx - r * 0.02, my + r * 0.13)], OUT, es * 0.7, raw=True)
            extras.append("hearts")
    elif kind == "sleepy":
        eyes = ("closed", "closed")
        mouth = open_mouth(r * 0.08, r * 0.08, y=my + r * 0.02)
        extras.append("zzz")
    elif kind == "wink":
        eyes = ("dot", "happy")
        mouth = smile(mw, 0.26)
        blush = True
    elif kind in ("thinking", "suspicious"):
        eyes = ("side", "side")
        brows = "think"
        mouth = L([(cx - mw * 0.7, my + r * 0.02), (cx + mw * 0.8, my - r * 0.06)], OUT, es * 0.75, raw=True)
        if kind == "thinking":
            extras.append("think")
    elif kind == "chomp":
        eyes = ("happy", "happy")
        mouth = open_mouth(mw * 0.9, r * 0.2, teeth=True)
    elif kind == "yum":
        eyes = ("happy", "happy")
        mouth = smile(mw, 0.2) + S(E(cx + mw * 0.5, my + r * 0.12, r * 0.1, r * 0.12), "#ff7a8f", shade=None, sw=es * 0.5)
        blush = True
    elif kind in ("shame_happy",):
        eyes = ("happy", "happy")
        mouth = smile(mw * 0.7, 0.14)
        blush = True
        extras.append("blush_lines")
    elif kind in ("smile_nervous", "sweat_smile"):
        eyes = ("happy", "happy") if kind == "sweat_smile" else ("dot", "dot")
        brows = "sad" if kind == "smile_nervous" else None
        mouth = (L([(cx - mw, my - r * 0.04), (cx - mw * 0.5, my + r * 0.04), (cx, my - r * 0.04), (cx + mw * 0.5, my + r * 0.04),
                    (cx + mw, my - r * 0.04)], OUT, es * 0.7, raw=True) if kind == "smile_nervous" else open_mouth(mw, r * 0.14, up=True))
        extras.append("sweat")
    elif kind == "dead":
        eyes = ("x", "x")
        mouth = L([(cx - mw * 0.8, my), (cx + mw * 0.8, my)], OUT, es * 0.7, raw=True) + fill(E(cx + mw * 0.3, my + r * 0.1, r * 0.08, r * 0.1), "#ff7a8f")
    elif kind == "boss":
        eyes = ("shades", "shades")
        mouth = L([(cx - mw * 0.6, my), (cx + mw * 0.2, my + r * 0.05), (cx + mw, my - r * 0.08)], OUT, es * 0.75, raw=True)
    else:
        mouth = smile()

    if eyes[0] == "shades":
        o.append(S(RR(cx - r * 0.72, ey - r * 0.2, r * 0.62, r * 0.36, r * 0.14), "#3d3a4f", shade=None, sw=es * 0.5)
                 + S(RR(cx + r * 0.1, ey - r * 0.2, r * 0.62, r * 0.36, r * 0.14), "#3d3a4f", shade=None, sw=es * 0.5)
                 + seg(cx - r * 0.12, ey - r * 0.08, cx + r * 0.12, ey - r * 0.08, OUT, es * 0.6, raw=True)
                 + fill(E(cx - r * 0.52, ey - r * 0.08, r * 0.1, r * 0.05), "#ffffff", opacity=0.7))
    else:
        o.append(_eye(cx - ex, ey, es, eyes[0]) + _eye(cx + ex, ey, es, eyes[1]))
    bw = es * 0.6
    if brows == "sad":
        o.append(seg(cx - ex - es, ey - es * 2.0, cx - ex + es, ey - es * 2.8, OUT, bw, raw=True)
                 + seg(cx + ex + es, ey - es * 2.0, cx + ex - es, ey - es * 2.8, OUT, bw, raw=True))
    elif brows == "angry":
        o.append(seg(cx - ex - es * 1.2, ey - es * 2.6, cx - ex + es * 1.1, ey - es * 1.5, OUT, bw * 1.2, raw=True)
                 + seg(cx + ex + es * 1.2, ey - es * 2.6, cx + ex - es * 1.1, ey - es * 1.5, OUT, bw * 1.2, raw=True))
    elif brows == "up":
        o.append(L([(cx - ex - es, ey - es * 2.6), (cx - ex, ey - es * 3.2), (cx - ex + es, ey - es * 2.7)], OUT, bw, raw=True)
                 + L([(cx + ex - es, ey - es * 2.7), (cx + ex, ey - es * 3.2), (cx + ex + es, ey - es * 2.6)], OUT, bw, raw=True))
    elif brows == "think":
        o.append(seg(cx - ex - es, ey - es * 2.2, cx - ex + es, ey - es * 2.2, OUT, bw, raw=True)
                 + seg(cx + ex - es, ey - es * 2.9, cx + ex + es, ey - es * 2.3, OUT, bw, raw=True))
    if blush:
        o.append(fill(E(cx - r * 0.58, cy + r * 0.22, r * 0.14, r * 0.08), BLUSH, opacity=0.8)
                 + fill(E(cx + r * 0.58, cy + r * 0.22, r * 0.14, r * 0.08), BLUSH, opacity=0.8))
    o.append(mouth)
    for x in extras:
        if x == "tears":
            for sx in (-1, 1):
                o.append(S(P([(cx + sx * ex, ey + es), (cx + sx * (ex + es * 0.9), ey + es * 3.2), (cx + sx * ex, ey + es * 4.2),
                              (cx + sx * (ex - es * 0.9), ey + es * 3.2)], True, 0.8), TEAR, shade=None, sw=es * 0.4))
        elif x == "streams":
            for sx in (-1, 1):
                o.append(L([(cx + sx * ex, ey + es), (cx + sx * (ex + es * 0.3), cy + r * 0.5), (cx + sx * (ex + es * 0.2), cy + r * 0.98)],
                           TEAR, es * 1.4, opacity=0.95, raw=True))
        elif x == "joy_tears":
            for sx in (-1, 1):
                o.append(S(E(cx + sx * (ex + es * 2.2), ey + es * 0.4, es * 0.8, es * 1.1), TEAR, shade=None, sw=es * 0.35))
        elif x == "sweat":
            sx, sy = cx + r * 0.72, cy - r * 0.5
            o.append(S(P([(sx, sy - es * 1.6), (sx + es * 0.9, sy + es * 0.2), (sx, sy + es * 1.0), (sx - es * 0.9, sy + es * 0.2)], True, 0.8),
                       TEAR, shade=None, sw=es * 0.4))
        elif x == "vein":
            vx, vy, v = cx + r * 0.55, cy - r * 0.62, es * 0.9
            for a in range(4):
                ang = math.pi / 4 + a * math.pi / 2
                o.append(L([(vx + v * 0.5 * math.cos(ang - 0.5), vy + v * 0.5 * math.sin(ang - 0.5)), (vx + v * 1.4 * math.cos(ang), vy + v * 1.4 * math.sin(ang)),
                            (vx + v * 0.5 * math.cos(ang + 0.5), vy + v * 0.5 * math.sin(ang + 0.5))], "#e0383f", es * 0.55, raw=True))
        elif x == "hearts":
            o.append(heart(cx + r * 0.95, cy - r * 0.85, es * 0.95) + heart(cx + r * 1.25, cy - r * 0.25, es * 0.6))
        elif x == "zzz":
            zx, zy, z = cx + r * 0.7, cy - r * 0.95, es * 1.1
            for i, k in enumerate((1.0, 0.7)):
                x0, y0 = zx + i * z * 1.6, zy - i * z * 1.5
                o.append(L([(x0, y0), (x0 + z * k, y0, 1), (x0, y0 + z * k, 1), (x0 + z * k, y0 + z * k)], OUT, es * 0.5, tension=0.0, raw=True))
        elif x == "think":
            o.append(S(E(cx + r * 0.95, cy - r * 0.9, es * 1.3), "#ffffff", shade=None, sw=es * 0.4)
                     + S(E(cx + r * 0.72, cy - r * 0.52, es * 0.6), "#ffffff", shade=None, sw=es * 0.35))
        elif x == "blush_lines":
            for sx in (-1, 1):
                for i in range(3):
                    x0 = cx + sx * (r * 0.48 + i * r * 0.1)
                    o.append(seg(x0, cy + r * 0.16, x0 - r * 0.05, cy + r * 0.28, "#e0586a", es * 0.35, raw=True))
    return "".join(o)


def heart(x, y, s):
    pts = [(x, y - s * 0.4, 1), (x + s * 0.6, y - s * 1.1), (x + s * 1.3, y - s * 0.5), (x, y + s * 1.0, 1), (x - s * 1.3, y - s * 0.5),
           (x - s * 0.6, y - s * 1.1)]
    return S(P(pts, True, 0.9), "#ef4b5e", shade=None, sw=max(2.5, s * 0.35))


EXPRESSIONS = ["neutral", "happy", "sad", "angry", "surprised", "scared", "laugh", "cry", "love", "sleepy", "wink", "thinking"]


def expression_icon(kind):
    return face(64, 66, 50, kind, FACE, sw=7)


# ---------------------------------------------------------------- figures

HAIR = "#7a4a32"


def hair(cx, cy, r):
    """A kid's short hair over the top of the head, with a fringe that stops above the brows."""
    pts = []
    for i in range(9):
        a = math.radians(190 + i * 160 / 8)
        pts.append((cx + (r + 2) * math.cos(a), cy + (r + 2) * math.sin(a)))
    fringe = [(cx + r * 0.78, cy - r * 0.42), (cx + r * 0.45, cy - r * 0.5), (cx + r * 0.2, cy - r * 0.38), (cx - r * 0.1, cy - r * 0.52),
              (cx - r * 0.45, cy - r * 0.44), (cx - r * 0.8, cy - r * 0.3)]
    return S(P(pts + fringe, True, 0.7), HAIR, sw=ISW * 0.8, k=(0.9, 0.85))


def limb(points, color, width):
    return tube(points, color, width, sw=ISW)


def figure(pose, kind, extra="", rot=0):
    """A little figure in 128 x 128: pose gives the arm and leg paths (from shoulder and hip)."""
    o = []
    neck = pose.get("neck", (64, 58))
    hip = pose.get("hip", (64, 92))
    head_c = pose.get("head", (neck[0], neck[1] - 22))
    back = pose.get("back", "")
    o.append(back)
    for leg in pose["legs"]:
        o.append(limb([hip] + leg, PANTS, 10))
        fx, fy = leg[-1]
        d = pose.get("foot_dir", 1)
        o.append(S(E(fx + 4 * d, fy + 2, 9, 5.5), SHOE, shade=None, sw=3))
    o.append(S(P([(neck[0] - 15, neck[1] + 3), (neck[0] + 15, neck[1] + 3), (hip[0] + 12, hip[1] + 4), (hip[0] - 12, hip[1] + 4)], True, 0.4),
               SHIRT, sw=ISW))
    o.append(pose.get("front", ""))
    for arm in pose["arms"]:
        pts = [(neck[0] + arm[0][0], neck[1] + 6)] + arm[1:]
        sh, el, hd = pts[0], pts[1], pts[-1]
        # a short sleeve: shirt to half way to the elbow, bare arm from there to the hand
        cut = (sh[0] + (el[0] - sh[0]) * 0.55, sh[1] + (el[1] - sh[1]) * 0.55)
        o.append(L(pts, OUT, 8 + ISW * 2, raw=True))
        o.append(L([cut] + pts[1:], SKIN, 8, raw=True))
        o.append(L([sh, cut], SHIRT, 11, raw=True))
        o.append(S(E(hd[0], hd[1], 6.5), SKIN, shade=None, sw=3.5))
    o.append(face(head_c[0], head_c[1], 24, kind, SKIN, sw=ISW))
    o.append(hair(head_c[0], head_c[1], 24))
    o.append(pose.get("over", ""))
    o.append(extra)
    s = "".join(o)
    if rot:
        # lying down: turned about the middle and let down onto the ground
        s = G(s, f"translate(6 40) scale(0.9) rotate({rot} 64 64)")
    return s


def std_legs(spread=9, bottom=118):
    return [[(64 - spread, 106), (64 - spread - 2, bottom)], [(64 + spread, 106), (64 + spread + 2, bottom)]]


def motion(x, y, n=3, length=14, vertical=False, gap=7):
    o = ""
    for i in range(n):
        if vertical:
            o += seg(x + i * gap - gap, y, x + i * gap - gap, y + length, "#a9a9bc", 4, raw=True)
        else:
            o += seg(x, y + i * gap - gap, x - length, y + i * gap - gap, "#a9a9bc", 4, raw=True)
    return o


def note(x, y, s=1.0):
    return (fill(E(x, y, 6 * s, 4.5 * s), OUT) + seg(x + 5 * s, y - 1, x + 5 * s, y - 20 * s, OUT, 3 * s, raw=True)
            + L([(x + 5 * s, y - 20 * s), (x + 12 * s, y - 15 * s), (x + 12 * s, y - 9 * s)], OUT, 3 * s, raw=True))


def sparkles(pts):
    return "".join(S(P(star_pts(x, y, r, r * 0.38, 4), True, 0.3), "#ffd23f", shade=None, sw=2.5) for x, y, r in pts)


def chair_back():
    c = "#d58b52"
    return (S(RR(78, 64, 10, 52, 4), c, shade=None, sw=4) + S(RR(36, 92, 56, 9, 4), c, shade=None, sw=4)
            + S(RR(38, 100, 8, 18, 3), c, shade=None, sw=4) + S(RR(80, 100, 8, 18, 3), c, shade=None, sw=4))


def teddy(x, y):
    b = "#c98b5a"
    return (S(E(x - 12, y - 16, 6), b, shade=None, sw=3.5) + S(E(x + 12, y - 16, 6), b, shade=None, sw=3.5)
            + S(E(x, y + 12, 15, 13), b, shade=None, sw=3.5) + S(E(x, y - 6, 13), b, shade=None, sw=3.5)
            + fill(E(x, y - 2, 5.5, 4), "#f6dcc0") + dot(x, y - 3.5, 1.8) + dot(x - 5, y - 9, 1.8) + dot(x + 5, y - 9, 1.8))


def cookie(x, y):
    return S(E(x, y, 9), "#e0a060", shade=None, sw=3.5) + dot(x - 3, y - 2, 1.8, "#6a3f28") + dot(x + 3, y + 2, 1.8, "#6a3f28") + fill(E(x + 7, y - 6, 4), "#ffffff")


AL, AR = (-10, 0), (10, 0)   # shoulders relative to the neck (x only)
ACTIONS = {
    "idle": dict(arms=[[AL, (46, 78), (44, 94)], [AR, (82, 78), (84, 94)]], legs=std_legs(), face="neutral"),
    "chomp": dict(arms=[[AL, (46, 80), (44, 94)], [AR, (84, 74), (76, 48)]], legs=std_legs(), face="chomp", over=cookie(74, 44)),
    "cry": dict(arms=[[AL, (44, 66), (50, 38)], [AR, (84, 66), (78, 38)]], legs=std_legs(), face="cry"),
    "dead": dict(arms=[[AL, (46, 78), (40, 92)], [AR, (82, 78), (88, 92)]], legs=std_legs(), face="dead", rot=-90),
    "kiss_love": dict(arms=[[AL, (46, 78), (44, 94)], [AR, (84, 70), (80, 50)]], legs=std_legs(), face="kiss_love"),
    "lol": dict(arms=[[AL, (44, 80), (56, 90)], [AR, (84, 80), (72, 90)]], legs=std_legs(), face="lol", head=(60, 34)),
    "mirel_bear": dict(arms=[[AL, (44, 76), (58, 84)], [AR, (84, 76), (70, 84)]], legs=std_legs(), face="happy", over=teddy(64, 80)),
    "rage": dict(arms=[[AL, (42, 60), (40, 42)], [AR, (86, 60), (88, 42)]], legs=std_legs(12), face="rage"),
    "shame_happy": dict(arms=[[AL, (48, 80), (56, 96)], [AR, (80, 80), (72, 96)]], legs=[[(58, 106), (62, 118)], [(70, 106), (66, 118)]],
                        face="shame_happy"),
    "sit_happy": dict(arms=[[AL, (46, 76), (44, 60)], [AR, (82, 76), (86, 60)]], legs=[[(54, 96), (42, 100), (40, 116)], [(66, 96), (52, 102), (52, 118)]],
                      face="happy", hip=(62, 92), back=chair_back(), foot_dir=-1),
    "smile_nervous": dict(arms=[[AL, (46, 78), (44, 94)], [AR, (88, 56), (80, 28)]], legs=std_legs(), face="smile_nervous"),
    "sob": dict(arms=[[AL, (48, 70), (56, 44)], [AR, (80, 70), (72, 44)]], legs=std_legs(), face="sob", head=(64, 38)),
    "suspicious": dict(arms=[[AL, (48, 82), (66, 74)], [AR, (84, 74), (72, 54)]], legs=std_legs(), face="suspicious"),
    "sweat_smile": dict(arms=[[AL, (46, 78), (44, 94)], [AR, (90, 54), (82, 26)]], legs=std_legs(), face="sweat_smile"),
    "wow": dict(arms=[[AL, (40, 52), (34, 30)], [AR, (88, 52), (94, 30)]], legs=std_legs(12), face="wow",
                extra=sparkles([(20, 20, 9), (108, 18, 8), (112, 54, 6)])),
    "yum": dict(arms=[[AL, (46, 82), (58, 80)], [AR, (84, 80), (72, 86)]], legs=std_legs(), face="yum"),
    "boss": dict(arms=[[AL, (40, 72), (52, 88)], [AR, (88, 72), (76, 88)]], legs=std_legs(13), face="boss"),
    "jump": dict(arms=[[AL, (42, 50), (38, 30)], [AR, (86, 50), (90, 30)]], legs=[[(56, 104), (44, 108), (48, 118)], [(72, 104), (84, 108), (80, 118)]],
                 face="happy", neck=(64, 50), hip=(64, 84), head=(64, 28), extra=motion(64, 118, 3, 8, True, 10)),
    "sit": dict(arms=[[AL, (46, 80), (50, 96)], [AR, (82, 80), (76, 96)]], legs=[[(54, 96), (42, 100), (40, 116)], [(66, 96), (52, 102), (52, 118)]],
                face="neutral", hip=(62, 92), back=chair_back(), foot_dir=-1),
    "hello": dict(arms=[[AL, (46, 78), (44, 94)], [AR, (90, 56), (94, 32)]], legs=std_legs(), face="happy",
                  extra=L([(104, 22), (110, 30), (108, 40)], "#a9a9bc", 4, raw=True) + L([(112, 16), (120, 28), (116, 44)], "#a9a9bc", 4, raw=True)),
    "walk": dict(arms=[[AL, (56, 78), (66, 92)], [AR, (76, 78), (64, 94)]], legs=[[(60, 106), (50, 118)], [(68, 106), (78, 118)]], face="neutral",
                 neck=(66, 58)),
    "run": dict(arms=[[AL, (52, 70), (40, 62)], [AR, (84, 76), (92, 62)]], legs=[[(60, 104), (44, 110), (36, 104)], [(70, 104), (80, 112), (88, 118)]],
                face="happy", neck=(70, 58), hip=(62, 92), head=(74, 36), extra=motion(30, 70, 3, 14)),
    "dance1": dict(arms=[[AL, (48, 80), (56, 96)], [AR, (88, 50), (98, 28)]], legs=[[(58, 106), (48, 118)], [(70, 106), (82, 112)]], face="laugh",
                   extra=note(24, 40, 1.0) + note(104, 74, 0.8)),
    "weave": dict(arms=[[AL, (38, 52), (26, 36)], [AR, (90, 52), (102, 36)]], legs=std_legs(), face="happy",
                  extra=L([(14, 36), (16, 26), (24, 20)], "#a9a9bc", 4, raw=True) + L([(114, 36), (112, 26), (104, 20)], "#a9a9bc", 4, raw=True)),
    "wow_head": dict(arms=[[AL, (40, 52), (46, 26)], [AR, (88, 52), (82, 26)]], legs=std_legs(), face="surprised"),
}


def build():
    for name in EXPRESSIONS:
        write(f"icons/expressions/{name}.svg", doc((0, 0, 128, 128), expression_icon(name)))
    for name, p in ACTIONS.items():
        write(f"icons/actions/{name}.svg", doc((0, 0, 128, 128), figure(p, p["face"], p.get("extra", ""), p.get("rot", 0))))
    return len(EXPRESSIONS), len(ACTIONS)


if __name__ == "__main__":
    print(build())
