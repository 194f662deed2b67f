"""Speech balloons (objects/balloon_1, _2, _3, the palette picture of balloon_5), the empty
picture that balloon_5 shows on the stage, and the end sign "FIN" with the pieces, node tree and
clip of its closing animation.

All of these are drawn directly in the avatars' units (700 a metre) with the characters' outline
weight scaled up a little, since they carry text and titles."""
import json
import math
import os

import kit
from kit import *
from lettering import word

BSW = 10                # balloon outline
PAPER = "#ffffff"
PAPER_SHADE = "#e9e6f2"  # one flat shade: light lavender grey

BALLOON_BOXES = {}      # name -> text box (x, y, w, h) in picture units, from the top-left


def superellipse(cx, cy, rx, ry, n=56, p=2.6, start=0.0):
    pts = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        c, s = math.cos(a), math.sin(a)
        x = cx + rx * math.copysign(abs(c) ** (2 / p), c)
        y = cy + ry * math.copysign(abs(s) ** (2 / p), s)
        pts.append((x, y, a))
    return pts


def with_tail(body, a_from, a_to, tip):
    """Outline of a body with a tail: body points whose angle lies between a_from and a_to are
    replaced by the tail: a gently curved spike ending in a corner at tip."""
    out = []
    inserted = False
    kept = [(x, y) for x, y, a in body if not (a_from < a < a_to)]
    for i, (x, y, a) in enumerate(body):
        if a_from < a < a_to:
            if not inserted:
                prev = out[-1]
                nxt = next((bx, by) for bx, by, ba in body[i:] if not (a_from < ba < a_to))
                # one point on each flank, bowed the same way, so the tail curls a little
                # a point on each flank, pulled towards the tail's middle so the flanks curve in
                mid = ((prev[0] + nxt[0]) / 2, (prev[1] + nxt[1]) / 2)
                for base, t in ((prev, 0.5), (None, None), (nxt, 0.5)):
                    if base is None:
                        out.append((tip[0], tip[1], 1))
                        continue
                    fx = base[0] + (tip[0] - base[0]) * t
                    fy = base[1] + (tip[1] - base[1]) * t
                    mx = mid[0] + (tip[0] - mid[0]) * t
                    my = mid[1] + (tip[1] - mid[1]) * t
                    out.append((fx + (mx - fx) * 0.28, fy + (my - fy) * 0.28))
                inserted = True
            continue
        out.append((x, y))
    return out


BALLOON_SIZE = (760, 560)
TEXT_CENTRE = (380, 250)   # every balloon's text box is centred here, as in balloon_1


def fit_balloon(name, content, box, centre, s=0.94):
    """Brings a balloon drawn on a larger sheet onto the common 760 x 560 canvas with its text
    box centred where balloon_1 has it, so one text placement serves every balloon."""
    tx, ty = TEXT_CENTRE[0] - centre[0] * s, TEXT_CENTRE[1] - centre[1] * s
    x, y, w, h = box
    BALLOON_BOXES[name] = (round(x * s + tx), round(y * s + ty), round(w * s), round(h * s))
    return BALLOON_SIZE[0], BALLOON_SIZE[1], G(content, f"translate({fmt(tx)} {fmt(ty)}) scale({s})")


def balloon_speech():
    W, H = 760, 560
    body = superellipse(380, 250, 350, 215, 64, 2.4)
    a0, a1 = math.radians(100), math.radians(134)
    pts = with_tail(body, a0, a1, (150, 550))
    g = P(pts, True, 0.9)
    o = S(g, PAPER, shade=PAPER_SHADE, sw=BSW, light=(0.3, 0.22), k=(0.955, 0.94))
    o += shine(150, 110, 40, 14, -28, 0.9)
    BALLOON_BOXES["balloon_1"] = (110, 110, 540, 280)
    return W, H, o


def balloon_thought():
    W, H = 780, 600
    cx, cy, rx, ry = 400, 240, 330, 190
    n = 11
    angles = [2 * math.pi * (i + 0.5 * math.sin(i * 2.3) * 0.25) / n - 0.3 for i in range(n)]
    ring = [(cx + rx * math.cos(a), cy + ry * math.sin(a)) for a in angles]
    d = f"M{fmt(ring[0][0])} {fmt(ring[0][1])}"
    for i in range(n):
        x1, y1 = ring[(i + 1) % n]
        x0, y0 = ring[i]
        r = math.hypot(x1 - x0, y1 - y0) * (0.56 + 0.08 * math.sin(i * 1.7))
        d += f"A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x1)} {fmt(y1)}"
    d += "Z"
    g = D(d, (cx - rx - 60, cy - ry - 60, cx + rx + 60, cy + ry + 60))
    o = S(g, PAPER, shade=PAPER_SHADE, sw=BSW, light=(0.3, 0.2), k=(0.95, 0.93))
    for (x, y, r) in [(200, 462, 36), (135, 512, 22), (92, 546, 13)]:
        o += S(E(x, y, r), PAPER, shade=PAPER_SHADE, sw=BSW * 0.9, k=(0.86, 0.86))
    o += shine(210, 120, 36, 12, -30, 0.9)
    return fit_balloon("balloon_2", o, (150, 120, 500, 250), (400, 245))


def balloon_shout():
    W, H = 800, 600
    cx, cy = 400, 270
    n = 18
    pts = []
    wob = [1.0, 0.86, 1.12, 0.92, 1.05, 0.84, 1.1, 0.95]
    for i in range(n * 2):
        a = -math.pi / 2 + math.pi * i / n
        if i % 2 == 0:
            r = 1.18 * wob[(i // 2) % len(wob)]
            pt = (cx + 360 * r * math.cos(a) * 0.98, cy + 235 * r * math.sin(a), 1)
        else:
            pt = (cx + 300 * math.cos(a), cy + 190 * math.sin(a), 1)
        pts.append(pt)
    # the longest spike points down-left at the speaker
    best = min(range(0, n * 2, 2), key=lambda i: abs((-math.pi / 2 + math.pi * i / n) % (2 * math.pi) - math.radians(122)))
    pts[best] = (150, 588, 1)
    pts = [(max(12, min(W - 12, x)), max(12, min(H - 12, y)), c) for x, y, c in pts]
    g = C([(x, y) for x, y, c in pts])
    o = S(g, PAPER, shade="#fff1a8", sw=BSW, light=(0.32, 0.25), k=(0.93, 0.91))
    return fit_balloon("balloon_3", o, (195, 170, 410, 200), (400, 270))


def balloon_caption_icon():
    """Palette picture of balloon_5, the balloon that shows only its text on the stage: a dashed
    balloon with lines of writing."""
    W, H = 760, 560
    body = superellipse(380, 250, 350, 215, 64, 2.4)
    pts = with_tail(body, math.radians(100), math.radians(134), (150, 550))
    g = P(pts, True, 0.9)
    o = fill(g, "#ffffff", opacity=0.55)
    o += (f'<path d="{g.d}" fill="none" stroke="{OUT}" stroke-width="{BSW}" stroke-linecap="round" '
          f'stroke-linejoin="round" stroke-dasharray="34 30"/>')
    for i, (x0, x1) in enumerate([(170, 590), (170, 560), (170, 440)]):
        y = 170 + i * 80
        o += seg(x0, y, x1, y, OUT, 30, raw=True) + seg(x0, y, x1, y, "#8e7fb8", 18, raw=True)
    return W, H, o


# ---------------------------------------------------------------- end sign

RED = "#e0464f"
RED_SHADE = darker(RED, 0.2)
GOLD = "#ffc43f"
FSW = 9


def curtain_panel(w, h, side):
    """A hanging theatre curtain w x h with its top edge at y = 0, folds running down; side -1
    is the left one (its inner edge on the right)."""
    folds = 5
    o = []
    # the outline wavers along the bottom hem
    pts = [(0, 0, 1), (w, 0, 1)]
    for i in range(folds * 2 + 1):
        x = w - w * i / (folds * 2)
        y = h - (14 if i % 2 else 0)
        pts.append((x, y))
    g = P(pts, True, 0.6)
    o.append(fill(g, RED))
    for i in range(folds):
        x0 = w * (2 * i + 1) / (folds * 2)
        o.append(fill(P([(x0 - 6, 0), (x0 + w / folds * 0.3, 0), (x0 + w / folds * 0.36, h * 0.5), (x0 + w / folds * 0.3, h - 8),
                         (x0 + 2, h - 12), (x0 + w / folds * 0.06, h * 0.5)]), RED_SHADE))
        o.append(L([(x0 + w / folds * 0.5, 20), (x0 + w / folds * 0.56, h * 0.55), (x0 + w / folds * 0.52, h - 40)], "#ff8a8a", 10, opacity=0.5, raw=True))
    o.append(stroke(g, OUT, FSW, raw=True))
    return "".join(o)


def valance(w, h):
    o = []
    n = 7
    top = [(0, 0, 1), (w, 0, 1)]
    for i in range(n * 2 + 1):
        x = w - w * i / (n * 2)
        y = h if i % 2 else h * 0.72
        top.append((x, y, 0 if i % 2 else 1))
    g = P(top, True, 0.9)
    o.append(S(g, RED, shade=RED_SHADE, out=OUT, sw=FSW, k=(0.99, 0.9), light=(0.3, 0.0)))
    o.append(S(RR(-10, -8, w + 20, 46, 16), GOLD, out=OUT, sw=FSW, k=(0.99, 0.78)))
    for i in range(n):
        x = w * (2 * i + 1) / (n * 2)
        o.append(S(E(x, h + 20, 16), GOLD, out=OUT, sw=FSW * 0.8))
    return "".join(o)


def fin_board(w, h, rope_top=0):
    """The sign board hanging from two ropes; the ropes start at y = rope_top."""
    o = []
    bx, by = 0, rope_top + 120
    for x in (w * 0.22, w * 0.78):
        o.append(tube([(x, rope_top), (x, by + 30)], "#c99a5a", 10, sw=FSW))
    o.append(S(RR(bx, by, w, h, 46), "#ffe7b0", shade="#f2c77a", out=OUT, sw=FSW, k=(0.97, 0.94)))
    o.append(stroke(RR(bx + 22, by + 22, w - 44, h - 44, 30), "#e0a64f", 8, raw=True))
    for x in (w * 0.22, w * 0.78):
        o.append(S(E(x, by + 30, 14), GOLD, out=OUT, sw=FSW * 0.8))
    lh = h * 0.5
    letters, lw = word("FIN", 0, 0, lh, "#e0464f", tilt=lambda i: (-6, 2, 7)[i])
    o.append(G(letters, f"translate({fmt(bx + (w - lw) / 2)} {fmt(by + (h - lh) / 2 - 4)})"))
    for sx, y, r in ((0.1, 0.32, 26), (0.9, 0.68, 22), (0.88, 0.26, 14)):
        o.append(S(P(star_pts(bx + w * sx, by + h * y, r, r * 0.45, 5), True, 0.35), GOLD, out=OUT, sw=FSW * 0.6))
    return "".join(o)


def tied_curtain(side, x0, w, h):
    """An open curtain gathered to the side with a gold tie, for the still sign."""
    s = side
    inner = x0 + s * w  # towards the middle
    pts = [(x0, 0, 1), (x0 + s * w, 0, 1), (x0 + s * w * 0.62, h * 0.35), (x0 + s * w * 0.3, h * 0.58),
           (x0 + s * w * 0.5, h * 0.78), (x0 + s * w * 0.72, h), (x0, h, 1)]
    g = P(pts, True, 0.8)
    o = [fill(g, RED)]
    for t in (0.3, 0.55):
        o.append(L([(x0 + s * w * t, 20), (x0 + s * w * t * 0.55, h * 0.56), (x0 + s * w * t * 0.9, h - 10)], RED_SHADE, 22, raw=True))
    o.append(L([(x0 + s * w * 0.78, 24), (x0 + s * w * 0.5, h * 0.35)], "#ff8a8a", 10, opacity=0.5, raw=True))
    o.append(stroke(g, OUT, FSW, raw=True))
    ty = h * 0.58
    o.append(tube([(x0, ty - 10), (x0 + s * w * 0.32, ty + 4)], GOLD, 22, sw=FSW))
    o.append(S(E(x0 + s * w * 0.34, ty + 6, 20), GOLD, out=OUT, sw=FSW * 0.8))
    return "".join(o)


FIN_W, FIN_H = 1200, 900
VAL_H = 150
FLOOR_H = 70


def floor_strip(w, h):
    o = [S(RR(0, 0, w, h, 22), "#c98a52", shade="#a86e40", out=OUT, sw=FSW, k=(0.99, 0.75))]
    for x in range(int(w * 0.18), w, int(w * 0.2)):
        o.append(seg(x, 10, x - 20, h - 10, "#a86e40", 6, raw=True))
    return "".join(o)


def fin_still():
    o = []
    cw = 300
    o.append(G(tied_curtain(1, 0, cw, FIN_H - FLOOR_H + 10), "translate(0 40)"))
    o.append(G(tied_curtain(-1, FIN_W, cw, FIN_H - FLOOR_H + 10), "translate(0 40)"))
    o.append(G(fin_board(560, 300, 0), f"translate({(FIN_W - 560) / 2} {VAL_H - 30})"))
    o.append(G(floor_strip(FIN_W, FLOOR_H), f"translate(0 {FIN_H - FLOOR_H - 4})"))
    o.append(G(valance(FIN_W - 20, VAL_H - 40), "translate(10 12)"))
    return "".join(o)


def backdrop(w, h):
    return (fill(RR(0, 0, w, h, 10), "#3b2a5a")
            + fill(E(w / 2, h * 0.55, w * 0.3, h * 0.36), "#46336c")
            + fill(E(w / 2, h * 0.55, w * 0.18, h * 0.24), "#513c7c"))


def sparkle(r):
    pts = star_pts(r, r, r, r * 0.34, 4, -math.pi / 2)
    return S(P(pts, True, 0.25), GOLD, out=OUT, sw=FSW * 0.55, k=(0.85, 0.85))


def write_fin_pieces():
    cw, ch = 640, FIN_H - FLOOR_H - 60
    pieces = {
        "objects/fin": (FIN_W, FIN_H, fin_still()),
        "objects/fin_curtain_left": (cw + 12, ch + 12, G(curtain_panel(cw, ch, -1), "translate(6 6)")),
        "objects/fin_curtain_right": (cw + 12, ch + 12, G(G(curtain_panel(cw, ch, 1), f"translate({cw} 0) scale(-1 1)"), "translate(6 6)")),
        "objects/fin_valance": (FIN_W, VAL_H, G(valance(FIN_W - 20, VAL_H - 40), "translate(10 12)")),
        "objects/fin_sign": (740, 520, G(fin_board(720, 380, 0), "translate(10 6)")),
        "objects/fin_backdrop": (FIN_W - 80, FIN_H - 100, backdrop(FIN_W - 80, FIN_H - 100)),
        "objects/fin_floor": (FIN_W + 12, FLOOR_H + 12, G(floor_strip(FIN_W, FLOOR_H), "translate(6 6)")),
        "objects/fin_sparkle": (120, 120, G(sparkle(54), "translate(6 6)")),
    }
    for rel, (w, h, content) in pieces.items():
        write(rel + ".svg", doc((0, 0, w, h), content))
    return pieces


def node(name, pos=(0, 0), sprite=None, order=0, pivot=None, size=None, children=None, rotation=0, scale=(1, 1)):
    n = {"name": name, "position": [pos[0], pos[1]], "rotation": rotation, "scale": [scale[0], scale[1]], "sprite": sprite}
    if sprite:
        n["pivot"] = list(pivot or (0.5, 0.5))
        n["size"] = list(size)
    n["order"] = order
    n["children"] = children or []
    return n


def write_fin_model(pieces):
    sz = {k: (v[0], v[1]) for k, v in pieces.items()}
    cw = sz["objects/fin_curtain_left"]
    top = FIN_H - 66          # where the curtains hang from (y up from the floor)
    model = {
        "name": "fin",
        "units": "avatar units (one unit is one pixel of the pieces as drawn, 700 a metre); y up; origin at the bottom centre, on the floor",
        "root": node("fin", children=[
            node("still", (0, 0), "objects/fin", 10, (0.5, 0.0), sz["objects/fin"]),
            node("closing", children=[
                node("backdrop", (0, FLOOR_H - 10), "objects/fin_backdrop", 1, (0.5, 0.0), sz["objects/fin_backdrop"]),
                node("curtain_left", (-FIN_W / 2 + 4, top), "objects/fin_curtain_left", 3, (0.0, 1.0), cw, scale=(0.3, 1)),
                node("curtain_right", (FIN_W / 2 - 4, top), "objects/fin_curtain_right", 3, (1.0, 1.0), cw, scale=(0.3, 1)),
                node("floor", (0, 0), "objects/fin_floor", 4, (0.5, 0.0), sz["objects/fin_floor"]),
                node("sign", (0, FIN_H - VAL_H + 24), "objects/fin_sign", 6, (0.5, 1.0), sz["objects/fin_sign"], scale=(0, 0)),
                node("sparkle_left", (-470, 300), "objects/fin_sparkle", 7, (0.5, 0.5), sz["objects/fin_sparkle"], scale=(0, 0)),
                node("sparkle_right", (470, 540), "objects/fin_sparkle", 7, (0.5, 0.5), sz["objects/fin_sparkle"], scale=(0, 0)),
                node("valance", (0, FIN_H), "objects/fin_valance", 8, (0.5, 1.0), sz["objects/fin_valance"]),
            ]),
        ]),
    }

    def track(path, prop, keys):
        return {"path": path, "property": prop, "keys": [{"time": t, "value": v} for t, v in keys]}

    clip = {
        "name": "fin_close",
        "length": 2.6,
        "loop": False,
        "tracks": [
            track("closing/backdrop", "color.a", [(0.0, 0.0), (0.6, 1.0)]),
            track("closing/curtain_left", "scale.x", [(0.0, 0.3), (0.9, 0.97), (1.05, 0.92), (1.2, 0.95)]),
            track("closing/curtain_right", "scale.x", [(0.0, 0.3), (0.9, 0.97), (1.05, 0.92), (1.2, 0.95)]),
            track("closing/sign", "scale.x", [(0.0, 0.0), (1.1, 0.0), (1.35, 1.12), (1.55, 0.94), (1.75, 1.0)]),
            track("closing/sign", "scale.y", [(0.0, 0.0), (1.1, 0.0), (1.4, 1.15), (1.6, 0.92), (1.8, 1.0)]),
            track("closing/sign", "rotation", [(0.0, 0.0), (1.4, 0.0), (1.65, 5.0), (1.95, -3.5), (2.25, 1.5), (2.5, 0.0)]),
            track("closing/sparkle_left", "scale.x", [(0.0, 0.0), (1.7, 0.0), (1.95, 1.3), (2.2, 1.0)]),
            track("closing/sparkle_left", "scale.y", [(0.0, 0.0), (1.7, 0.0), (1.95, 1.3), (2.2, 1.0)]),
            track("closing/sparkle_left", "rotation", [(0.0, 0.0), (1.7, -40.0), (2.4, 0.0)]),
            track("closing/sparkle_right", "scale.x", [(0.0, 0.0), (1.85, 0.0), (2.1, 1.3), (2.35, 1.0)]),
            track("closing/sparkle_right", "scale.y", [(0.0, 0.0), (1.85, 0.0), (2.1, 1.3), (2.35, 1.0)]),
            track("closing/sparkle_right", "rotation", [(0.0, 0.0), (1.85, 40.0), (2.6, 0.0)]),
        ],
    }
    base = os.path.join(kit.ROOT, "anim", "props")
    os.makedirs(base, exist_ok=True)
    with open(os.path.join(base, "fin_model.json"), "w") as f:
        json.dump(model, f, indent=1)
        f.write("\n")
    with open(os.path.join(base, "fin_close.json"), "w") as f:
        json.dump(clip, f, indent=1)
        f.write("\n")


def build():
    for name, fn in (("balloon_1", balloon_speech), ("balloon_2", balloon_thought), ("balloon_3", balloon_shout),
                     ("balloon_5", balloon_caption_icon)):
        w, h, content = fn()
        write(f"objects/{name}.svg", doc((0, 0, w, h), content))
    # balloon_5 shows this on the stage: a transparent picture as large as a speech balloon
    write("empty.svg", '<svg xmlns="http://www.w3.org/2000/svg" width="760" height="560" viewBox="0 0 760 560"></svg>\n')
    BALLOON_BOXES["balloon_5"] = (110, 110, 540, 280)
    boxes = {k: {"textBox": list(v), "note": "x, y, width, height in picture units from the top-left"} for k, v in BALLOON_BOXES.items()}
    with open(os.path.join(kit.ROOT, "objects", "balloons.json"), "w") as f:
        json.dump(boxes, f, indent=1)
        f.write("\n")
    pieces = write_fin_pieces()
    write_fin_model(pieces)


if __name__ == "__main__":
    build()
