"""Garments for the avatars: every piece drawn in its slot's frame (see body.SLOTS).
Tinted pieces are white with light grey shading; "notint" pieces carry their own colours."""
from svgkit import *
from body import drop, heart, star

FOLD = 0.45          # opacity of fold and seam lines drawn over a piece


def fold(points, sw=5):
    return line(points, sw=sw, opacity=FOLD)


def width_at(half, y):
    """Half width of a symmetric outline (its right half, top to bottom) at height y."""
    best = None
    for a, b in zip(half, half[1:]):
        (x0, y0), (x1, y1) = a[:2], b[:2]
        if (y0 - y) * (y1 - y) <= 0 and y0 != y1:
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0)
            best = x if best is None else max(best, x)
    return best or 0


def stripes(half, ys, thick, color=SHADE, margin=5):
    out = []
    for y in ys:
        w = width_at(half, y) - margin
        if w > 4:
            out.append(f'<path d="M{fmt(-w)} {fmt(y)}L{fmt(w)} {fmt(y)}" stroke="{color}" stroke-width="{fmt(thick)}" fill="none"/>')
    return "".join(out)


def sym_shape(half, **kw):
    return shape(mirror_pts(half), **kw)


def outline_only(half):
    return path(smooth(mirror_pts(half)), stroke=OUT, sw=SW)


# ============================================================== hair (head frame)
def hair_long_A():
    pts = [(-176, -96, 1), (-190, -170), (-188, -270), (-146, -350), (-66, -392), (30, -394), (112, -370),
           (168, -316), (192, -226), (192, -150), (176, -84, 1), (166, -120), (158, -160), (150, -205),
           (136, -258), (104, -236, 1), (78, -268), (40, -238, 1), (8, -272), (-28, -240, 1), (-60, -270),
           (-98, -246, 1), (-132, -264), (-152, -210), (-158, -150), (-166, -120)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.9))
    c += fold([(-60, -372), (-100, -330), (-120, -282)]) + fold([(60, -374), (100, -334), (116, -290)])
    c += fold([(-176, -200), (-172, -110)]) + fold([(178, -200), (176, -100)])
    return c


def hair_long_B():
    pts = [(0, -396), (120, -372), (200, -296), (220, -170), (214, -40), (198, 40, 1), (0, 44), (-198, 40, 1),
           (-214, -40), (-220, -170), (-200, -296), (-120, -372)]
    # no outline along the bottom: the long lengths (piece D) carry on from here as one mass
    rim = [pts[i] for i in (5, 4, 3, 2, 1, 0, 11, 10, 9, 8, 7)]
    return shape(pts, light=(0.3, 0.0), k=(0.92, 1.0), stroke=None) + line(rim, sw=SW)


def hair_long_D():
    pts = [(-190, -60), (190, -60), (199, 40), (190, 150), (150, 214, 1), (124, 176), (70, 206, 1), (0, 180),
           (-70, 206, 1), (-124, 176), (-150, 214, 1), (-190, 150), (-199, 40)]
    return shape(pts, light=(0.3, 0.1), k=(0.9, 0.92)) + fold([(-150, 40), (-140, 190)]) + fold([(150, 40), (140, 190)])


def hair_shine():
    return (path(smooth([(-120, -340), (-60, -372), (-40, -360), (-100, -328), (-128, -300)], closed=True),
                 fill="#ffffff", opacity=0.55))


def hair_pigtails_A():
    pts = [(-170, -170, 1), (-186, -250), (-150, -340), (-70, -388), (30, -392), (120, -364), (176, -300),
           (190, -220), (180, -160, 1), (160, -200), (140, -250), (90, -282), (30, -296), (-20, -290),
           (-60, -262), (-100, -230, 1), (-110, -262), (-146, -222)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(0, -380), (-40, -330), (-70, -290)]) + fold([(80, -368), (120, -320), (150, -260)])
    return c


def hair_pigtails_B():
    c = ""
    for sx in (1, -1):
        pts = [(176 * sx, -270), (224 * sx, -262), (262 * sx, -200), (266 * sx, -100), (246 * sx, -10),
               (214 * sx, 36, 1), (212 * sx, -30), (190 * sx, -110), (176 * sx, -200)]
        c += shape(pts if sx > 0 else [(p[0], p[1]) + tuple(p[2:]) for p in pts], light=(0.2, 0.1), k=(0.8, 0.94))
        c += fold([(220 * sx, -220), (236 * sx, -120), (228 * sx, -30)])
    back = [(0, -392), (120, -370), (190, -300), (206, -200), (190, -150, 1), (-190, -150, 1), (-206, -200),
            (-190, -300), (-120, -370)]
    return shape(back, light=(0.3, 0.2), k=(0.92, 0.9)) + c


def hair_pigtails_C():
    c = ""
    for sx in (1, -1):
        c += ellipse(196 * sx, -262, 22, 26, "#ff5fa2", OUT, 6) + circle(190 * sx, -270, 6, "#ffd0e4")
    return c


def hair_bun_A():
    bun = ellipse_pts(0, -418, 64, 50, 12)
    pts = [(-176, -150, 1), (-188, -250), (-154, -336), (-76, -380), (20, -386), (110, -362), (170, -300),
           (190, -220), (180, -150, 1), (160, -220), (120, -280), (60, -300), (0, -304), (-70, -298),
           (-130, -270), (-160, -220)]
    c = shape(bun, light=(0.3, 0.2), k=(0.86, 0.84)) + fold([(-40, -438), (0, -450), (40, -436)])
    c += shape(pts, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(-110, -350), (-60, -318), (0, -310)]) + fold([(120, -340), (80, -316), (30, -310)])
    return c


def flower(cx, cy, r, petal="#ffd43b", mid="#ff922b", sw=5):
    c = ""
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        c += circle(cx + r * math.cos(a), cy + r * math.sin(a), r * 0.72, petal, OUT, sw)
    return c + circle(cx, cy, r * 0.6, mid, OUT, sw)


def hair_bun_C():
    return flower(74, -430, 20)


def scallop(cx, cy, rx, ry, n, bump, start=0.0, jitter=0.0):
    """Outline of a cloud of curls: n bumps around an ellipse."""
    pts = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a), 1))
        a2 = a + math.pi / n
        k = 1 + bump + (jitter if i % 2 else -jitter)
        pts.append((cx + rx * k * math.cos(a2), cy + ry * k * math.sin(a2)))
    return pts


def hair_curly_A():
    cap = [(-186, -170, 1), (-196, -260), (-164, -344), (-86, -400), (10, -412), (104, -392), (176, -334),
           (204, -250), (196, -170, 1), (170, -230), (150, -266, 1), (124, -240), (100, -280, 1), (66, -252),
           (36, -290, 1), (0, -258), (-34, -292, 1), (-70, -256), (-104, -286, 1), (-132, -246), (-158, -270, 1),
           (-170, -220)]
    c = shape(cap, light=(0.3, 0.15), k=(0.9, 0.88))
    for (x, y) in ((-120, -350), (-40, -370), (50, -372), (130, -340), (-160, -300), (170, -290)):
        c += line([(x - 16, y + 6), (x, y - 8), (x + 16, y + 6)], sw=5, opacity=FOLD)
    return c


def hair_curly_B():
    pts = scallop(0, -180, 232, 236, 11, 0.1, start=0.2)
    pts = [p for p in pts if p[1] < 60]
    return shape(pts, light=(0.3, 0.12), k=(0.93, 0.93))


def hair_curly_C():
    band = [(-180, -262), (-120, -352), (0, -388), (120, -352), (180, -262), (164, -248), (110, -328), (0, -360),
            (-110, -328), (-164, -248)]
    return path(smooth(band), fill="#ffd43b", stroke=OUT, sw=6) + flower(150, -318, 16, "#ff6b9a", "#ffe066")


def hair_tousled_A():
    pts = [(-170, -190, 1), (-186, -270), (-166, -326), (-178, -352, 1), (-130, -370), (-120, -402, 1), (-60, -392),
           (-20, -428, 1), (20, -400), (80, -420, 1), (110, -384), (170, -380, 1), (172, -330), (198, -300, 1),
           (186, -240), (174, -190, 1), (158, -240), (140, -276), (112, -262, 1), (80, -290), (40, -262, 1),
           (0, -292), (-40, -264, 1), (-80, -292), (-120, -266, 1), (-150, -250)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(-60, -370), (-40, -320)]) + fold([(40, -372), (60, -320)]) + fold([(130, -350), (120, -310)])
    return c


def hair_sidepart_A():
    pts = [(-172, -180, 1), (-186, -262), (-164, -336), (-100, -384), (-10, -400), (90, -390), (160, -352),
           (196, -290), (192, -220), (176, -176, 1), (164, -236), (140, -272), (90, -290), (40, -286),
           (-10, -300), (-40, -330, 1), (-70, -290), (-120, -262), (-150, -230)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(-40, -330), (-30, -380)], 6) + fold([(20, -360), (100, -330), (150, -290)]) + fold([(-80, -340), (-130, -300)])
    return c


def hair_sidepart_C():
    return (path(smooth([(20, -378), (110, -360), (150, -330), (120, -336), (30, -360)]), fill="#ffffff", opacity=0.5)
            + path(smooth([(-150, -300), (-110, -352), (-96, -346), (-136, -296)]), fill="#ffffff", opacity=0.4))


def hair_curlyshort_A():
    top = []
    n = 12
    for i in range(n + 1):
        a = math.pi * (0.94 + 1.12 * i / n)
        top.append((6 + 192 * math.cos(a), -262 + 140 * math.sin(a), 1))
        if i < n:
            b = math.pi * (0.94 + 1.12 * (i + 0.5) / n)
            top.append((6 + 214 * math.cos(b), -262 + 158 * math.sin(b)))
    line_ = [(168, -236), (130, -262, 1), (100, -250), (64, -274, 1), (30, -258), (-6, -278, 1), (-40, -258),
             (-80, -274, 1), (-114, -254), (-150, -264, 1), (-168, -226)]
    pts = [(-176, -190, 1)] + top + [(186, -190, 1)] + line_
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.86))
    for (x, y) in ((-100, -340), (-20, -360), (60, -358), (130, -330)):
        c += line([(x - 14, y + 8), (x, y - 6), (x + 14, y + 8)], sw=5, opacity=FOLD)
    return c


def hair_curlyshort_B():
    pts = scallop(0, -230, 204, 180, 12, 0.1, start=0.25)
    pts = [p for p in pts if p[1] < -60]
    return shape(pts, light=(0.3, 0.15), k=(0.92, 0.92))


def hair_ponytail_A():
    pts = [(-168, -200, 1), (-186, -270), (-160, -340), (-90, -388), (0, -400), (100, -384), (168, -330),
           (194, -260), (184, -196, 1), (168, -236), (140, -270), (100, -288), (50, -294), (10, -300),
           (-50, -284), (-110, -258), (-150, -232)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(-130, -330), (-60, -360), (20, -370)]) + fold([(60, -370), (120, -344)])
    return c


def hair_ponytail_D():
    pts = [(-120, -340), (-196, -360), (-262, -300), (-280, -180), (-262, -40), (-236, 60, 1), (-226, -40),
           (-222, -160), (-196, -270), (-150, -290)]
    return shape(pts, light=(0.2, 0.1), k=(0.82, 0.95)) + fold([(-240, -300), (-252, -160), (-244, -40)])


def hair_ponytail_C():
    return ellipse(-186, -332, 20, 30, "#4dabf7", OUT, 6) + circle(-190, -340, 6, "#d0ebff")


def hair_bob_A():
    pts = [(-190, -60, 1), (-200, -180), (-190, -290), (-140, -364), (-60, -398), (40, -400), (130, -370),
           (186, -300), (204, -190), (198, -60, 1), (166, -50, 1), (156, -150), (140, -236), (120, -262, 1),
           (-130, -262, 1), (-150, -220), (-160, -140), (-158, -50, 1)]
    c = shape(pts, light=(0.3, 0.15), k=(0.9, 0.9))
    c += fold([(-160, -300), (-176, -160)]) + fold([(176, -280), (184, -150)]) + fold([(-100, -262), (-90, -350)]) + fold([(20, -262), (30, -370)])
    return c


def hair_bob_B():
    pts = [(0, -396), (130, -368), (204, -290), (222, -160), (216, -40, 1), (0, -30), (-216, -40, 1), (-222, -160),
           (-204, -290), (-130, -368)]
    return shape(pts, light=(0.3, 0.12), k=(0.92, 0.92))


# ============================================================== dress (torso, arm frames)
TEE = [(0, -212), (32, -238), (62, -236), (100, -220, 1), (110, -190), (104, -140), (96, -80), (94, 0), (96, 40, 1), (0, 44)]
DRESS = [(0, -212), (32, -238), (60, -236), (98, -220, 1), (104, -190), (98, -140), (88, -76), (88, -40),
         (114, 40), (144, 122, 1), (70, 132), (0, 134)]
GOWN = [(0, -210), (34, -238), (60, -236), (98, -220, 1), (104, -190), (96, -140), (86, -76), (86, -40),
        (128, 40), (170, 168, 1), (84, 176), (0, 178)]
SLEEVELESS = [(0, -196), (26, -212), (40, -238, 1), (60, -236, 1), (74, -204), (88, -150), (84, -70), (86, -40),
              (124, 30), (156, 104, 1), (124, 100), (104, 126, 1), (70, 110), (36, 130, 1), (0, 114)]


def neck_trim(y=-212, w=32):
    return line([(-w, -236), (0, y + 10), (w, -236)], sw=5, opacity=FOLD)


def dress_tee_A():
    return sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9)) + neck_trim() + fold([(-60, 30), (-40, 10)]) + fold([(70, -120), (60, -60)])


def dress_dress_A():
    c = sym_shape(DRESS, light=(0.3, 0.1), k=(0.86, 0.92))
    c += line([(-88, -40), (0, -30), (88, -40)], sw=6)
    c += fold([(-30, -10), (-44, 120)]) + fold([(30, -10), (40, 124)]) + fold([(-80, 20), (-106, 110)]) + neck_trim()
    c += circle(0, -150, 6, SHADE, OUT, 4) + circle(0, -110, 6, SHADE, OUT, 4)
    return c


def sleeve_short():
    pts = [(0, -32), (22, -28), (33, -6), (35, 30), (37, 54, 1), (0, 58), (-37, 54, 1), (-35, 30), (-33, -6), (-22, -28)]
    return shape(pts, light=(0.25, 0.1), k=(0.76, 0.95)) + fold([(-30, 44), (30, 44)])


def sleeve_puff():
    pts = [(0, -36), (30, -28), (42, 0), (38, 34), (22, 48), (0, 44), (-22, 48), (-38, 34), (-42, 0), (-30, -28)]
    return (shape(pts, light=(0.28, 0.15), k=(0.8, 0.88)) + fold([(-14, 40), (-10, 10)]) + fold([(14, 40), (12, 10)])
            + line([(-30, 38), (0, 46), (30, 38)], sw=6))


def sleeve_long_up():
    pts = [(0, -32), (25, -28), (31, 0), (30, 60), (28, 104), (18, 118), (0, 122), (-18, 118), (-28, 104), (-30, 60), (-31, 0), (-25, -28)]
    return shape(pts, light=(0.25, 0.1), k=(0.76, 0.97)) + fold([(-14, 92), (10, 98)])


def sleeve_long_low(cuff=True):
    half = [(0, -18), (28, -14), (27, 30), (26, 66), (27, 84, 1), (0, 88)]
    c = open_shape(mirror_pts(half), skip=1)
    if cuff:
        c += line([(-25, 68), (25, 68)], sw=6)
        c += "".join(fold([(x, 70), (x, 84)], 3) for x in (-14, -5, 4, 13))
    return c


def dress_hoodie_A():
    hood = [(-70, -250), (0, -268), (70, -250), (92, -214), (60, -196), (0, -206), (-60, -196), (-92, -214)]
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    c += shape(hood, light=(0.3, 0.2), k=(0.9, 0.8))
    c += line([(-20, -200), (-24, -130)], sw=5) + line([(20, -200), (24, -124)], sw=5)
    c += circle(-24, -126, 6, SHADE, OUT, 4) + circle(24, -120, 6, SHADE, OUT, 4)
    pocket = [(-60, -30, 1), (60, -30, 1), (74, 22, 1), (-74, 22, 1)]
    c += path(smooth(pocket), fill=SHADE2, stroke=OUT, sw=6)
    c += line([(-94, 28), (94, 28)], sw=5, opacity=FOLD)
    return c


def dress_fairy_A():
    c = sym_shape(SLEEVELESS, light=(0.3, 0.1), k=(0.86, 0.92))
    c += line([(-86, -40), (0, -26), (86, -40)], sw=6)
    c += fold([(0, -20), (0, 100)]) + fold([(-60, 0), (-90, 90)]) + fold([(60, 0), (90, 90)])
    c += star(0, -140, 18, fill=SHADE2, sw=4)
    return c


def dress_fairy_D():
    c = ""
    for sx in (1, -1):
        up = [(40 * sx, -200), (120 * sx, -340), (200 * sx, -390), (244 * sx, -350), (232 * sx, -250),
              (160 * sx, -170), (60 * sx, -150)]
        lo = [(50 * sx, -140), (150 * sx, -130), (214 * sx, -80), (210 * sx, -20), (160 * sx, 0), (80 * sx, -70)]
        for pts, col in ((up, "#c9e9ff"), (lo, "#e6d4ff")):
            c += path(smooth(pts), fill=col, opacity=0.9) + path(smooth(pts), stroke=OUT, sw=6)
        c += line([(60 * sx, -190), (150 * sx, -290), (210 * sx, -350)], stroke="#ffffff", sw=6, opacity=0.8)
        c += line([(70 * sx, -130), (150 * sx, -90), (190 * sx, -50)], stroke="#ffffff", sw=5, opacity=0.8)
    return c


def dress_striped_A():
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    c += stripes(TEE, [-180, -130, -80, -30, 20], 20)
    c += outline_only(TEE) + neck_trim()
    return c


def striped_sleeve(up=True):
    if up:
        half = [(0, -32), (25, -28), (31, 0), (30, 60), (28, 104), (18, 118), (0, 122)]
        c = sym_shape(half, light=(0.25, 0.1), k=(0.76, 0.97)) + stripes(half, [0, 50, 96], 20, margin=5)
    else:
        half = [(0, -18), (28, -14), (27, 30), (26, 66), (27, 84, 1), (0, 88)]
        c = sym_shape(half, light=(0.25, 0.1), k=(0.76, 0.97), stroke=None) + stripes(half, [10, 58], 20, margin=5)
        return c + line(mirror_pts(half)[1:], sw=SW)
    return c + outline_only(half)


def dress_shirt_A():
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    c += line([(0, -212), (0, 40)], sw=5)
    for y in (-170, -120, -70, -20):
        c += circle(10, y, 6, SHADE, OUT, 3)
    for sx in (1, -1):
        col = [(0, -212, 1), (34 * sx, -240, 1), (46 * sx, -214), (34 * sx, -176, 1)]
        c += path(smooth(col), fill=WHITE, stroke=OUT, sw=6)
    pocket = [(-78, -150, 1), (-34, -150, 1), (-34, -110), (-56, -98), (-78, -110)]
    c += path(smooth(pocket), fill=SHADE2, stroke=OUT, sw=5)
    return c


def dress_gown_A():
    c = sym_shape(GOWN, light=(0.3, 0.1), k=(0.88, 0.93))
    c += line([(-86, -40), (0, -28), (86, -40)], sw=6)
    # a ruffle along the hem
    pts = []
    for i in range(9):
        x = -166 + i * 41.5
        pts.append((x, 168 - (0 if i in (0, 8) else 4), 1))
        if i < 8:
            pts.append((x + 20.75, 192))
    ruffle = pts + [(166, 150, 1), (-166, 150, 1)]
    c += path(smooth(ruffle), fill=SHADE2, stroke=OUT, sw=6)
    c += fold([(-30, -10), (-60, 150)]) + fold([(30, -10), (60, 150)]) + fold([(0, -20), (0, 150)])
    c += heart(0, -140, 1.2, fill=SHADE2, sw=4) + neck_trim()
    return c


def dress_hero_A():
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    c += circle(0, -130, 44, SHADE2, OUT, 6) + star(0, -130, 32, fill=WHITE, sw=5)
    c += line([(-94, 10), (94, 10)], sw=12) + line([(-94, 10), (94, 10)], stroke=SHADE, sw=4)
    return c + neck_trim()


def dress_hero_D():
    pts = [(-70, -236), (70, -236), (150, -100), (200, 110), (130, 150), (60, 116), (0, 150), (-60, 116),
           (-130, 150), (-200, 110), (-150, -100)]
    return (shape(pts, fill="#ff4d5e", shade="#d6334a", light=(0.3, 0.1), k=(0.88, 0.94))
            + line([(-40, -180), (-80, 110)], stroke="#b02239", sw=5, opacity=0.6)
            + line([(40, -180), (90, 110)], stroke="#b02239", sw=5, opacity=0.6))


# ============================================================== pants (pelvis, thigh, shin frames)
HIPS = [(0, -26), (88, -26, 1), (94, 10), (90, 48, 1), (14, 58, 1), (0, 44, 1)]


def pants_hips(fly=True):
    c = sym_shape(HIPS, light=(0.3, 0.1), k=(0.86, 0.9)) + line([(-90, -6), (90, -6)], sw=5)
    if fly:
        c += fold([(10, -4), (10, 30), (0, 40)])
        c += circle(0, -16, 5, SHADE, OUT, 3)
    return c


def thigh_long():
    # the bottom tucks under the shin piece, so it tapers to the shin's width and stays round
    pts = [(0, -32), (31, -28), (35, 20), (33, 80), (30, 108), (20, 120), (0, 124), (-20, 120), (-30, 108), (-33, 80), (-35, 20), (-31, -28)]
    return shape(pts, light=(0.25, 0.1), k=(0.76, 0.97)) + fold([(-18, 60), (-12, 96)])


def thigh_short(cuff=True):
    half = [(0, -32), (32, -28), (36, 10), (38, 54, 1), (0, 60)]
    c = sym_shape(half, light=(0.25, 0.1), k=(0.76, 0.95))
    if cuff:
        c += line([(-36, 42), (36, 42)], sw=5)
    return c


def shin_long(cuff=True, flare=0):
    half = [(0, -22), (29, -18), (29, 40), (30 + flare, 84, 1), (0, 90)]
    c = open_shape(mirror_pts(half), skip=1)
    if cuff:
        c += line([(-29 - flare, 70), (29 + flare, 70)], sw=5)
    return c


def thigh_tight():
    pts = [(0, -30), (29, -26), (31, 20), (27, 80), (25, 106), (16, 118), (0, 121), (-16, 118), (-25, 106), (-27, 80), (-31, 20), (-29, -26)]
    return shape(pts, light=(0.25, 0.1), k=(0.76, 0.97))


def shin_tight():
    half = [(0, -20), (25, -16), (25, 40), (23, 80, 1), (0, 84)]
    return open_shape(mirror_pts(half), skip=1)


def skirt_A():
    half = [(0, -26), (88, -26, 1), (104, 40), (130, 116, 1), (0, 124)]
    c = sym_shape(half, light=(0.3, 0.1), k=(0.88, 0.92)) + line([(-88, -6), (88, -6)], sw=5)
    for x in (-80, -40, 0, 40, 80):
        c += fold([(x * 0.7, -2), (x, 118)])
    return c


def tutu_A():
    outer = scallop(0, 20, 150, 46, 12, 0.16, start=0.0)
    outer = sorted([p for p in outer if p[1] > 8], key=lambda p: -p[0])
    layer = [(150, 14, 1)] + outer + [(-148, 14, 1)]
    c = shape(layer, light=(0.3, 0.1), k=(0.92, 0.86))
    band = [(-90, -26, 1), (90, -26, 1), (94, 12, 1), (-94, 12, 1)]
    c += path(smooth(band), fill=WHITE, stroke=OUT, sw=6) + fold([(-90, -6), (90, -6)], 4)
    for x in (-100, -50, 0, 50, 100):
        c += fold([(x * 0.5, 20), (x, 56)], 4)
    return c


def cargo_thigh():
    c = thigh_long()
    pocket = [(8, 30, 1), (36, 30, 1), (36, 72), (22, 80), (8, 72)]
    return c + path(smooth(pocket), fill=SHADE2, stroke=OUT, sw=5) + fold([(8, 42), (36, 42)], 4)


def rolled_shin():
    half = [(0, -22), (29, -18), (29, 30), (29, 56, 1), (0, 58)]
    c = open_shape(mirror_pts(half), skip=1)
    cuff = [(-33, 44, 1), (33, 44, 1), (34, 68, 1), (-34, 68, 1)]
    return c + path(smooth(cuff), fill=SHADE2, stroke=OUT, sw=6)


# ============================================================== shoes (foot frame, ankle at 0,0)
def shoe_sneaker_A():
    pts = [(-30, -18), (12, -20), (28, 2), (54, 18), (66, 40), (58, 56, 1), (-32, 56, 1), (-38, 30)]
    return shape(pts, light=(0.3, 0.2), k=(0.84, 0.8)) + fold([(24, 6), (36, 30)])


def shoe_sneaker_B():
    sole = [(-37, 40, 1), (64, 40, 1), (62, 58, 1), (-34, 58, 1)]
    c = path(smooth(sole), fill="#ffffff", stroke=OUT, sw=6)
    c += path(smooth([(40, 40, 1), (64, 40, 1), (60, 24)]), fill="#ffffff", stroke=OUT, sw=5)
    c += line([(6, -6), (24, -12)], stroke="#ffffff", sw=7) + line([(12, 6), (32, 0)], stroke="#ffffff", sw=7)
    c += line([(6, -6), (24, -12)], sw=2.5) + line([(12, 6), (32, 0)], sw=2.5)
    return c


def shoe_mary_A():
    pts = [(-30, 0), (20, 0), (46, 14), (64, 34), (58, 56, 1), (-32, 56, 1), (-36, 24)]
    c = shape(pts, light=(0.3, 0.2), k=(0.84, 0.8))
    c += line([(-6, -2), (20, -6), (32, 14)], sw=12) + line([(-6, -2), (20, -6), (32, 14)], stroke=WHITE, sw=4)
    return c


def shoe_mary_B():
    return circle(26, 4, 9, "#ffd43b", OUT, 4) + circle(24, 2, 3, "#fff3bf")


def shoe_boot_A():
    pts = [(-28, -72, 1), (28, -72, 1), (28, 6), (54, 18), (66, 40), (60, 56, 1), (-32, 56, 1), (-34, 10)]
    c = shape(pts, light=(0.3, 0.1), k=(0.8, 0.9))
    cuff = [(-32, -78, 1), (32, -78, 1), (34, -52, 1), (-34, -52, 1)]
    return c + path(smooth(cuff), fill=SHADE2, stroke=OUT, sw=6) + fold([(20, 10), (36, 30)])


def shoe_boot_B():
    sole = [(-35, 44, 1), (66, 44, 1), (62, 60, 1), (-34, 60, 1)]
    return path(smooth(sole), fill="#5b4636", stroke=OUT, sw=6) + circle(-16, -20, 5, "#ffe066", OUT, 3)


def shoe_sandal_A():
    sole = [(-34, 42, 1), (58, 40), (68, 50), (60, 58, 1), (-34, 58, 1), (-38, 50)]
    c = shape(sole, light=(0.3, 0.2), k=(0.9, 0.6))
    c += line([(18, 10), (40, 36)], sw=14) + line([(18, 10), (40, 36)], stroke=WHITE, sw=6)
    c += line([(-26, 6), (6, 8)], sw=14) + line([(-26, 6), (6, 8)], stroke=WHITE, sw=6)
    c += line([(-20, 8), (-26, 42)], sw=12) + line([(-20, 8), (-26, 42)], stroke=WHITE, sw=4)
    return c


def shoe_flat_A():
    pts = [(-30, 14), (24, 12), (50, 22), (66, 40), (58, 56, 1), (-32, 56, 1), (-36, 30)]
    return shape(pts, light=(0.3, 0.2), k=(0.84, 0.8)) + line([(-26, 18), (24, 16), (48, 26)], sw=4, opacity=FOLD)


def shoe_flat_B():
    c = ""
    for sx in (1, -1):
        c += path(smooth([(40, 20), (40 + 16 * sx, 8), (40 + 18 * sx, 28)]), fill="#ff8fb8", stroke=OUT, sw=4)
    return c + circle(40, 20, 6, "#ff5fa2", OUT, 3)


def shoe_hightop_A():
    pts = [(-30, -40, 1), (18, -42, 1), (26, 2), (54, 18), (66, 40), (58, 56, 1), (-32, 56, 1), (-38, 20)]
    return shape(pts, light=(0.3, 0.1), k=(0.82, 0.88)) + fold([(-28, -28), (18, -30)], 4)


def shoe_hightop_B():
    sole = [(-37, 40, 1), (64, 40, 1), (62, 58, 1), (-34, 58, 1)]
    c = path(smooth(sole), fill="#ffffff", stroke=OUT, sw=6)
    c += path(smooth([(36, 40, 1), (64, 40, 1), (58, 22)]), fill="#ffffff", stroke=OUT, sw=5)
    c += star(-6, 8, 15, fill="#ffffff", sw=4)
    return c


# ============================================================== hats (head frame)
def hat_cap_B():
    dome = [(-170, -296, 1), (-160, -370), (-96, -424), (0, -440), (100, -424), (162, -370), (176, -296, 1)]
    c = shape(dome, light=(0.3, 0.15), k=(0.9, 0.86))
    visor = [(150, -304, 1), (252, -300), (262, -284), (244, -274), (150, -282)]
    c += shape(visor, light=(0.2, 0.2), k=(0.9, 0.7))
    c += line([(-170, -296), (176, -296)], sw=6)
    c += fold([(0, -438), (0, -300)]) + fold([(-90, -420), (-120, -300)]) + fold([(90, -420), (116, -300)])
    return c + ellipse(0, -440, 14, 8, SHADE, OUT, 5)


def hat_sun_A():
    return shape(ellipse_pts(0, -300, 262, 56, 16), light=(0.3, 0.2), k=(0.96, 0.8))


def hat_sun_B():
    brim = [(-262, -300), (-190, -278), (-80, -268), (80, -268), (190, -278), (262, -300), (190, -256), (80, -240),
            (-80, -240), (-190, -256)]
    c = shape(brim, light=(0.3, 0.2), k=(0.96, 0.7))
    crown = [(-130, -280, 1), (-128, -360), (-80, -414), (0, -426), (80, -414), (128, -360), (132, -280, 1)]
    c += shape(crown, light=(0.3, 0.15), k=(0.88, 0.88))
    band = [(-130, -318, 1), (132, -318, 1), (132, -284, 1), (-130, -284, 1)]
    c += path(smooth(band), fill=SHADE, stroke=OUT, sw=6)
    return c + flower(110, -318, 18, petal="#ffffff", mid=SHADE2)


def hat_beanie_B():
    dome = [(-180, -256, 1), (-176, -350), (-110, -420), (0, -440), (110, -420), (176, -350), (184, -256, 1)]
    c = shape(dome, light=(0.3, 0.15), k=(0.9, 0.86))
    band = [(-188, -300, 1), (192, -300, 1), (194, -244, 1), (-190, -244, 1)]
    c += path(smooth(band), fill=SHADE2, stroke=OUT, sw=7)
    c += "".join(fold([(x, -294), (x, -250)], 4) for x in range(-160, 180, 32))
    c += shape(scallop(0, -450, 40, 36, 8, 0.15), light=(0.3, 0.2), k=(0.8, 0.8))
    return c


def hat_crown_B():
    pts = [(-110, -300, 1), (-126, -404, 1), (-70, -350, 1), (-40, -430, 1), (0, -360, 1), (40, -430, 1),
           (70, -350, 1), (126, -404, 1), (110, -300, 1)]
    c = shape(pts, fill="#ffd43b", shade="#f0b400", light=(0.3, 0.2), k=(0.9, 0.86))
    c += path(smooth([(-110, -330, 1), (110, -330, 1), (110, -300, 1), (-110, -300, 1)]), fill="#f0b400", stroke=OUT, sw=6)
    c += circle(0, -316, 11, "#ff4d6d", OUT, 4) + circle(-60, -316, 8, "#4dabf7", OUT, 4) + circle(60, -316, 8, "#51cf66", OUT, 4)
    for (x, y) in ((-126, -404), (-40, -430), (40, -430), (126, -404)):
        c += circle(x, y, 10, "#ffe066", OUT, 4)
    return c


def hat_wizard_A():
    return shape(ellipse_pts(0, -290, 240, 46, 16), light=(0.3, 0.2), k=(0.96, 0.8))


def hat_wizard_B():
    brim = [(-240, -290), (-120, -268), (120, -268), (240, -290), (130, -248), (-130, -248)]
    c = shape(brim, light=(0.3, 0.2), k=(0.96, 0.7))
    cone = [(-130, -272, 1), (-90, -360), (-30, -440), (60, -468, 1), (40, -420), (70, -360), (134, -272, 1)]
    c += shape(cone, light=(0.3, 0.2), k=(0.86, 0.9))
    c += star(-40, -340, 18, fill=SHADE2, sw=4) + star(40, -390, 12, fill=SHADE2, sw=4) + star(70, -310, 10, fill=SHADE2, sw=4)
    return c


# ============================================================== glasses (head frame; eyes at (70,-160), (-46,-160))
def temples(c_in):
    return (line([(112, -168), (166, -176)], sw=8) + line([(-88, -168), (-162, -176)], sw=8) + c_in)


def glasses_round_A():
    c = ""
    for x in (70, -46):
        c += circle(x, -160, 42, "#ffffff", opacity=0.25)
        c += circle(x, -160, 42, "none", OUT, 16) + circle(x, -160, 42, "none", WHITE, 8)
    bridge = line([(-4, -170), (12, -180), (28, -170)], sw=14) + line([(-4, -170), (12, -180), (28, -170)], stroke=WHITE, sw=6)
    return temples(c + bridge)


def glasses_sun_A():
    c = ""
    for x in (70, -46):
        pts = [(x - 46, -192, 1), (x + 46, -192, 1), (x + 44, -150), (x + 20, -120), (x - 20, -120), (x - 44, -150)]
        c += path(smooth(pts), fill="#2d2a40", stroke="#1b1722", sw=10)
        c += line([(x - 26, -178), (x - 10, -178)], stroke="#ffffff", sw=6, opacity=0.7)
        c += line([(x + 10, -144), (x + 22, -156)], stroke="#8c86b8", sw=5, opacity=0.8)
    return temples(c + line([(-2, -186), (26, -186)], stroke="#1b1722", sw=10))


def glasses_heart_A():
    c = ""
    for x in (70, -46):
        d = (f"M{x} -118 C{x - 56} -150 {x - 50} -204 {x - 20} -204 C{x - 8} -204 {x} -194 {x} -186 "
             f"C{x} -194 {x + 8} -204 {x + 20} -204 C{x + 50} -204 {x + 56} -150 {x} -118 Z")
        c += path(d, fill="#ffffff", opacity=0.25) + path(d, stroke=OUT, sw=16) + path(d, stroke=WHITE, sw=8)
    return temples(c + line([(-6, -176), (28, -176)], sw=14) + line([(-6, -176), (28, -176)], stroke=WHITE, sw=6))


def glasses_square_A():
    c = ""
    for x in (70, -46):
        pts = [(x - 44, -194, 1), (x + 44, -194, 1), (x + 44, -128, 1), (x - 44, -128, 1)]
        d = smooth(pts)
        c += path(d, fill="#ffffff", opacity=0.25) + path(d, stroke=OUT, sw=18) + path(d, stroke=WHITE, sw=9)
    return temples(c + line([(-2, -172), (26, -172)], sw=14) + line([(-2, -172), (26, -172)], stroke=WHITE, sw=6))


# ============================================================== accessories (torso frame)
def acc_scarf_A():
    wrap = [(-70, -248), (0, -236), (70, -248), (92, -222), (76, -190), (0, -180), (-76, -190), (-92, -222)]
    c = shape(wrap, light=(0.3, 0.2), k=(0.92, 0.8))
    tail = [(30, -200), (74, -196, 1), (80, -90), (84, -40, 1), (40, -40, 1), (40, -100)]
    c += shape(tail, light=(0.3, 0.1), k=(0.8, 0.95))
    c += line([(42, -150), (78, -150)], stroke=SHADE, sw=12) + line([(42, -100), (80, -100)], stroke=SHADE, sw=12)
    c += path(smooth(tail), stroke=OUT, sw=SW)
    for x in (46, 58, 70, 80):
        c += line([(x, -40), (x, -22)], sw=5)
    c += line([(-60, -212), (-20, -206)], stroke=SHADE, sw=12) + path(smooth(wrap), stroke=OUT, sw=SW)
    return c


def acc_necklace_A():
    c = line([(-46, -232), (-30, -170), (0, -146), (30, -170), (46, -232)], stroke="#f2c94c", sw=5)
    return c + heart(0, -134, 1.4, fill="#ff4d6d", sw=4) + circle(-6, -140, 3, "#ffffff")


def acc_bowtie_A():
    c = ""
    for sx in (1, -1):
        pts = [(0, -214, 1), (44 * sx, -238, 1), (50 * sx, -212), (44 * sx, -186, 1)]
        c += shape(pts, light=(0.3, 0.2), k=(0.8, 0.8))
        c += fold([(16 * sx, -214), (36 * sx, -222)], 4)
    return c + shape(ellipse_pts(0, -212, 12, 14, 8), light=(0.3, 0.3), k=(0.7, 0.7))


def acc_bag_A():
    c = line([(72, -216), (-20, -100), (-86, -20)], sw=18) + line([(72, -216), (-20, -100), (-86, -20)], stroke=WHITE, sw=9)
    bag = [(-130, -40, 1), (-50, -40, 1), (-46, 30), (-60, 44, 1), (-120, 44, 1), (-134, 30)]
    c += shape(bag, light=(0.3, 0.2), k=(0.86, 0.84))
    flap = [(-132, -42, 1), (-48, -42, 1), (-54, -6), (-90, 4), (-126, -6)]
    c += shape(flap, fill=WHITE, shade=SHADE2, light=(0.3, 0.2), k=(0.9, 0.8))
    return c + circle(-90, -2, 7, SHADE, OUT, 4)


def acc_medal_A():
    c = ""
    for sx in (1, -1):
        pts = [(50 * sx, -236, 1), (70 * sx, -226, 1), (14 * sx, -130, 1), (-4 * sx, -140, 1)]
        c += path(smooth(pts), fill="#4dabf7" if sx > 0 else "#ff6b6b", stroke=OUT, sw=5)
    c += circle(4, -112, 34, "#ffd43b", OUT, 6) + circle(4, -112, 24, "none", "#f0b400", 4)
    return c + star(4, -112, 17, fill="#fff3bf", sw=3)


def acc_tie_A():
    knot = [(-16, -214, 1), (16, -214, 1), (10, -188, 1), (-10, -188, 1)]
    blade = [(-10, -190, 1), (10, -190, 1), (22, -60), (0, -34, 1), (-22, -60)]
    c = shape(blade, light=(0.3, 0.1), k=(0.76, 0.94))
    c += line([(-14, -130), (16, -150)], stroke=SHADE, sw=8) + line([(-18, -90), (20, -112)], stroke=SHADE, sw=8)
    c += path(smooth(blade), stroke=OUT, sw=6)
    return c + shape(knot, light=(0.3, 0.2), k=(0.8, 0.8))


# ============================================================== more of the wardrobe
def hair_braids_A():
    top = [(-172, -170, 1), (-188, -256), (-160, -338), (-86, -386), (0, -398), (86, -386), (160, -338),
           (188, -256), (176, -170, 1), (156, -226), (120, -270), (60, -292), (10, -296, 1), (0, -318, 1),
           (-10, -296, 1), (-60, -292), (-120, -270), (-156, -226)]
    c = ""
    for sx in (1, -1):
        for i in range(5):
            y = -150 + i * 46
            r = 30 - i * 2.2
            pts = ellipse_pts(188 * sx, y, r, r * 1.05, 10)
            c += shape(pts, light=(0.3, 0.2), k=(0.8, 0.8))
            c += line([(188 * sx - r * 0.6, y - r * 0.2), (188 * sx + r * 0.5, y + r * 0.4)], sw=4, opacity=FOLD)
        c += line([(188 * sx - 10, 80), (188 * sx, 110), (188 * sx + 10, 80)], sw=6)
    c += shape(top, light=(0.3, 0.15), k=(0.9, 0.88))
    c += fold([(-40, -380), (-80, -340), (-110, -290)]) + fold([(40, -380), (80, -340), (110, -290)])
    return c


def hair_braids_B():
    pts = [(0, -398), (120, -376), (194, -300), (206, -200), (190, -140, 1), (-190, -140, 1), (-206, -200),
           (-194, -300), (-120, -376)]
    return shape(pts, light=(0.3, 0.2), k=(0.92, 0.9))


def hair_braids_C():
    c = ""
    for sx in (1, -1):
        x, y = 188 * sx, 76
        for s in (1, -1):
            c += path(smooth([(x, y), (x + 26 * s, y - 16), (x + 28 * s, y + 14)]), fill="#ff6b9a", stroke=OUT, sw=5)
        c += circle(x, y, 8, "#ff6b9a", OUT, 4)
    return c


def hair_mohawk_A():
    # the shaved sides stay inside the skull, a haze of the hair colour over the scalp
    shaved = [(-160, -196, 1), (-165, -240), (-136, -292), (-80, -322), (0, -330), (80, -322), (136, -292),
              (165, -240), (160, -196, 1), (140, -232), (80, -280), (0, -292), (-80, -280), (-140, -232)]
    c = path(smooth(shaved), fill=WHITE, opacity=0.3)
    for (x, y) in ((-110, -296), (-80, -300), (100, -296), (130, -270), (-136, -262), (80, -304)):
        c += circle(x, y, 3, "#ffffff", opacity=0.6)
    crest = [(-50, -300, 1), (-60, -360), (-70, -410, 1), (-30, -392), (-20, -446, 1), (10, -412), (30, -460, 1),
             (46, -414), (80, -440, 1), (76, -386), (96, -366, 1), (60, -330), (50, -296, 1), (0, -290)]
    c += shape(crest, light=(0.3, 0.2), k=(0.86, 0.9))
    c += fold([(0, -300), (10, -400)]) + fold([(40, -310), (60, -400)])
    return c


def dress_jersey_A():
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    c += path(smooth([(-34, -238, 1), (0, -182, 1), (34, -238, 1), (22, -238, 1), (0, -200, 1), (-22, -238, 1)]),
              fill=SHADE2, stroke=OUT, sw=5)
    for sx in (1, -1):
        c += line([(96 * sx, -150), (92 * sx, 30)], stroke=SHADE, sw=16)
    c += circle(-50, -150, 24, SHADE2, OUT, 5) + star(-50, -150, 16, fill=WHITE, sw=4)
    return c + outline_only(TEE)


def sleeve_jersey():
    return sleeve_short() + line([(-34, 36), (34, 36)], stroke=SHADE, sw=10) + fold([(-30, 44), (30, 44)])


def dress_jacket_A():
    c = sym_shape(TEE, light=(0.3, 0.1), k=(0.86, 0.9))
    inner = [(-44, -232, 1), (0, -206), (44, -232, 1), (38, 42, 1), (-38, 42, 1)]
    c += path(smooth(inner), fill=SHADE2, stroke=OUT, sw=5)
    c += star(0, -120, 20, fill=WHITE, sw=4)
    for sx in (1, -1):
        lapel = [(44 * sx, -234, 1), (62 * sx, -232, 1), (70 * sx, -170), (44 * sx, -120, 1)]
        c += path(smooth(lapel), fill=WHITE, stroke=OUT, sw=6)
        c += path(smooth([(58 * sx, -40, 1), (88 * sx, -40, 1), (88 * sx, -10, 1), (58 * sx, -10, 1)]), fill=WHITE, stroke=OUT, sw=4)
    c += line([(-38, 24), (38, 24)], sw=4, opacity=FOLD)
    return c


def hat_bunny_B():
    c = ""
    for sx in (1, -1):
        ear = [(60 * sx, -340), (72 * sx, -420), (96 * sx, -466), (128 * sx, -460), (134 * sx, -410), (110 * sx, -336)]
        c += shape(ear, light=(0.3, 0.2), k=(0.86, 0.88))
        inner = [(84 * sx, -352), (90 * sx, -420), (106 * sx, -448), (118 * sx, -420), (106 * sx, -352)]
        c += path(smooth(inner), fill=SHADE2)
    band = [(-176, -262), (-130, -350), (0, -382), (130, -350), (178, -262), (160, -250), (116, -330), (0, -358),
            (-116, -330), (-160, -250)]
    return c + path(smooth(band), fill=WHITE, stroke=OUT, sw=6)


def hat_flowers_B():
    c = ""
    pts = [(-170, -276), (-130, -336), (-70, -372), (0, -384), (70, -372), (130, -336), (170, -276)]
    c += line(pts, stroke="#5fae5a", sw=14) + line(pts, stroke="#8fd68a", sw=6)
    cols = [("#ff8fb8", "#ffe066"), ("#ffd43b", "#ff922b"), ("#b197fc", "#fff3bf"), ("#ff6b6b", "#ffe066")]
    for i, (x, y) in enumerate(pts):
        p, m = cols[i % 4]
        c += flower(x, y, 15 if i % 2 else 19, petal=p, mid=m, sw=4)
    return c


def glasses_star_A():
    c = ""
    for x in (70, -46):
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = 50 if i % 2 == 0 else 28
            pts.append((x + rr * math.cos(a), -156 + rr * math.sin(a)))
        d = smooth(pts, tension=0.35)
        c += path(d, fill="#ffffff", opacity=0.25) + path(d, stroke=OUT, sw=16) + path(d, stroke=WHITE, sw=8)
    return temples(c + line([(-2, -176), (26, -176)], sw=14) + line([(-2, -176), (26, -176)], stroke=WHITE, sw=6))


def acc_camera_A():
    c = line([(-62, -228), (-40, -120), (0, -96)], stroke="#3d2b3f", sw=8) + line([(62, -228), (40, -120), (0, -96)], stroke="#3d2b3f", sw=8)
    c += line([(-62, -228), (-40, -120), (0, -96)], stroke="#ff6b6b", sw=3) + line([(62, -228), (40, -120), (0, -96)], stroke="#ff6b6b", sw=3)
    body_ = [(-50, -110, 1), (50, -110, 1), (54, -40, 1), (-54, -40, 1)]
    c += shape(body_, fill="#5c6470", shade="#474e58", light=(0.3, 0.2), k=(0.9, 0.8))
    c += path(smooth([(-34, -122, 1), (-10, -122, 1), (-6, -108, 1), (-38, -108, 1)]), fill="#474e58", stroke=OUT, sw=4)
    c += circle(4, -75, 24, "#2d2a40", OUT, 6) + circle(4, -75, 13, "#6c7bd9") + circle(-2, -81, 5, "#ffffff")
    c += circle(38, -96, 5, "#ffd43b", OUT, 3)
    return c


def shoe_rain_A():
    pts = [(-30, -50, 1), (26, -50, 1), (28, 6), (54, 18), (66, 40), (60, 56, 1), (-32, 56, 1), (-34, 10)]
    return shape(pts, light=(0.3, 0.1), k=(0.8, 0.9)) + fold([(18, 12), (34, 32)])


def shoe_rain_B():
    sole = [(-35, 46, 1), (66, 46, 1), (62, 60, 1), (-34, 60, 1)]
    c = path(smooth(sole), fill="#3d2b3f")
    c += line([(-18, -40), (-20, 20)], stroke="#ffffff", sw=7, opacity=0.6) + circle(40, 30, 5, "#ffffff", opacity=0.6)
    c += path(smooth([(-34, -56, 1), (30, -56, 1), (32, -44, 1), (-34, -44, 1)]), fill="#ffd43b", stroke=OUT, sw=5)
    return c


# ============================================================== the wardrobe
# kind -> list of (id, sex, name, {letter: (palette, slot, drawing)})
H, T, P, UA, FA, TH, SH, FT = "head", "torso", "pelvis", "uparm", "forearm", "thigh", "shin", "foot"

WARDROBE = {
    "hair": [
        (1, "girl", "long with fringe", {"A": ("hair", H, hair_long_A), "B": ("hair", H, hair_long_B),
                                         "C": ("notint", H, hair_shine), "D": ("hair", H, hair_long_D)}),
        (2, "girl", "pigtails", {"A": ("hair", H, hair_pigtails_A), "B": ("hair", H, hair_pigtails_B),
                                 "C": ("notint", H, hair_pigtails_C)}),
        (3, "girl", "bun with flower", {"A": ("hair", H, hair_bun_A), "C": ("notint", H, hair_bun_C)}),
        (4, "girl", "curly with headband", {"A": ("hair", H, hair_curly_A), "B": ("hair", H, hair_curly_B),
                                            "C": ("notint", H, hair_curly_C)}),
        (5, "boy", "tousled", {"A": ("hair", H, hair_tousled_A)}),
        (6, "boy", "side parting", {"A": ("hair", H, hair_sidepart_A), "C": ("notint", H, hair_sidepart_C)}),
        (7, "boy", "short curls", {"A": ("hair", H, hair_curlyshort_A), "B": ("hair", H, hair_curlyshort_B)}),
        (8, "bi", "ponytail", {"A": ("hair", H, hair_ponytail_A), "C": ("notint", H, hair_ponytail_C),
                               "D": ("hair", H, hair_ponytail_D)}),
        (9, "bi", "bob", {"A": ("hair", H, hair_bob_A), "B": ("hair", H, hair_bob_B)}),
        (10, "girl", "braids with bows", {"A": ("hair", H, hair_braids_A), "B": ("hair", H, hair_braids_B),
                                          "C": ("notint", H, hair_braids_C)}),
        (11, "boy", "mohawk", {"A": ("hair", H, hair_mohawk_A)}),
    ],
    "dress": [
        (1, "girl", "dress with puff sleeves", {"A": ("dress", T, dress_dress_A), "B": ("dress", UA, sleeve_puff)}),
        (2, "boy", "t-shirt", {"A": ("dress", T, dress_tee_A), "B": ("dress", UA, sleeve_short)}),
        (3, "bi", "hoodie", {"A": ("dress", T, dress_hoodie_A), "B": ("dress", UA, sleeve_long_up),
                             "C": ("dress", FA, sleeve_long_low)}),
        (4, "girl", "fairy dress with wings", {"A": ("dress", T, dress_fairy_A), "D": ("notint", T, dress_fairy_D)}),
        (5, "bi", "striped sweater", {"A": ("dress", T, dress_striped_A), "B": ("dress", UA, lambda: striped_sleeve(True)),
                                      "C": ("dress", FA, lambda: striped_sleeve(False))}),
        (6, "boy", "shirt with collar", {"A": ("dress", T, dress_shirt_A), "B": ("dress", UA, sleeve_short)}),
        (7, "girl", "princess gown", {"A": ("dress", T, dress_gown_A), "B": ("dress", UA, sleeve_puff),
                                      "C": ("dress", FA, lambda: sleeve_long_low(False))}),
        (8, "bi", "hero shirt with cape", {"A": ("dress", T, dress_hero_A), "B": ("dress", UA, sleeve_short),
                                           "D": ("notint", T, dress_hero_D)}),
        (9, "bi", "sports shirt", {"A": ("dress", T, dress_jersey_A), "B": ("dress", UA, sleeve_jersey)}),
        (10, "boy", "jacket", {"A": ("dress", T, dress_jacket_A), "B": ("dress", UA, sleeve_long_up),
                               "C": ("dress", FA, sleeve_long_low)}),
    ],
    "pants": [
        (1, "bi", "trousers", {"A": ("pants", P, pants_hips), "B": ("pants", TH, thigh_long), "C": ("pants", SH, shin_long)}),
        (2, "girl", "pleated skirt", {"A": ("pants", P, skirt_A)}),
        (3, "bi", "leggings", {"A": ("pants", P, lambda: pants_hips(False)), "B": ("pants", TH, thigh_tight),
                               "C": ("pants", SH, shin_tight)}),
        (4, "bi", "shorts", {"A": ("pants", P, pants_hips), "B": ("pants", TH, thigh_short)}),
        (5, "girl", "tutu", {"A": ("pants", P, tutu_A)}),
        (6, "boy", "cargo trousers", {"A": ("pants", P, pants_hips), "B": ("pants", TH, cargo_thigh), "C": ("pants", SH, rolled_shin)}),
    ],
    "shoe": [
        (1, "bi", "sneakers", {"A": ("shoe", FT, shoe_sneaker_A), "B": ("notint", FT, shoe_sneaker_B)}),
        (2, "girl", "strap shoes", {"A": ("shoe", FT, shoe_mary_A), "B": ("notint", FT, shoe_mary_B)}),
        (3, "bi", "boots", {"A": ("shoe", FT, shoe_boot_A), "B": ("notint", FT, shoe_boot_B)}),
        (4, "bi", "sandals", {"A": ("shoe", FT, shoe_sandal_A)}),
        (5, "girl", "ballet flats", {"A": ("shoe", FT, shoe_flat_A), "B": ("notint", FT, shoe_flat_B)}),
        (6, "boy", "high-tops", {"A": ("shoe", FT, shoe_hightop_A), "B": ("notint", FT, shoe_hightop_B)}),
        (7, "bi", "rain boots", {"A": ("shoe", FT, shoe_rain_A), "B": ("notint", FT, shoe_rain_B)}),
    ],
    "hat": [
        (1, "bi", "cap", {"B": ("hat", H, hat_cap_B)}),
        (2, "girl", "sun hat", {"A": ("hat", H, hat_sun_A), "B": ("hat", H, hat_sun_B)}),
        (3, "bi", "beanie", {"B": ("hat", H, hat_beanie_B)}),
        (4, "bi", "crown", {"B": ("notint", H, hat_crown_B)}),
        (5, "bi", "wizard hat", {"A": ("hat", H, hat_wizard_A), "B": ("hat", H, hat_wizard_B)}),
        (6, "bi", "bunny ears", {"B": ("hat", H, hat_bunny_B)}),
        (7, "girl", "flower crown", {"B": ("notint", H, hat_flowers_B)}),
    ],
    "glasses": [
        (1, "bi", "round glasses", {"A": ("glasses", H, glasses_round_A)}),
        (2, "bi", "sunglasses", {"A": ("notint", H, glasses_sun_A)}),
        (3, "girl", "heart glasses", {"A": ("glasses", H, glasses_heart_A)}),
        (4, "bi", "square glasses", {"A": ("glasses", H, glasses_square_A)}),
        (5, "bi", "star glasses", {"A": ("glasses", H, glasses_star_A)}),
    ],
    "accesories": [
        (1, "bi", "scarf", {"A": ("accesories", T, acc_scarf_A)}),
        (2, "girl", "heart necklace", {"A": ("notint", T, acc_necklace_A)}),
        (3, "bi", "bow tie", {"A": ("accesories", T, acc_bowtie_A)}),
        (4, "bi", "shoulder bag", {"A": ("accesories", T, acc_bag_A)}),
        (5, "bi", "medal", {"A": ("notint", T, acc_medal_A)}),
        (6, "bi", "necktie", {"A": ("accesories", T, acc_tie_A)}),
        (7, "bi", "camera", {"A": ("notint", T, acc_camera_A)}),
    ],
}

# letter -> the model layers a piece occupies
LAYERS = {
    "hair": {"A": ["hair_over"], "B": ["hair_under"], "C": ["hair_shades"], "D": ["hair_bottom"]},
    "dress": {"A": ["dress"], "B": ["dressArm1_A", "dressArm2_A"], "C": ["dressArm1_B", "dressArm2_B"], "D": ["dress_wings"]},
    "pants": {"A": ["pants"], "B": ["pants1", "pants2"], "C": ["pants_down1", "pants_down2"]},
    "shoe": {"A": ["shoe1", "shoe2"], "B": ["shoe_details1", "shoe_details2"]},
    "hat": {"A": ["hat_under"], "B": ["hat_over"]},
    "glasses": {L: ["glasses"] for L in "ABCD"},
    "accesories": {L: ["accesories"] for L in "ABCD"},
}
