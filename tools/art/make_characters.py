#!/usr/bin/env python3
"""Writes the character art under assets/: body and face pieces, garments, garment previews,
palettes and their previews, the two models, the preset characters and their icons.
Run from anywhere: python3 tools/art/make_characters.py [--sheet DIR]"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import *  # noqa
import body
import compose
import garments as G

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))


def garment_files():
    """(kind, id, sex, letter, palette, slot, content, file rel path without extension)"""
    out = []
    for kind, items in G.WARDROBE.items():
        for gid, sex, _name, pieces in items:
            for letter, (pal, slot, fn) in pieces.items():
                rel = f"customization/all/{kind}/{sex}_{kind}_{gid}_{letter}_{pal}"
                out.append((kind, gid, sex, letter, pal, slot, fn(), rel))
    return out


PALETTES = {
    "hair": ["#6b4430", "#3b2c2a", "#a8673a", "#e8b04f", "#f4d88a", "#c44b2f", "#2f2b3a", "#b5b8c4",
             "#ff7eb6", "#8e7cf0", "#41b6e6", "#5fcf8a"],
    "dress": ["#ff6b6b", "#ffa94d", "#ffd43b", "#69db7c", "#38d9a9", "#4dabf7", "#748ffc", "#b197fc",
              "#f783ac", "#ffffff", "#5c6470", "#c92a2a"],
    "pants": ["#4263eb", "#1c3f7a", "#5c4033", "#868e96", "#343a40", "#c5a77a", "#e64980", "#40c057", "#ffffff"],
    "shoe": ["#e03131", "#1971c2", "#343a40", "#ffffff", "#8d5a3b", "#f06595", "#fab005", "#2f9e44"],
    "hat": ["#ffa94d", "#e03131", "#1971c2", "#ffd43b", "#40c057", "#7048e8", "#f783ac", "#ffffff", "#343a40"],
    "glasses": ["#343a40", "#c92a2a", "#1c7ed6", "#e64980", "#f59f00", "#7048e8", "#ffffff", "#2b8a3e"],
    "accesories": ["#ff6b6b", "#ffd43b", "#4dabf7", "#69db7c", "#b197fc", "#f783ac", "#ffa94d", "#343a40",
                   "#ffffff", "#c92a2a"],
    "eyes": ["#7b4a2a", "#4a2e1f", "#9c7a3c", "#3fa34d", "#3d7fd6", "#6ec6ff", "#8a94a6", "#8e5bd6", "#d08a1c"],
    "skinbasic": ["#ffe0c8", "#f6c9a8", "#e8b08a", "#c98e63", "#a06a45", "#7a4b2e", "#5a3622"],
    "skinfull": ["#ffe0c8", "#f6c9a8", "#e8b08a", "#c98e63", "#a06a45", "#7a4b2e", "#5a3622",
                 "#a8e6a1", "#9fd3ff", "#d6b3ff", "#ffb3d1"],
}

# The look a model wears before any customization: kind, id, colour index.
DEFAULT_STYLE = {
    "girl": [("hair", 1, 0), ("dress", 1, 0), ("pants", 3, 0), ("shoe", 1, 0), ("eyes", 1, 0), ("skinbasic", 1, 1)],
    "boy": [("hair", 5, 0), ("dress", 2, 5), ("pants", 1, 0), ("shoe", 1, 0), ("eyes", 1, 0), ("skinbasic", 1, 1)],
}


def pieces_of(kind, gid, sex, files):
    return [f for f in files if f[0] == kind and f[1] == gid and f[2] in (sex, "bi")]


def style_layers(sex, style, files):
    """layer name -> (sprite, tint) for a style list, plus the skin and eye colours."""
    layers, skin, eyes = {}, PALETTES["skinbasic"][1], PALETTES["eyes"][0]
    for kind, gid, cid in style:
        if kind in ("skinbasic", "skinfull"):
            skin = PALETTES[kind][cid]
            continue
        if kind == "eyes":
            eyes = PALETTES["eyes"][cid]
            continue
        hidden = {l for ls in G.LAYERS[kind].values() for l in ls}
        for l in hidden:
            layers[l] = (None, None)
        for f in pieces_of(kind, gid, sex, files):
            pal = f[4]
            col = None if pal == "notint" else PALETTES[pal][cid if cid < len(PALETTES[pal]) else 0]
            for l in G.LAYERS[kind][f[3]]:
                layers[l] = (f[7], col)
    return layers, skin, eyes


def engine_node(nd, layers, skin, eyes):
    """One node of the model file, in the engine's frame: y up, rotation counter-clockwise."""
    out = {"name": nd["name"], "position": [nd["pos"][0], -nd["pos"][1]], "rotation": -nd["rot"], "scale": [1, 1]}
    spr, col = nd["sprite"], None
    if nd["name"] in layers:
        spr, col = layers[nd["name"]]
    if nd["name"] == "skin":
        col = skin
    elif nd["name"] == "eyes_color":
        col = eyes
    if nd["slot"] and nd["order"]:
        x, y, w, h = body.SLOTS[nd["slot"]]
        out["pivot"] = [round(-x / w, 4), round((y + h) / h, 4)]
        out["size"] = [w, h]
        out["sprite"] = spr
        out["color"] = col or "#ffffff"
        out["order"] = nd["order"]
    else:
        out["sprite"] = None
        out["order"] = 0
    out["children"] = []
    return out


def model_file(sex, files):
    nodes = body.model_nodes(sex)
    compose.node_transforms(nodes)
    layers, skin, eyes = style_layers(sex, DEFAULT_STYLE[sex], files)
    root = {"name": sex, "position": [0, 0], "rotation": 0, "scale": [1, 1], "sprite": None, "order": 0, "children": []}
    by_path = {"": root}
    for nd in nodes:
        en = engine_node(nd, layers, skin, eyes)
        by_path[nd["parent"]]["children"].append(en)
        by_path[nd["path"]] = en
    return {
        "name": sex,
        "sex": sex,
        "units": "one unit is one pixel of the pieces as drawn; about 880 units from the soles to the top of the hair",
        "defaultStyle": [f"{k}:{i}:{c}" for k, i, c in DEFAULT_STYLE[sex]],
        "root": root,
    }


def main():
    body.make_body_pieces()
    for (kind, gid, sex, letter, pal, slot, content, rel) in garment_files():
        body.piece(rel, slot, content)
    for rel, (slot, content) in body.PIECES.items():
        write(ROOT, rel + ".svg", doc(body.SLOTS[slot], content))
    files = garment_files()
    for sex in ("girl", "boy"):
        write(ROOT, f"models/{sex}.json", json.dumps(model_file(sex, files), indent=1) + "\n")


if __name__ == "__main__":
    main()
