"""Interface pieces (assets/ui/): round button bases, panels, popup frame, spinner, coin counter,
timeline strip, marker and playhead, speed dial, price tag, prize star, the logo and the splash
picture. Same outline and light as the rest of the app; bases carry no icon, the icon goes on top."""
import math

import kit
from kit import *
from lettering import word

USW = 8
COLOURS = {
    "blue": "#4f9cf0", "green": "#5cc86a", "red": "#f0605a", "yellow": "#ffc93f", "orange": "#ff9a3c",
    "purple": "#a27be8", "pink": "#ff86b4", "teal": "#3fc2b4", "grey": "#b9b6c8", "white": "#ffffff",
}
PIECES = {}


def piece(name, w, h):
    def wrap(fn):
        PIECES[name] = (w, h, fn)
        return fn
    return wrap


def candy(g, color, lip_g=None, sw=USW):
    """A raised button face: one flat shade at the bottom-right and a soft highlight on the top
    left; white faces get a light grey shade so a tint can colour them."""
    shade = "#d9d9e2" if color == "#ffffff" else darker(color, 0.2)
    return S(g, color, shade=shade, sw=sw, light=(0.3, 0.2))


def round_button(color):
    r = 72
    o = fill(E(80, 86, r), OUT, opacity=0.25)          # a soft drop below the button
    o += candy(E(80, 78, r), color)
    o += shine(52, 46, 20, 10, -40, 0.8)
    return o


for _name, _c in COLOURS.items():
    def _mk(c=_c):
        return round_button(c)
    PIECES[f"button_round_{_name}"] = (160, 160, _mk)


def pill(w, h, color):
    o = fill(RR(8, 14, w - 16, h - 18, (h - 18) / 2), OUT, opacity=0.25)
    o += candy(RR(8, 6, w - 16, h - 20, (h - 20) / 2), color)
    o += shine(8 + h * 0.55, 6 + h * 0.25, h * 0.18, h * 0.07, -10, 0.8)
    return o


for _name in ("blue", "green", "red", "yellow", "purple", "white", "grey"):
    def _mkp(c=COLOURS[_name]):
        return pill(360, 130, c)
    PIECES[f"button_pill_{_name}"] = (360, 130, _mkp)


@piece("button_ring", 180, 180)
def button_ring():
    """The selected look around a round button."""
    return stroke(E(90, 90, 80), OUT, 22, raw=True) + stroke(E(90, 90, 80), "#ffe27a", 12, raw=True)


@piece("panel", 800, 600)
def panel():
    o = fill(RR(12, 22, 776, 566, 56), OUT, opacity=0.22)
    o += S(RR(12, 10, 776, 566, 56), "#fff8ec", shade="#f1e2c8", sw=USW, k=(0.985, 0.98))
    return o


@piece("panel_white", 800, 600)
def panel_white():
    """A panel for tinting (white with a light grey shade)."""
    o = fill(RR(12, 22, 776, 566, 56), OUT, opacity=0.22)
    o += S(RR(12, 10, 776, 566, 56), "#ffffff", shade="#d9d9e2", sw=USW, k=(0.985, 0.98))
    return o


@piece("panel_palette", 1600, 360)
def panel_palette():
    """The tray that holds a palette's item buttons."""
    o = fill(RR(10, 22, 1580, 330, 60), OUT, opacity=0.22)
    o += S(RR(10, 10, 1580, 330, 60), "#fff8ec", shade="#f1e2c8", sw=USW, k=(0.992, 0.96))
    o += stroke(RR(34, 34, 1532, 282, 40), "#f1d9b0", 6, raw=True)
    return o


@piece("panel_bar", 1920, 200)
def panel_bar():
    """The bottom menu bar of the film maker."""
    o = S(RR(-20, 14, 1960, 220, 70), "#7f6fd6", shade="#6a5ac2", sw=USW, k=(0.995, 0.94))
    o += L([(60, 34), (1860, 34)], "#9e90ea", 10, raw=True)
    return o


@piece("item_slot", 200, 200)
def item_slot():
    """The backdrop of an item button in a palette (white: the layout gives its colour)."""
    return S(RR(8, 8, 184, 184, 40), "#ffffff", shade="#e4e2ec", sw=6, k=(0.96, 0.96))


@piece("popup_frame", 900, 640)
def popup_frame():
    o = fill(RR(14, 30, 872, 600, 60), OUT, opacity=0.25)
    o += S(RR(14, 16, 872, 600, 60), "#fff8ec", shade="#f1e2c8", sw=USW, k=(0.985, 0.98))
    band = D("M14 76A60 60 0 0 1 74 16H826A60 60 0 0 1 886 76V150H14Z", (14, 16, 886, 150))
    o += S(band, "#a27be8", shade=None, sw=USW)
    o += L([(60, 40), (840, 40)], "#c3a8f4", 10, raw=True)
    for x, y, r in ((70, 112, 14), (830, 112, 14)):
        o += S(P(star_pts(x, y, r * 1.6, r * 0.7, 5), True, 0.3), "#ffd23f", sw=5)
    return o


@piece("input_frame", 760, 140)
def input_frame():
    return S(RR(8, 8, 744, 124, 40), "#ffffff", shade=None, sw=USW) + L([(40, 30), (720, 30)], "#ececf4", 8, raw=True)


@piece("spinner", 160, 160)
def spinner():
    """Twelve dots fading round a circle; the app turns the picture."""
    o = []
    for i in range(12):
        a = -math.pi / 2 + i * 2 * math.pi / 12
        r = 6 + 10 * (i / 11)
        c = mix("#d8ccff", "#7f6fd6", i / 11)
        o.append(S(E(80 + 58 * math.cos(a), 80 + 58 * math.sin(a), r), c, shade=None, sw=4))
    return "".join(o)


@piece("loading_overlay", 64, 64)
def loading_overlay():
    """A dark, see-through square stretched over the screen while loading."""
    return fill(RR(0, 0, 64, 64, 0), "#2a1f3d", opacity=0.55)


@piece("coin_counter", 420, 130)
def coin_counter():
    o = fill(RR(40, 22, 370, 100, 50), OUT, opacity=0.22)
    o += S(RR(40, 12, 370, 100, 50), "#fff8ec", shade="#f1e2c8", sw=USW, k=(0.99, 0.9))
    o += stroke(RR(120, 32, 180, 60, 26), "#f1d9b0", 6, raw=True)
    import icons
    o += G(icons.coin_at(64, 64, 52), "translate(2 -2)")
    return o


@piece("coin_add", 110, 110)
def coin_add():
    """The ad button beside the coin counter: a green plus."""
    o = fill(E(55, 60, 46), OUT, opacity=0.25) + candy(E(55, 54, 46), COLOURS["green"])
    o += S(C([(47, 28), (63, 28), (63, 46), (81, 46), (81, 62), (63, 62), (63, 80), (47, 80), (47, 62), (29, 62), (29, 46), (47, 46)]),
           "#ffffff", shade="#d9d9e2", sw=6)
    return o


@piece("price_tag", 220, 96)
def price_tag():
    """Price badge of an item not yet owned: a tag with a coin, the price written on the right."""
    o = S(RR(30, 14, 180, 70, 35), "#fff3c0", shade="#f4d98a", sw=6, k=(0.98, 0.9))
    import icons
    o += icons.coin_at(44, 48, 36)
    return o


@piece("timeline_strip", 1400, 120)
def timeline_strip():
    o = S(RR(6, 10, 1388, 100, 40), "#4a3d6b", shade="#3d3259", sw=USW, k=(0.995, 0.9))
    for x in range(40, 1380, 60):
        o += fill(RR(x, 20, 28, 16, 6), "#6f5f96") + fill(RR(x, 84, 28, 16, 6), "#6f5f96")
    o += fill(RR(26, 44, 1348, 32, 14), "#5d4e86")
    return o


@piece("timeline_marker", 60, 90)
def timeline_marker():
    """A keyframe on the timeline: a rounded tab with a dot."""
    o = S(P([(30, 86, 1), (8, 60), (8, 20), (18, 8), (42, 8), (52, 20), (52, 60)], True, 0.5), "#ffc93f", sw=6, k=(0.86, 0.9))
    o += dot(30, 34, 8, OUT)
    return o


@piece("timeline_marker_active", 60, 90)
def timeline_marker_active():
    o = S(P([(30, 86, 1), (8, 60), (8, 20), (18, 8), (42, 8), (52, 20), (52, 60)], True, 0.5), "#ff86b4", sw=6, k=(0.86, 0.9))
    o += S(P(star_pts(30, 34, 14, 6, 5), True, 0.3), "#ffffff", shade=None, sw=4)
    return o


@piece("timeline_playhead", 60, 160)
def timeline_playhead():
    """The playhead: a red pointer on top of a line that crosses the strip."""
    o = tube([(30, 40), (30, 150)], "#f0605a", 8, sw=6)
    o += S(P([(10, 8, 1), (50, 8, 1), (50, 30), (30, 52, 1), (10, 30)], True, 0.4), "#f0605a", sw=6, k=(0.86, 0.86))
    return o


@piece("speed_dial", 220, 140)
def speed_dial():
    """The face of the speed dial (the needle is a separate picture that turns)."""
    o = S(D("M12 126A98 98 0 0 1 208 126Z", (12, 28, 208, 126)), "#fff8ec", shade="#f1e2c8", sw=USW, k=(0.96, 0.92))
    cols = ["#9fdcff", "#bdebc4", "#fff3a8", "#ffd0a8", "#ffb0a8"]
    for i, c in enumerate(cols):
        a0 = math.pi + i * math.pi / 5
        a1 = a0 + math.pi / 5
        r0, r1 = 84, 60
        p = [(110 + r0 * math.cos(a0), 126 + r0 * math.sin(a0)), (110 + r0 * math.cos(a1), 126 + r0 * math.sin(a1)),
             (110 + r1 * math.cos(a1), 126 + r1 * math.sin(a1)), (110 + r1 * math.cos(a0), 126 + r1 * math.sin(a0))]
        d = (f"M{fmt(p[0][0])} {fmt(p[0][1])}A{r0} {r0} 0 0 1 {fmt(p[1][0])} {fmt(p[1][1])}L{fmt(p[2][0])} {fmt(p[2][1])}"
             f"A{r1} {r1} 0 0 0 {fmt(p[3][0])} {fmt(p[3][1])}Z")
        o += fill(D(d, (0, 0, 1, 1)), c)
    for i in range(5):
        a = math.pi + (i + 0.5) * math.pi / 5
        o += seg(110 + 88 * math.cos(a), 126 + 88 * math.sin(a), 110 + 76 * math.cos(a), 126 + 76 * math.sin(a), OUT, 5, raw=True)
    # a tortoise on the slow side and a hare's ears on the fast side
    o += S(E(44, 112, 13, 9), "#7fd08a", sw=3) + dot(58, 112, 4, "#7fd08a")
    o += S(E(176, 112, 12, 9), "#ffffff", shade=None, sw=3) + S(E(172, 98, 3.5, 9), "#ffffff", shade=None, sw=3) + S(E(180, 98, 3.5, 9), "#ffffff", shade=None, sw=3)
    return o


@piece("speed_needle", 40, 100)
def speed_needle():
    """Needle of the speed dial, pointing up; it turns about the centre of its round base
    (pivot 0.5, 0.2 from the bottom-left)."""
    o = S(P([(20, 6, 1), (28, 78), (12, 78)], True, 0.5), "#f0605a", sw=5, k=(0.8, 0.95))
    o += S(E(20, 80, 14), "#4a3d6b", shade=None, sw=5) + dot(16, 76, 4, "#ffffff", 0.8)
    return o


@piece("star_prize", 300, 300)
def star_prize():
    o = fill(P(star_pts(150, 164, 140, 64, 5), True, 0.3), "#fff3a8", opacity=0.5)
    o += S(P(star_pts(150, 160, 120, 54, 5), True, 0.35), "#ffd23f", sw=USW, k=(0.88, 0.88))
    o += eye(124, 156, 9) + eye(176, 156, 9) + L([(132, 182), (150, 194), (168, 182)], OUT, 6, raw=True)
    o += fill(E(104, 180, 12, 7), "#ff9a6a", opacity=0.7) + fill(E(196, 180, 12, 7), "#ff9a6a", opacity=0.7)
    o += shine(110, 110, 14, 8, -35, 0.9)
    for x, y, r in ((40, 60, 16), (262, 70, 12), (258, 250, 14), (36, 240, 10)):
        o += S(P(star_pts(x, y, r, r * 0.4, 4), True, 0.3), "#ffffff", shade=None, sw=4)
    return o


@piece("toggle_on", 160, 90)
def toggle_on():
    return S(RR(8, 8, 144, 74, 37), COLOURS["green"], sw=6, k=(0.97, 0.88)) + S(E(115, 45, 28), "#ffffff", shade="#d9d9e2", sw=6)


@piece("toggle_off", 160, 90)
def toggle_off():
    return S(RR(8, 8, 144, 74, 37), COLOURS["grey"], sw=6, k=(0.97, 0.88)) + S(E(45, 45, 28), "#ffffff", shade="#d9d9e2", sw=6)


LOGO_COLOURS = ["#ff6b6b", "#ffa94d", "#5cc86a", "#4fb6e8", "#a27be8", "#ff9a3c", "#ff86b4", "#3fc2b4", "#ffc93f"]


def logo_content():
    """The word "Historias" in bubbly letters, each its own colour."""
    h = 150
    body, lw = word("Historias", 0, 0, h, LOGO_COLOURS, tilt=lambda i: (-5, 4, -3, 5, -4, 3, -5, 4, -2)[i], weight=0.22)
    return body, lw, h


@piece("logo", 1000, 330)
def logo():
    body, lw, h = logo_content()
    W = 1000
    s = min(1.0, (W - 80) / lw)
    o = G(body, f"translate({fmt((W - lw * s) / 2)} 120) scale({fmt(s)})")
    # a book opening under the word, with a star popping out
    o = (S(P([(500, 312, 1), (420, 300), (300, 306), (300, 280, 1), (420, 274), (500, 288, 1)]), "#ffffff", shade="#e4e0f0", sw=7)
         + S(P([(500, 312, 1), (580, 300), (700, 306), (700, 280, 1), (580, 274), (500, 288, 1)]), "#ffffff", shade="#e4e0f0", sw=7) + o)
    o += S(P(star_pts(500, 62, 48, 22, 5), True, 0.35), "#ffd23f", sw=7, k=(0.86, 0.86))
    for x, y, r in ((420, 60, 10), (590, 40, 12), (640, 90, 8), (360, 96, 8)):
        o += S(P(star_pts(x, y, r * 1.8, r * 0.7, 4), True, 0.3), "#fff3a8", shade=None, sw=4)
    return o


@piece("splash", 1920, 1080)
def splash():
    import props
    from backgrounds import vgrad, hills, cloud, GRAD_ID
    GRAD_ID[0] = 0
    o = [vgrad("#9ad8ff", "#fff0f5", 0, 1080)]
    o.append(cloud(300, 200, 1.0) + cloud(1620, 160, 0.8) + cloud(1300, 380, 0.5))
    o.append(hills(820, 160, "#b6e08e", 3, 0.8))
    o.append(hills(930, 60, "#8fd27a", 4, 2.0))

    def put(name, x, y, s, rot=0):
        w, h, fn, m, note = props.PROPS[name]
        kit.LINE_SCALE = 7.0 / (6 * s)
        c = fn()
        kit.LINE_SCALE = 1.0
        return G(c, f"translate({fmt(x)} {fmt(y)}) rotate({rot}) scale({fmt(s)})")
    # a big open book in the middle, things of the stories rising out of it
    book = []
    book.append(S(P([(960, 1000, 1), (760, 960), (520, 980), (520, 900, 1), (760, 880), (960, 920, 1)]), "#6fb6e8", sw=9))
    book.append(S(P([(960, 1000, 1), (1160, 960), (1400, 980), (1400, 900, 1), (1160, 880), (960, 920, 1)]), "#6fb6e8", sw=9))
    book.append(S(P([(960, 960, 1), (770, 918), (548, 934), (560, 866, 1), (770, 846), (960, 890, 1)]), "#ffffff", shade="#e4e0f0", sw=8))
    book.append(S(P([(960, 960, 1), (1150, 918), (1372, 934), (1360, 866, 1), (1150, 846), (960, 890, 1)]), "#ffffff", shade="#e4e0f0", sw=8))
    o.append(put("castle", 700, 880, 0.3, -6))
    o.append(put("rocket", 1240, 820, 0.36, 14))
    o.append(put("tree", 430, 1000, 0.34))
    o.append(put("house", 1560, 1010, 0.3))
    o.extend(book)
    o.append(put("sun", 1700, 520, 0.55))
    o.append(put("star", 300, 470, 0.6, -12))
    o.append(put("cat", 860, 905, 0.9))
    o.append(put("dog", 1070, 915, 0.8))
    o.append(put("balloon_red", 1750, 760, 0.6, 8))
    o.append(put("kite", 160, 720, 0.6, -10))
    body, lw, h = logo_content()
    s = 1100 / lw
    o.append(G(body, f"translate({fmt(960 - lw * s / 2)} 150) scale({fmt(s)})"))
    for x, y, r in ((420, 620, 14), (1500, 620, 16), (960, 560, 12), (620, 400, 10), (1330, 120, 12)):
        o.append(S(P(star_pts(x, y, r * 1.8, r * 0.7, 4), True, 0.3), "#fff3a8", shade=None, sw=5))
    return "".join(o)


def build():
    for name, (w, h, fn) in PIECES.items():
        write(f"ui/{name}.svg", doc((0, 0, w, h), fn()))
    return list(PIECES)


if __name__ == "__main__":
    print(" ".join(build()))
