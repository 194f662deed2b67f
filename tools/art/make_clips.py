#!/usr/bin/env python3
"""Writes the avatars' animation clips: assets/anim/body/<action>.json (one per action type, plus
the states idle, walk and run) and assets/anim/head/<expression>.json (facial expressions).

Poses are written as offsets from the rest pose of the models, in friendly terms (arms "out",
forearms bent "in" towards the body, a lean "right" towards where the avatar faces), and turned
here into the absolute values of the clip format: node paths under the model root, y up,
rotations counter-clockwise in degrees.
Run: python3 tools/art/make_clips.py [--sheet DIR]"""
import json
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import body  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
T = "body/torso"
# joint -> (node path, property, sign turning the friendly offset into the engine's value)
JOINTS = {
    "bx": ("body", "position.x", 1), "by": ("body", "position.y", 1), "br": ("body", "rotation", -1),
    "torso": (T, "rotation", -1), "head": (T + "/head", "rotation", -1),
    "a1": (T + "/arm1", "rotation", 1), "f1": (T + "/arm1/forearm1", "rotation", -1),
    "h1": (T + "/arm1/forearm1/hand1", "rotation", -1),
    "a2": (T + "/arm2", "rotation", -1), "f2": (T + "/arm2/forearm2", "rotation", 1),
    "h2": (T + "/arm2/forearm2/hand2", "rotation", 1),
    "l1": ("body/leg1", "rotation", 1), "k1": ("body/leg1/shin1", "position.y", 1),
    "s1": ("body/leg1/shin1", "rotation", -1), "t1": ("body/leg1/shin1/foot1", "rotation", 1),
    "l2": ("body/leg2", "rotation", -1), "k2": ("body/leg2/shin2", "position.y", 1),
    "s2": ("body/leg2/shin2", "rotation", 1), "t2": ("body/leg2/shin2/foot2", "rotation", 1),
}


def rest_values():
    nodes = body.model_nodes("girl")
    rest = {}
    for nd in nodes:
        p = (nd["parent"] + "/" if nd["parent"] else "") + nd["name"]
        rest[(p, "position.x")] = nd["pos"][0]
        rest[(p, "position.y")] = -nd["pos"][1]
        rest[(p, "rotation")] = -nd["rot"]
    return rest


REST = rest_values()
for _j, (_p, _prop, _s) in JOINTS.items():
    assert (_p, _prop) in REST, _p


def body_clip(name, length, loop, keys):
    """keys: list of (time, {joint: offset}); joints left out of a key hold 0 there, so every
    clip sets every joint and a clip never inherits a limb from the one before."""
    tracks = []
    for j, (p, prop, sign) in JOINTS.items():
        ks = []
        for t, pose in keys:
            ks.append({"time": round(t, 3), "value": round(REST[(p, prop)] + sign * pose.get(j, 0.0), 2)})
        if all(k["value"] == ks[0]["value"] for k in ks):
            ks = ks[:1]
        tracks.append({"path": p, "property": prop, "keys": ks})
    return {"name": name, "length": length, "loop": loop, "tracks": tracks}


def mirror(pose):
    """The same pose with the near and far limbs swapped."""
    out = {}
    for k, v in pose.items():
        if k[-1] in "12" and k[0] in "afhlkst":
            out[k[:-1] + ("2" if k[-1] == "1" else "1")] = v
        elif k in ("bx", "br", "torso", "head"):
            out[k] = -v
        else:
            out[k] = v
    return out


def merge(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


# ---------------------------------------------------------------- poses used by several clips
# sitting on a seat seen from the front: knees out, shins hanging straight down
SEATED = {"by": -62, "l1": 58, "s1": 58, "t1": 4, "l2": 58, "s2": 58, "t2": 4}
HANDS_ON_KNEES = {"a1": 40, "f1": 8, "h1": 10, "a2": 40, "f2": 8, "h2": 10}
HANDS_ON_HIPS = {"a1": 36, "f1": 82, "h1": 20, "a2": 36, "f2": 82, "h2": 20}
HAND1_TO_MOUTH = {"a1": 160, "f1": -122, "h1": -10}
HANDS_TO_EYES = {"a1": 172, "f1": -24, "h1": 0, "a2": 172, "f2": -30, "h2": 0}
HANDS_ON_HEAD = {"a1": 140, "f1": -60, "h1": 0, "a2": 140, "f2": -60, "h2": 0}
HAND1_BEHIND_HEAD = {"a1": 165, "f1": -12, "h1": -10}
HANDS_ON_TUMMY = {"a1": -14, "f1": 62, "h1": 10, "a2": -14, "f2": 62, "h2": 10}
STEP1 = {"k1": 24, "l1": 4, "t1": 10}


def cycle(length, poses):
    """Evenly spaced keys; the first pose closes the loop."""
    n = len(poses)
    return [(length * i / n, p) for i, p in enumerate(poses)] + [(length, poses[0])]


def make_body_clips():
    C = {}
    C["idle"] = body_clip("idle", 2.4, True, cycle(2.4, [
        {}, {"by": 3, "torso": 1, "head": 2, "a1": 2, "a2": 2, "f1": -3, "f2": -3}]))
    walk_a = merge(STEP1, {"by": 6, "br": -1.5, "a2": 12, "f2": 10, "a1": -6, "head": -1})
    C["walk"] = body_clip("walk", 0.8, True, cycle(0.8, [{}, walk_a, {}, mirror(walk_a)]))
    run_a = {"k1": 36, "l1": 8, "t1": 16, "by": 16, "torso": 6, "head": -2, "a2": 26, "f2": 70, "a1": -14,
             "f1": 70, "s1": 10}
    run_0 = {"torso": 6, "f1": 60, "f2": 60, "by": 2}
    C["run"] = body_clip("run", 0.5, True, cycle(0.5, [run_0, run_a, run_0, mirror(run_a)]))
    chomp_up = merge(HAND1_TO_MOUTH, {"head": -4, "torso": 2})
    chomp_dn = {"a1": 150, "f1": -100, "h1": -10, "head": 3}
    C["chomp"] = body_clip("chomp", 0.9, True, cycle(0.9, [chomp_dn, chomp_up]))
    cry_a = merge(HANDS_TO_EYES, {"head": 6, "torso": 2, "by": -4})
    cry_b = merge(HANDS_TO_EYES, {"head": -6, "torso": -2, "f1": -14, "f2": -20, "by": -2})
    C["cry"] = body_clip("cry", 0.8, True, cycle(0.8, [cry_a, cry_b]))
    C["dead"] = body_clip("dead", 0.9, False, [
        (0.0, {}), (0.25, {"br": 10, "a1": 40, "a2": 40, "head": 6}),
        (0.7, {"br": -92, "a1": 30, "a2": 40, "f1": -10, "f2": 20, "l1": 12, "l2": 8, "head": -4, "by": 130}),
        (0.9, {"br": -90, "a1": 24, "a2": 34, "f1": -6, "f2": 14, "l1": 10, "l2": 10, "head": -6, "by": 120})])
    kiss_a = merge(HAND1_TO_MOUTH, {"head": 4, "torso": 2})
    kiss_b = {"a1": 110, "f1": -20, "h1": -20, "head": -4, "torso": -3, "a2": 8}
    C["kiss_love"] = body_clip("kiss_love", 1.4, True, [(0, kiss_a), (0.45, kiss_a), (0.8, kiss_b), (1.1, kiss_b), (1.4, kiss_a)])
    lol_a = merge(HANDS_ON_TUMMY, {"torso": -4, "head": -8, "by": 0})
    lol_b = merge(HANDS_ON_TUMMY, {"torso": 4, "head": 6, "by": 8, "f1": 70, "f2": 70})
    C["lol"] = body_clip("lol", 0.5, True, cycle(0.5, [lol_a, lol_b]))
    bear_a = {"a1": 150, "f1": 85, "h1": 40, "a2": 150, "f2": 85, "h2": 40, "torso": 4, "by": 0, "head": 4}
    bear_b = merge(bear_a, STEP1, {"torso": -4, "head": -4, "a1": 130, "a2": 110, "by": 6})
    C["mirel_bear"] = body_clip("mirel_bear", 1.0, True, cycle(1.0, [bear_a, bear_b, bear_a, mirror(bear_b)]))
    rage_a = {"a1": 50, "f1": -110, "a2": 50, "f2": -110, "bx": -4, "torso": 3, "head": 4}
    rage_b = merge(rage_a, STEP1, {"bx": 4, "torso": -3, "head": -4, "a1": 60, "a2": 40, "f1": -95, "k1": 30})
    C["rage"] = body_clip("rage", 0.6, True, cycle(0.6, [rage_a, rage_b, rage_a, mirror(rage_b)]))
    shy_a = {"a1": -18, "f1": 70, "a2": -18, "f2": 70, "head": 8, "torso": 2, "t1": 20}
    shy_b = merge(shy_a, {"head": 3, "torso": -2, "t1": -5, "bx": 4})
    C["shame_happy"] = body_clip("shame_happy", 1.6, True, cycle(1.6, [shy_a, shy_b]))
    half_seated = {"by": -30, "l1": 30, "s1": 30, "l2": 30, "s2": 30, "a1": 20, "a2": 20}
    sit_h = merge(SEATED, {"a1": 130, "f1": 20, "a2": 130, "f2": 20, "head": -4, "t1": 20, "t2": 20})
    C["sit_happy"] = body_clip("sit_happy", 0.8, False, [
        (0.0, {}), (0.25, half_seated), (0.5, merge(SEATED, HANDS_ON_KNEES)), (0.8, sit_h)])
    nerv_a = {"a1": -20, "f1": 100, "h1": 20, "a2": -20, "f2": 100, "h2": 20, "head": 4, "torso": 1}
    nerv_b = merge(nerv_a, {"f1": 110, "f2": 90, "head": -2, "torso": -1, "by": 2})
    C["smile_nervous"] = body_clip("smile_nervous", 0.7, True, cycle(0.7, [nerv_a, nerv_b]))
    sob_a = merge(HANDS_TO_EYES, {"head": 12, "torso": 5, "by": -14, "l1": 4, "l2": 4, "k1": 10, "k2": 10})
    sob_b = merge(sob_a, {"head": 6, "torso": -5, "by": -8})
    C["sob"] = body_clip("sob", 0.5, True, cycle(0.5, [sob_a, sob_b]))
    susp_a = {"a1": 150, "f1": -130, "h1": -20, "a2": -14, "f2": 62, "torso": 5, "head": 8}
    susp_b = merge(susp_a, {"torso": 2, "head": 3, "bx": 6})
    C["suspicious"] = body_clip("suspicious", 2.0, True, cycle(2.0, [susp_a, susp_b]))
    sw_a = merge(HAND1_BEHIND_HEAD, {"head": 8, "torso": 2})
    sw_b = merge(sw_a, {"f1": 8, "head": 4})
    C["sweat_smile"] = body_clip("sweat_smile", 0.6, True, cycle(0.6, [sw_a, sw_b]))
    wow_a = {"a1": 120, "f1": -20, "a2": 120, "f2": -20, "head": -4, "by": 14, "torso": -2}
    wow_b = merge(wow_a, {"a1": 130, "a2": 130, "by": 0, "head": 0})
    C["wow"] = body_clip("wow", 0.9, True, cycle(0.9, [wow_b, wow_a]))
    yum_a = {"a1": -10, "f1": 90, "h1": 10, "a2": 4, "head": 6}
    yum_b = {"a1": -4, "f1": 112, "h1": 10, "a2": 4, "head": -2, "by": 3}
    C["yum"] = body_clip("yum", 0.8, True, cycle(0.8, [yum_a, yum_b]))
    boss_a = merge(HANDS_ON_HIPS, {"torso": -3, "head": -4, "l1": 5, "l2": 5})
    boss_b = merge(boss_a, {"head": 3, "by": 2})
    C["boss"] = body_clip("boss", 1.6, True, cycle(1.6, [boss_a, boss_b]))
    crouch = {"by": -26, "l1": 6, "l2": 6, "k1": 22, "k2": 22, "a1": -10, "a2": -10, "f1": 30, "f2": 30, "torso": 2}
    air = {"by": 130, "a1": 150, "a2": 150, "f1": -10, "f2": -10, "k1": 18, "k2": 18, "l1": 8, "l2": 8, "t1": -10, "t2": -10, "head": -3}
    C["jump"] = body_clip("jump", 1.0, True, [(0, {}), (0.2, crouch), (0.45, air), (0.7, {"by": 10, "a1": 60, "a2": 60}),
                                              (0.8, crouch), (1.0, {})])
    C["sit"] = body_clip("sit", 0.6, False, [(0.0, {}), (0.3, half_seated), (0.6, merge(SEATED, HANDS_ON_KNEES))])
    wave_a = {"a1": 150, "f1": 25, "h1": 0, "head": -4, "torso": -1}
    wave_b = {"a1": 150, "f1": -25, "h1": 10, "head": -4, "torso": -1}
    C["hello"] = body_clip("hello", 0.8, True, cycle(0.8, [wave_a, wave_b]))
    dance_a = merge(STEP1, {"bx": 14, "br": -4, "a1": 150, "f1": 20, "a2": 40, "f2": 90, "head": -6, "by": 4})
    dance_b = {"bx": 0, "a1": 90, "f1": 60, "a2": 90, "f2": 60, "by": -6}
    C["dance1"] = body_clip("dance1", 1.2, True, cycle(1.2, [dance_b, dance_a, dance_b, mirror(dance_a)]))
    weave_a = {"a1": 160, "f1": 10, "a2": 160, "f2": -10, "torso": 5, "head": 6, "bx": 6}
    C["weave"] = body_clip("weave", 1.2, True, cycle(1.2, [weave_a, mirror(weave_a)]))
    wh_a = merge(HANDS_ON_HEAD, {"head": 8, "torso": 2})
    wh_b = merge(HANDS_ON_HEAD, {"head": -8, "torso": -2, "by": 4})
    C["wow_head"] = body_clip("wow_head", 0.6, True, cycle(0.6, [wh_a, wh_b]))
    return C


ACTIONS = ["idle", "chomp", "cry", "dead", "kiss_love", "lol", "mirel_bear", "rage", "shame_happy", "sit_happy",
           "smile_nervous", "sob", "suspicious", "sweat_smile", "wow", "yum", "boss", "jump", "sit", "hello",
           "walk", "run", "dance1", "weave", "wow_head"]

# ---------------------------------------------------------------- head clips
F = "models/face/"
EXPRESSIONS = ["neutral", "happy", "sad", "angry", "surprised", "scared", "laugh", "cry", "love", "sleepy", "wink",
               "thinking", "dizzy", "yummy", "nervous", "confused"]
B1, B2 = body.EYE1, body.EYE2
BROW_Y = 222


def face(mouth="smile", lid1="open", lid2=None, pupil="pupil", cheeks="soft", fx="none", brow_up=0.0,
         brow_tilt=0.0, brow1_up=None, look=(0, 0), fx_y=0.0):
    """One face as head-clip values. brow_tilt > 0 lowers the inner ends (cross), < 0 raises them (worried)."""
    lid2 = lid1 if lid2 is None else lid2
    if lid1 == "squeeze":
        lid1, lid2 = "squeeze_r", "squeeze_l"
    b1 = brow_up if brow1_up is None else brow1_up
    return {
        ("mouth", "sprite"): F + "mouth_" + mouth,
        ("eye1/skin", "sprite"): F + "lid_" + lid1,
        ("eye2/skin", "sprite"): F + "lid_" + lid2,
        ("eye1/pupil", "sprite"): F + pupil,
        ("eye2/pupil", "sprite"): F + pupil,
        ("cheeks", "sprite"): F + "cheeks_" + cheeks,
        ("fx", "sprite"): F + "fx_" + fx,
        ("fx", "position.y"): fx_y,
        ("brow1", "position.y"): BROW_Y + b1,
        ("brow2", "position.y"): BROW_Y + brow_up,
        ("brow1", "rotation"): brow_tilt,
        ("brow2", "rotation"): -brow_tilt,
        ("eye1/pupil", "position.x"): look[0], ("eye1/pupil", "position.y"): look[1],
        ("eye2/pupil", "position.x"): look[0], ("eye2/pupil", "position.y"): look[1],
        ("eye1/eyes_color", "position.x"): look[0] * 0.6, ("eye1/eyes_color", "position.y"): look[1] * 0.6,
        ("eye2/eyes_color", "position.x"): look[0] * 0.6, ("eye2/eyes_color", "position.y"): look[1] * 0.6,
    }


def head_clip(name, length, keys):
    props = list(keys[0][1].keys())
    tracks = []
    for (p, prop) in props:
        ks = []
        for t, f in keys:
            v = f[(p, prop)]
            k = {"time": round(t, 3), "value": v} if prop == "sprite" else {"time": round(t, 3), "value": round(v, 2)}
            ks.append(k)
        if all(k["value"] == ks[0]["value"] for k in ks):
            ks = ks[:1]
        tracks.append({"path": p, "property": prop, "keys": ks})
    return {"name": name, "length": length, "loop": True, "tracks": tracks}


def blink(length, base, at=None, **kw):
    """A face that blinks once near the end of the loop."""
    at = length - 0.25 if at is None else at
    closed = dict(base)
    closed[("eye1/skin", "sprite")] = F + "lid_closed"
    closed[("eye2/skin", "sprite")] = F + "lid_closed"
    return [(0, base), (at, closed), (at + 0.12, base), (length, base)]


def make_head_clips():
    H = {}
    n = face()
    H["neutral"] = head_clip("neutral", 3.2, blink(3.2, n))
    h = face("happy", brow_up=8)
    H["happy"] = head_clip("happy", 2.8, blink(2.8, h))
    s = face("sad", brow_tilt=-16, look=(0, -5))
    H["sad"] = head_clip("sad", 3.0, blink(3.0, s))
    a1 = face("angry", lid1="half", brow_tilt=20, brow_up=-6, fx="anger")
    a2 = face("angry", lid1="half", brow_tilt=20, brow_up=-6, fx="anger", fx_y=10)
    H["angry"] = head_clip("angry", 0.8, [(0, a1), (0.4, a2), (0.8, a1)])
    su = face("o", pupil="pupil_small", brow_up=18, fx="shock")
    su2 = face("o", pupil="pupil_small", brow_up=22, fx="shock", fx_y=6)
    H["surprised"] = head_clip("surprised", 1.0, [(0, su), (0.5, su2), (1.0, su)])
    sc1 = face("scared", pupil="pupil_small", brow_up=10, brow_tilt=-18, fx="sweat", look=(-3, 0))
    sc2 = face("wobbly", pupil="pupil_small", brow_up=10, brow_tilt=-18, fx="sweat", fx_y=-12, look=(3, 0))
    H["scared"] = head_clip("scared", 0.6, [(0, sc1), (0.3, sc2), (0.6, sc1)])
    l1 = face("laugh", lid1="happy", brow_up=12, cheeks="red")
    l2 = face("happy", lid1="happy", brow_up=8, cheeks="red")
    H["laugh"] = head_clip("laugh", 0.5, [(0, l1), (0.25, l2), (0.5, l1)])
    c1 = face("cry", lid1="squeeze", brow_tilt=-20, fx="sob")
    c2 = face("sad", lid1="squeeze", brow_tilt=-20, fx="sob", fx_y=-6)
    H["cry"] = head_clip("cry", 0.7, [(0, c1), (0.35, c2), (0.7, c1)])
    lv1 = face("smile", pupil="pupil_heart", cheeks="red", fx="hearts", brow_up=6)
    lv2 = face("kiss", pupil="pupil_heart", cheeks="red", fx="hearts", brow_up=6, fx_y=14)
    H["love"] = head_clip("love", 1.4, [(0, lv1), (0.7, lv2), (1.4, lv1)])
    sl1 = face("tiny", lid1="half", brow_up=-2, fx="zzz")
    sl2 = face("tiny", lid1="closed", brow_up=-4, fx="zzz", fx_y=14)
    H["sleepy"] = head_clip("sleepy", 2.4, [(0, sl1), (1.2, sl2), (2.2, sl2), (2.4, sl1)])
    w = face("smirk", lid1="happy", lid2="open", brow1_up=-4, brow_up=8, cheeks="soft", fx="sparkle")
    wo = face("smile", brow_up=4)
    H["wink"] = head_clip("wink", 1.6, [(0, wo), (0.3, w), (1.3, w), (1.6, wo)])
    t1 = face("hmm", brow1_up=12, brow_up=0, fx="think", look=(5, -8))
    t2 = face("hmm", brow1_up=12, brow_up=0, fx="think", look=(-4, -8), fx_y=8)
    H["thinking"] = head_clip("thinking", 2.4, [(0, t1), (1.2, t2), (2.4, t1)])
    d1 = face("wobbly", lid1="x", brow_up=6, brow_tilt=-10, fx="sparkle")
    d2 = face("wobbly", lid1="x", brow_up=6, brow_tilt=-10, fx="sparkle", fx_y=10)
    H["dizzy"] = head_clip("dizzy", 1.0, [(0, d1), (0.5, d2), (1.0, d1)])
    y1 = face("yum", lid1="happy", brow_up=8, cheeks="red")
    y2 = face("happy", lid1="happy", brow_up=10, cheeks="red")
    H["yummy"] = head_clip("yummy", 1.2, [(0, y1), (0.8, y1), (0.95, y2), (1.2, y1)])
    nv1 = face("nervous", brow_up=6, brow_tilt=-14, fx="sweat", look=(4, 0))
    nv2 = face("nervous", brow_up=6, brow_tilt=-14, fx="sweat", fx_y=-10, look=(-4, 0))
    H["nervous"] = head_clip("nervous", 1.0, blink(1.0, nv1, at=0.3)[:3] + [(0.6, nv2), (1.0, nv1)])
    cf1 = face("hmm", brow1_up=14, brow_up=-2, brow_tilt=6, fx="question", look=(-4, -4))
    cf2 = face("hmm", brow1_up=14, brow_up=-2, brow_tilt=6, fx="question", fx_y=8, look=(4, -4))
    H["confused"] = head_clip("confused", 2.0, [(0, cf1), (1.0, cf2), (2.0, cf1)])
    return H


def check_clips(clips, model_paths, root_rel=""):
    for c in clips.values():
        for tr in c["tracks"]:
            p = (root_rel + "/" + tr["path"]) if root_rel else tr["path"]
            assert p in model_paths, (c["name"], p)
            if tr["property"] == "sprite":
                for k in tr["keys"]:
                    assert k["value"] in body.PIECES, k["value"]


def main():
    body.make_body_pieces()
    BC = make_body_clips()
    assert sorted(BC) == sorted(ACTIONS), set(ACTIONS) ^ set(BC)
    HC = make_head_clips()
    assert list(HC) == EXPRESSIONS
    for sex in ("girl", "boy"):
        nodes = body.model_nodes(sex)
        paths = {(n["parent"] + "/" if n["parent"] else "") + n["name"] for n in nodes}
        check_clips(BC, paths)
        check_clips(HC, paths, T + "/head")
    for name, c in BC.items():
        write_json(f"anim/body/{name}.json", c)
    for name, c in HC.items():
        write_json(f"anim/head/{name}.json", c)


def write_json(rel, obj):
    p = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        f.write(json.dumps(obj, indent=1) + "\n")


if __name__ == "__main__":
    main()
