#!/usr/bin/env python3
"""Writes the character art under assets/: body and face pieces, garments, garment previews,
palettes and their previews, the two models, the preset characters and their icons.
Run from anywhere: python3 tools/art/make_characters.py [--sheet DIR]"""
import json
import os
import sys

sys.dont_write_bytecode = True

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


# kind -> (viewBox in model units, SVG y down; silhouette to show the garment on)
PREVIEW_VIEW = {
    "hair": ((-300, -990, 600, 600), "head"),
    "hat": ((-280, -1010, 560, 560), "head"),
    "glasses": ((-200, -830, 400, 400), "head"),
    "dress": ((-240, -580, 480, 480), None),
    "accesories": ((-190, -580, 380, 380), "torso"),
    "pants": ((-185, -340, 370, 370), None),
    "shoe": ((-115, -160, 240, 240), None),
}
# garments that reach further than their kind's usual box
PREVIEW_BOX = {
    ("hair", 1): (-355, -990, 710, 710),
    ("hair", 8): (-320, -990, 640, 640),
    ("dress", 4): (-280, -690, 580, 580),
    ("dress", 7): (-260, -580, 520, 520),
    ("dress", 8): (-255, -580, 510, 510),
}
MANNEQUIN = "#e6e1ee"


def preview_svg(kind, gid, sex, files):
    view, base = PREVIEW_VIEW[kind]
    view = PREVIEW_BOX.get((kind, gid), view)
    nodes = body.model_nodes("boy" if sex == "boy" else "girl")
    tf = compose.node_transforms(nodes)
    items = []
    for f in pieces_of(kind, gid, sex, files):
        if f[2] != sex:
            continue
        col = None if f[4] == "notint" else PALETTES[f[4]][0]
        for lay in G.LAYERS[kind][f[3]]:
            nd = next(n for n in nodes if n["name"] == lay)
            content = tint(f[6], col) if col else f[6]
            items.append((nd["order"], f'<g transform="{tf[nd["path"]]}">{content}</g>'))
    if base:
        nd = next(n for n in nodes if n["name"] == "skin" and n["slot"] == base)
        content = tint(body.PIECES[nd["sprite"]][1], MANNEQUIN)
        items.append((nd["order"], f'<g transform="{tf[nd["path"]]}" opacity="1">{content}</g>'))
    items.sort(key=lambda i: i[0])
    return doc(view, "".join(i[1] for i in items), (256, 256))


def palette_preview(colors):
    r, gap = 18, 8
    w = len(colors) * (2 * r + gap) + gap
    c = "".join(circle(gap + r + i * (2 * r + gap), 26, r, col, OUT, 4) +
                ellipse(gap + r + i * (2 * r + gap) - 6, 19, 6, 4, "#ffffff", opacity=0.5)
                for i, col in enumerate(colors))
    return doc((0, 0, w, 52), c)


PRESETS = [
    ("Sofi", "girl", [("hair", 1, 3), ("dress", 1, 0), ("pants", 3, 1), ("shoe", 1, 0), ("eyes", 1, 4), ("skinbasic", 1, 1)]),
    ("Tomi", "boy", [("hair", 5, 1), ("dress", 2, 5), ("pants", 1, 0), ("shoe", 1, 1), ("eyes", 1, 0), ("skinbasic", 1, 3)]),
    ("Vale", "girl", [("hair", 4, 1), ("dress", 4, 7), ("pants", 5, 6), ("shoe", 5, 5), ("glasses", 3, 3), ("eyes", 1, 1), ("skinbasic", 1, 5)]),
    ("Benja", "boy", [("hair", 11, 10), ("dress", 10, 11), ("pants", 1, 4), ("shoe", 7, 6), ("accesories", 7, 0), ("eyes", 1, 1), ("skinbasic", 1, 4)]),
    ("Lola", "girl", [("hair", 2, 5), ("dress", 5, 0), ("pants", 2, 1), ("shoe", 2, 0), ("accesories", 1, 1), ("eyes", 1, 3), ("skinbasic", 1, 0)]),
    ("Mateo", "boy", [("hair", 6, 2), ("dress", 6, 9), ("pants", 6, 5), ("shoe", 6, 2), ("accesories", 3, 9), ("glasses", 1, 0), ("eyes", 1, 2), ("skinbasic", 1, 2)]),
    ("Uma", "girl", [("hair", 3, 6), ("dress", 7, 8), ("pants", 3, 8), ("shoe", 5, 3), ("hat", 4, 0), ("accesories", 2, 0), ("eyes", 1, 7), ("skinbasic", 1, 6)]),
    ("Nico", "boy", [("hair", 8, 3), ("dress", 8, 5), ("pants", 4, 4), ("shoe", 1, 3), ("accesories", 5, 0), ("glasses", 2, 0), ("eyes", 1, 5), ("skinbasic", 1, 2)]),
]


def presets(files):
    out = []
    for i, (name, sex, style) in enumerate(PRESETS):
        fields = [str(i), "0", "b" if sex == "boy" else "g"] + [f"{k}:{gid}:{cid}" for k, gid, cid in style] + ["ex_0"]
        for k, gid, cid in style:   # every field names art and colours that exist
            if k not in ("eyes", "skinbasic", "skinfull"):
                ps = pieces_of(k, gid, sex, files)
                assert ps, (name, k, gid)
                for f in ps:
                    assert f[4] == "notint" or cid < len(PALETTES[f[4]]), (name, k, gid, cid)
            else:
                assert cid < len(PALETTES[k]), (name, k, cid)
        layers, skin, eyes = style_layers(sex, style, files)
        content = compose.compose(sex, layers, skin, eyes)
        icon = f"models/presets/avatar_preset_{i}"
        write(ROOT, icon + ".svg", doc((-300, -1000, 600, 1000), content, (300, 500)))
        out.append({"itemName": name, "pos": [0, 0, 0], "goLeft": False, "size": 1, "rot": 0, "id": i,
                    "customizationSerialized": "*".join(fields) + "*", "icon": icon})
    return out


CUSTOMIZATION_README = """# Customization art

Written by `tools/art/make_characters.py`; change the generator, not the files.

## Files

- `all/<kind>/<sex>_<kind>_<id>_<letter>_<palette>.svg`: one piece of a garment. sex is girl,
  boy or bi (fits both); the letter picks the model layers the piece goes on; palette names a
  file of `assets/palettes/`, or is "notint" for a piece that keeps its own colours.
- `all/<kind>/<sex>_<id>.svg`: the garment's picture for the item buttons (the whole garment in
  colour 0 of its palette), where the customizer looks for it.
- `preview/<kind>_<id>.svg`: the same picture, named by the catalogue part name.
- `items.txt`: the stored item list, one piece name a line (no extension), folder by folder in
  the scan order dress, hair, hat, pants, shoe, glasses, accesories, names sorted within each.

Ids are unique within a kind across all sexes, so the catalogue part name `<kind>_<id>` names
exactly one garment. Every piece is drawn in the frame of the model node it goes on (see
`assets/models/README.md`), so it needs no offset of its own.

| kind | letters and layers |
|------|--------------------|
| hair | A hair_over (top and fringe, over the face); B hair_under (back of the head, behind the body); C hair_shades (shine, ties, clips, over the hair); D hair_bottom (long lengths behind the body) |
| dress | A dress (the body of the top); B dressArm1_A + dressArm2_A (upper sleeves); C dressArm1_B + dressArm2_B (lower sleeves); D dress_wings (wings, cape: behind the body) |
| pants | A pants (hips, or the whole skirt); B pants1 + pants2 (thighs); C pants_down1 + pants_down2 (shins) |
| shoe | A shoe1 + shoe2; B shoe_details1 + shoe_details2 (soles, laces, buckles) |
| hat | A hat_under (the part behind the head: back brims); B hat_over (the hat over the hair) |
| glasses | A glasses |
| accesories | A accesories (on the chest, over the top) |

## Garments

| part name | sex | what | pieces |
|-----------|-----|------|--------|
"""


def customization_readme():
    rows = []
    for kind, items in G.WARDROBE.items():
        for gid, sex, name, pieces in items:
            ps = ", ".join(f"{l} {p}" for l, (p, _s, _f) in pieces.items())
            rows.append(f"| {kind}_{gid} | {sex} | {name} | {ps} |")
    return CUSTOMIZATION_README + "\n".join(rows) + "\n"


def main():
    body.make_body_pieces()
    for (kind, gid, sex, letter, pal, slot, content, rel) in garment_files():
        body.piece(rel, slot, content)
    for rel, (slot, content) in body.PIECES.items():
        write(ROOT, rel + ".svg", doc(body.SLOTS[slot], content))
    files = garment_files()
    for sex in ("girl", "boy"):
        write(ROOT, f"models/{sex}.json", json.dumps(model_file(sex, files), indent=1) + "\n")
    seen = set()
    for f in files:
        kind, gid, sex = f[0], f[1], f[2]
        if (kind, gid) in seen:
            continue
        seen.add((kind, gid))
        svg = preview_svg(kind, gid, sex, files)
        write(ROOT, f"customization/all/{kind}/{sex}_{gid}.svg", svg)
        write(ROOT, f"customization/preview/{kind}_{gid}.svg", svg)
    used = {f[4] for f in files if f[4] != "notint"} | {"eyes", "skinbasic", "skinfull"}
    for name in sorted(used):
        cols = PALETTES[name]
        assert 6 <= len(cols) <= 12, name
        write(ROOT, f"palettes/{name}.json", json.dumps({"name": name, "colors": cols}, indent=1) + "\n")
        write(ROOT, f"palette_preview/ui_palette_{name}.svg", palette_preview(cols))
    write(ROOT, "customization/README.md", customization_readme())
    # the stored item list: piece names in the order the seven folders are scanned
    order = ["dress", "hair", "hat", "pants", "shoe", "glasses", "accesories"]
    names = sorted((order.index(f[0]), os.path.basename(f[7])) for f in files)
    write(ROOT, "customization/items.txt", "".join(n + "\n" for _, n in names))
    write(ROOT, "data/avatars.json", json.dumps(presets(files), indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
