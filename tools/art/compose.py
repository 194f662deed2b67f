"""Puts pieces together as the app would: nodes placed by the tree, tinted layers multiplied."""
from svgkit import *
import body


def node_transforms(nodes, pose=None):
    """SVG transform of every node; pose: node path -> (x, y, rotation) replacing the rest values."""
    tf = {}
    for nd in nodes:
        path_ = (nd["parent"] + "/" if nd["parent"] else "") + nd["name"]
        x, y, r = pose[path_] if pose and path_ in pose else (nd["pos"][0], nd["pos"][1], nd["rot"])
        own = f"translate({fmt(x)} {fmt(y)})" + (f" rotate({fmt(r)})" if r else "")
        nd["path"] = path_
        tf[path_] = (tf.get(nd["parent"], "") + " " + own).strip()
    return tf


def compose(sex, layers, skin="#ffffff", eyes="#ffffff", overrides=None, pose=None):
    """layers: layer name -> (sprite path, tint colour or None). overrides: node path -> sprite."""
    nodes = body.model_nodes(sex)
    tf = node_transforms(nodes, pose)
    items = []
    for nd in nodes:
        spr = nd["sprite"]
        col = None
        if nd["name"] in layers:
            spr, col = layers[nd["name"]]
        if overrides and nd["path"] in overrides:
            spr = overrides[nd["path"]]
        if not spr or spr not in body.PIECES:
            continue
        content = body.PIECES[spr][1]
        if nd["name"] == "skin":
            col = skin
        elif nd["name"] == "eyes_color":
            col = eyes
        if col and not spr.endswith("notint"):
            content = tint(content, col)
        items.append((nd["order"], len(items), f'<g transform="{tf[nd["path"]]}">{content}</g>'))
    items.sort()
    return "".join(i[2] for i in items)
