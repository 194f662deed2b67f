"""The two avatar bodies (girl and boy), their face parts and the node tree they hang on.

Coordinates here are SVG ones (y grows downwards); every piece lives in the frame of the node
that carries it, whose origin is the joint the node turns about. All pieces that can sit on one
node share one viewBox, its slot, so a garment drawn for a slot fits every body."""
from svgkit import *

# slot name -> viewBox (x, y, w, h) in the node's own units
SLOTS = {
    "head": (-260, -470, 520, 770),
    "torso": (-260, -420, 520, 600),
    "pelvis": (-130, -70, 260, 270),
    "uparm": (-50, -45, 100, 175),
    "forearm": (-45, -25, 90, 130),
    "hand": (-35, -20, 70, 75),
    "thigh": (-50, -35, 100, 160),
    "shin": (-48, -25, 96, 140),
    "foot": (-58, -96, 145, 172),
    "eye": (-42, -50, 84, 100),
    "brow": (-40, -24, 80, 48),
    "mouth": (-55, -40, 110, 80),
    "nose": (-22, -18, 44, 36),
    "cheeks": (-150, -30, 300, 60),
}

PIECES = {}   # resource path (no extension) -> (slot, svg content)


FOOT_SCALE = 1.15   # shoes a little big, as children draw them, and readable on a small stage


def piece(rel, slot, content):
    if slot == "foot":
        content = group(content, f"scale({FOOT_SCALE})")
    PIECES[rel] = (slot, content)
    return rel


# ---------------------------------------------------------------- body skin pieces
FACE_HALF = [(0, -338), (82, -330), (140, -298), (171, -238), (177, -175), (167, -115), (140, -64), (100, -30), (50, -12), (0, -8)]


def head_skin():
    out = []
    for sx in (1, -1):
        ear = ellipse_pts(170 * sx, -162, 26, 34, 10)
        out.append(shape(ear, light=(0.35, 0.2), k=(0.8, 0.82)))
        out.append(line([(166 * sx, -180), (180 * sx, -166), (170 * sx, -146)], sw=SW_FINE, opacity=0.55))
    face = mirror_pts(FACE_HALF)
    out.append(shape(face, light=(0.32, 0.2), k=(0.9, 0.9)))
    return "".join(out)


def torso_skin(boy):
    w = 6 if boy else 0
    half = [(0, -232), (52 + w, -230), (84 + w, -218), (96 + w, -192), (92 + w, -150), (82 + w, -90),
            (76 + w, -30), (80 + w, 14), (62 + w, 30), (0, 32)]
    neck = [(-26, -268, 1), (26, -268, 1), (28, -212), (0, -204), (-28, -212)]
    return (shape(neck, light=(0.2, 0.2), k=(0.7, 1.0)) + shape(mirror_pts(half), light=(0.3, 0.15), k=(0.86, 0.88))
            + line([(-16, -214), (0, -208), (16, -214)], sw=SW_FINE, opacity=0.4))


def capsule(top, bottom, w_top, w_bottom):
    mid = (top + bottom) / 2
    return [(0, top - 2), (w_top * 0.8, top + 5), (w_top, top + 25), ((w_top + w_bottom) / 2, mid + 10),
            (w_bottom, bottom - 14), (0, bottom + 2), (-w_bottom, bottom - 14), (-(w_top + w_bottom) / 2, mid + 10),
            (-w_top, top + 25), (-w_top * 0.8, top + 5)]


UPARM = capsule(-24, 114, 23, 21)
FOREARM = capsule(-14, 94, 20, 18)
THIGH = capsule(-26, 122, 28, 23)
SHIN = capsule(-14, 98, 23, 20)
HAND = [(0, -8), (20, -5), (27, 15), (25, 35), (11, 48), (-8, 47), (-22, 36), (-27, 16), (-20, -5)]
FOOT = [(-22, -14), (14, -14), (26, 10), (48, 26), (50, 44), (30, 52), (-22, 52), (-28, 20)]


def limb(pts, open_top=False):
    """A limb segment; an open top leaves out the outline of its upper cap, so the segment
    laid over its parent's end reads as one bending limb instead of a jointed doll."""
    if not open_top:
        return shape(pts, light=(0.25, 0.1), k=(0.74, 0.97))
    return open_shape(pts, k=(0.74, 0.97))


def hand_skin():
    return shape(HAND, light=(0.3, 0.2), k=(0.8, 0.84)) + line([(-4, 12), (4, 22), (2, 32)], sw=5, opacity=0.5)


# ---------------------------------------------------------------- face parts (eye slot etc.)
EYE_RX, EYE_RY = 29, 37
LID_COVER = ellipse_pts(0, 0, EYE_RX + 6, EYE_RY + 6, 14)
DARK = "#2b1f2e"
MOUTH_IN = "#7a2f45"
TONGUE = "#ff8a9a"
BLUSH = "#ff8fa8"
TEAR = "#7fd0ff"


def eye_white():
    return ellipse(0, 0, EYE_RX, EYE_RY, "#ffffff", OUT, SW_FINE)


def eye_iris():
    return (circle(4, 5, 21, SHADE) + circle(2.5, 2.5, 18, WHITE) +
            circle(4, 5, 21, "none", OUT, 3))


def pupil(kind):
    if kind == "small":
        return circle(5, 6, 7, DARK) + circle(2, 3, 2.5, "#ffffff")
    if kind == "heart":
        d = "M5 26 C-26 6 -22 -16 -7 -16 C0 -16 4 -10 5 -6 C6 -10 10 -16 17 -16 C32 -16 36 6 5 26 Z"
        return path(d, fill="#ff4d6d", stroke=OUT, sw=3) + circle(-6, -7, 4, "#ffffff")
    return circle(5, 6, 12, DARK) + circle(-3, -3, 6.5, "#ffffff") + circle(12, 13, 3, "#ffffff")


def lashes(side):
    c = line([(-27, -18), (-12, -34), (6, -37), (24, -28), (31, -18)], sw=7)
    c += line([(24, -28), (36, -36)], sw=6) + line([(29, -20), (42, -24)], sw=6)
    return c if side == "r" else flip_x(c)


def lid(kind, side="r"):
    if kind == "open":
        return ""
    cover = path(smooth(LID_COVER), fill=WHITE)
    if kind == "half":
        top = [(-33, 0, 1), (-30, -24), (-16, -39), (0, -42), (16, -39), (30, -24), (33, 0, 1)]
        return path(smooth(top), fill=WHITE) + line([(-30, -2), (0, 2), (30, -2)], sw=SW_FINE)
    if kind == "closed":
        return cover + line([(-22, 0), (0, 10), (22, 0)], sw=SW_FINE)
    if kind == "happy":
        return cover + line([(-22, 8), (0, -10), (22, 8)], sw=SW_FINE)
    if kind == "squeeze":
        c = cover + line([(-18, -14), (16, 0), (-18, 14)], sw=SW_FINE)
        return c if side == "r" else flip_x(c)
    if kind == "x":
        return cover + line([(-16, -16), (16, 16)], sw=SW_FINE) + line([(16, -16), (-16, 16)], sw=SW_FINE)
    raise ValueError(kind)


def brow(kind, side="r", boy=False):
    sw = 11 if boy else 9
    pts = {
        "normal": [(-18, 4), (0, -4), (18, 2)],
        "up": [(-18, -4), (0, -14), (18, -6)],
        "sad": [(-18, -8), (0, -2), (18, 6)],
        "angry": [(-18, 8), (0, 2), (18, -8)],
        "flat": [(-18, 2), (18, 2)],
    }[kind]
    # on the right eye the inner end of the brow is its left (-x) end
    c = line(pts, stroke=OUT, sw=sw)
    return c if side == "r" else flip_x(c)


def mouth(kind):
    if kind == "smile":
        return line([(-17, -3), (0, 8), (17, -3)], sw=SW_FINE)
    if kind == "happy":
        d = smooth([(-25, -6, 1), (25, -6, 1), (14, 14), (0, 20), (-14, 14)])
        return (path(d, fill=MOUTH_IN) + ellipse(2, 12, 11, 6, TONGUE) + path(d, stroke=OUT, sw=SW_FINE))
    if kind == "laugh":
        d = smooth([(-32, -10, 1), (32, -10, 1), (20, 18), (0, 28), (-20, 18)])
        return (path(d, fill=MOUTH_IN) + ellipse(2, 18, 15, 8, TONGUE) +
                path(smooth([(-28, -8, 1), (28, -8, 1), (20, -1), (-20, -1)]), fill="#ffffff") +
                path(d, stroke=OUT, sw=SW_FINE))
    if kind == "sad":
        return line([(-17, 8), (0, -3), (17, 8)], sw=SW_FINE)
    if kind == "angry":
        d = smooth([(-24, -4), (0, -9), (24, -4), (22, 9), (0, 5), (-22, 9)])
        return (path(d, fill="#ffffff") + line([(-22, 2), (22, 2)], sw=3) + path(d, stroke=OUT, sw=SW_FINE))
    if kind == "o":
        return ellipse(2, 4, 11, 15, MOUTH_IN, OUT, SW_FINE)
    if kind == "scared":
        d = smooth([(-24, -2), (-12, -8), (0, -2), (12, -8), (24, -2), (20, 14), (0, 16), (-20, 14)])
        return path(d, fill=MOUTH_IN) + path(d, stroke=OUT, sw=SW_FINE)
    if kind == "cry":
        d = smooth([(-26, 10), (0, -8), (26, 10), (16, 26), (0, 28), (-16, 26)])
        return path(d, fill=MOUTH_IN) + ellipse(0, 22, 10, 5, TONGUE) + path(d, stroke=OUT, sw=SW_FINE)
    if kind == "kiss":
        return line([(-4, -12), (8, -8), (2, 0), (9, 8), (-4, 12)], sw=SW_FINE)
    if kind == "tiny":
        return ellipse(2, 3, 6, 8, MOUTH_IN, OUT, 5)
    if kind == "smirk":
        return line([(-16, 2), (4, 7), (19, -6)], sw=SW_FINE)
    if kind == "hmm":
        return line([(-13, 4), (3, 2), (15, -1)], sw=SW_FINE)
    if kind == "yum":
        tongue = smooth([(2, 2), (20, 1), (20, 14), (11, 20), (4, 12)])
        return (path(tongue, fill=TONGUE, stroke=OUT, sw=5) + line([(-19, -4), (0, 6), (19, -4)], sw=SW_FINE))
    if kind == "nervous":
        return line([(-22, 3, 1), (-11, -4, 1), (0, 3, 1), (11, -4, 1), (22, 3, 1)], sw=SW_FINE)
    if kind == "wobbly":
        return line([(-18, 4), (-8, -2), (2, 4), (12, -2), (20, 3)], sw=SW_FINE)
    raise ValueError(kind)


def nose():
    return line([(2, -9), (10, 1), (1, 6)], sw=5, opacity=0.6)


def cheeks(kind):
    if kind == "none":
        return ""
    if kind == "soft":
        return ellipse(-112, 0, 24, 13, BLUSH, opacity=0.45) + ellipse(100, 0, 24, 13, BLUSH, opacity=0.45)
    c = ellipse(-112, 0, 30, 16, "#ff6f8e", opacity=0.7) + ellipse(100, 0, 30, 16, "#ff6f8e", opacity=0.7)
    for x in (-112, 100):
        for dx in (-12, 0, 12):
            c += line([(x + dx - 3, -6), (x + dx + 4, 6)], stroke="#d94c6e", sw=3)
    return c


def heart(cx, cy, s, fill="#ff4d6d", sw=4):
    d = (f"M{cx} {cy + 14 * s} C{cx - 18 * s} {cy + 2 * s} {cx - 16 * s} {cy - 11 * s} {cx - 7 * s} {cy - 11 * s} "
         f"C{cx - 2 * s} {cy - 11 * s} {cx} {cy - 7 * s} {cx} {cy - 4 * s} C{cx} {cy - 7 * s} {cx + 2 * s} {cy - 11 * s} "
         f"{cx + 7 * s} {cy - 11 * s} C{cx + 16 * s} {cy - 11 * s} {cx + 18 * s} {cy + 2 * s} {cx} {cy + 14 * s} Z")
    return path(d, fill=fill, stroke=OUT, sw=sw)


def star(cx, cy, r, fill="#ffd84d", sw=4):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a), 1))
    return path(smooth(pts), fill=fill, stroke=OUT, sw=sw)


def drop(cx, cy, s, fill=TEAR):
    d = smooth([(cx, cy - 16 * s, 1), (cx + 9 * s, cy), (cx, cy + 8 * s), (cx - 9 * s, cy)])
    return path(d, fill=fill, stroke=OUT, sw=4) + ellipse(cx - 3 * s, cy, 2.5 * s, 3.5 * s, "#ffffff")


def fx(kind):
    """Extras floating around the head (head frame)."""
    if kind == "none":
        return ""
    if kind == "sweat":
        return drop(165, -290, 1.6)
    if kind == "tears":
        return drop(88, -112, 1.1) + drop(-30, -104, 0.9)
    if kind == "sob":
        c = ""
        for x in (70, -46):
            c += path(smooth([(x - 14, -128), (x + 14, -128), (x + 16, -20), (x, -6), (x - 16, -20)]), fill=TEAR,
                      stroke=OUT, sw=4, opacity=0.85)
        return c
    if kind == "hearts":
        return heart(150, -330, 1.3) + heart(196, -270, 0.9) + heart(120, -395, 0.8)
    if kind == "anger":
        c = ""
        for a in range(4):
            ang = math.pi / 4 + a * math.pi / 2
            x, y = 160 + 20 * math.cos(ang), -320 + 20 * math.sin(ang)
            c += line([(x + 14 * math.cos(ang - 0.9), y + 14 * math.sin(ang - 0.9)), (x, y),
                       (x + 14 * math.cos(ang + 0.9), y + 14 * math.sin(ang + 0.9))], stroke="#e8384f", sw=8)
        return c
    if kind == "zzz":
        c = ""
        for (x, y, s) in ((150, -330, 1.0), (195, -390, 0.75), (228, -436, 0.55)):
            c += line([(x - 16 * s, y - 16 * s, 1), (x + 16 * s, y - 16 * s, 1), (x - 16 * s, y + 16 * s, 1),
                       (x + 16 * s, y + 16 * s, 1)], stroke="#6c7bd9", sw=8 * s + 2)
        return c
    if kind == "think":
        return (circle(150, -300, 9, "#ffffff", OUT, 4) + circle(178, -340, 14, "#ffffff", OUT, 4) +
                ellipse(214, -400, 38, 28, "#ffffff", OUT, 5) +
                circle(200, -402, 5, "#b9b9c9") + circle(215, -402, 5, "#b9b9c9") + circle(230, -402, 5, "#b9b9c9"))
    if kind == "sparkle":
        return star(-175, -330, 24) + star(180, -350, 30) + star(205, -270, 16)
    if kind == "question":
        return (line([(150, -365), (162, -385), (186, -385), (194, -362), (172, -340), (172, -322)], stroke="#6c7bd9", sw=12)
                + circle(172, -298, 7, "#6c7bd9"))
    if kind == "shock":
        c = ""
        for (x0, y0, x1, y1) in ((-150, -360, -182, -392), (-118, -380, -130, -420), (150, -360, 182, -392),
                                 (118, -380, 130, -420)):
            c += line([(x0, y0), (x1, y1)], stroke=OUT, sw=7)
        return c
    raise ValueError(kind)


# ---------------------------------------------------------------- the node tree
# (name, parent path, position, rotation, slot, sprite, order); positions in the parent's frame.
HEAD_POS = (0, -240)
EYE1, EYE2 = (70, -160), (-46, -160)


def model_nodes(sex):
    boy = sex == "boy"
    sh = 94 if boy else 88
    b = "models/body/"
    f = "models/face/"
    n = []

    def add(name, parent, pos=(0, 0), rot=0.0, slot=None, sprite=None, order=0):
        n.append(dict(name=name, parent=parent, pos=pos, rot=rot, slot=slot, sprite=sprite, order=order))

    add("body", "")
    for leg, x, o in (("leg2", -40, 20), ("leg1", 40, 30)):
        p = "body/" + leg
        k = leg[-1]
        add(leg, "body", (x, -255), 0, "thigh", None, 0)
        add("skin", p, slot="thigh", sprite=b + "thigh", order=o)
        add("pants" + k, p, slot="thigh", sprite=None, order=o + 1)
        add("shin" + k, p, (0, 108), 0, "shin", None, 0)
        q = p + "/shin" + k
        add("skin", q, slot="shin", sprite=b + "shin", order=o + 2)
        add("foot" + k, q, (0, 84), 0, "foot", None, 0)
        r = q + "/foot" + k
        add("skin", r, slot="foot", sprite=b + "foot", order=o + 3)
        add("shoe" + k, r, slot="foot", sprite=None, order=o + 4)
        add("shoe_details" + k, r, slot="foot", sprite=None, order=o + 5)
        add("pants_down" + k, q, slot="shin", sprite=None, order=o + 6)
    add("pants", "body", (0, -268), 0, "pelvis", None, 40)
    add("torso", "body", (0, -270))
    t = "body/torso"
    add("dress_wings", t, slot="torso", order=18)   # over long hair, under the body
    add("skin", t, slot="torso", sprite=f"models/{sex}/torso", order=50)
    add("dress", t, slot="torso", order=52)
    add("accesories", t, slot="torso", order=54)
    add("head", t, HEAD_POS)
    h = t + "/head"
    add("hair_bottom", h, slot="head", order=15)
    add("hair_under", h, slot="head", order=17)   # over hair_bottom, so a back of the head hides the lengths' top
    add("hat_under", h, slot="head", order=14)
    add("skin", h, slot="head", sprite=b + "head", order=62)
    add("cheeks", h, (12, -100), 0, "cheeks", f + "cheeks_soft", 63)
    for e, pos, side in (("eye1", EYE1, "r"), ("eye2", EYE2, "l")):
        add(e, h, pos)
        add("white", h + "/" + e, slot="eye", sprite=f + "eye_white", order=64)
        add("eyes_color", h + "/" + e, slot="eye", sprite=f + "eye_iris", order=65)
        add("pupil", h + "/" + e, slot="eye", sprite=f + "pupil", order=66)
        if not boy:
            add("lashes", h + "/" + e, slot="eye", sprite=f + "lashes_" + side, order=67)
        add("skin", h + "/" + e, slot="eye", sprite=f + "lid_open", order=68)
        # brows are drawn over the fringe, so a face reads under any hair
        add("brow" + e[-1], h, (pos[0], -222), 0, "brow", f + ("brow_boy_normal_" if boy else "brow_normal_") + side, 74)
    add("nose", h, (20, -118), 0, "nose", f + "nose", 70)
    add("mouth", h, (12, -80), 0, "mouth", f + "mouth_smile", 71)
    add("hair_over", h, slot="head", order=72)
    add("hair_shades", h, slot="head", order=73)
    add("glasses", h, slot="head", order=76)
    add("hat_over", h, slot="head", order=78)
    add("fx", h, slot="head", sprite=f + "fx_none", order=79)
    for arm, x, o, rot in (("arm2", -sh, 80, 6), ("arm1", sh, 90, -6)):
        p = t + "/" + arm
        k = arm[-1]
        add(arm, t, (x, -205), rot)
        add("skin", p, slot="uparm", sprite=b + "uparm", order=o)
        add("dressArm%s_A" % k, p, slot="uparm", order=o + 1)
        add("forearm" + k, p, (0, 102), 0)
        q = p + "/forearm" + k
        add("skin", q, slot="forearm", sprite=b + "forearm", order=o + 2)
        add("dressArm%s_B" % k, q, slot="forearm", order=o + 3)
        add("hand" + k, q, (0, 86), 0)
        add("skin", q + "/hand" + k, slot="hand", sprite=b + "hand", order=o + 4)
    return n


def make_body_pieces():
    b, f = "models/body/", "models/face/"
    piece(b + "head", "head", head_skin())
    piece("models/girl/torso", "torso", torso_skin(False))
    piece("models/boy/torso", "torso", torso_skin(True))
    piece(b + "uparm", "uparm", limb(UPARM))
    piece(b + "forearm", "forearm", limb(FOREARM, True))
    piece(b + "hand", "hand", hand_skin())
    piece(b + "thigh", "thigh", limb(THIGH))
    piece(b + "shin", "shin", limb(SHIN, True))
    piece(b + "foot", "foot", shape(FOOT, light=(0.3, 0.2), k=(0.84, 0.8)))
    piece(f + "eye_white", "eye", eye_white())
    piece(f + "eye_iris", "eye", eye_iris())
    for k in ("normal", "small", "heart"):
        piece(f + ("pupil" if k == "normal" else "pupil_" + k), "eye", pupil(k))
    for s in ("r", "l"):
        piece(f + "lashes_" + s, "eye", lashes(s))
    for k in ("open", "half", "closed", "happy", "x"):
        piece(f + "lid_" + k, "eye", lid(k))
    for s in ("r", "l"):
        piece(f + "lid_squeeze_" + s, "eye", lid("squeeze", s))
    for k in ("normal", "up", "sad", "angry", "flat"):
        for s in ("r", "l"):
            piece(f + "brow_%s_%s" % (k, s), "brow", brow(k, s))
            piece(f + "brow_boy_%s_%s" % (k, s), "brow", brow(k, s, True))
    for k in ("smile", "happy", "laugh", "sad", "angry", "o", "scared", "cry", "kiss", "tiny", "smirk", "hmm",
              "yum", "nervous", "wobbly"):
        piece(f + "mouth_" + k, "mouth", mouth(k))
    piece(f + "nose", "nose", nose())
    for k in ("none", "soft", "red"):
        piece(f + "cheeks_" + k, "cheeks", cheeks(k))
    for k in ("none", "sweat", "tears", "sob", "hearts", "anger", "zzz", "think", "sparkle", "question", "shock"):
        piece(f + "fx_" + k, "head", fx(k))
