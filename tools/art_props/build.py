"""Writes every picture of the props, backgrounds, balloons, end sign, icons and interface
pieces into assets/ (run: python3 tools/art_props/build.py). The output is committed; run this
again after changing a drawing."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import backgrounds  # noqa: E402
import icons  # noqa: E402
import people_icons  # noqa: E402
import props  # noqa: E402
import signs  # noqa: E402
import ui  # noqa: E402

if __name__ == "__main__":
    n = len(props.build())
    signs.build()
    b = len(backgrounds.build())
    i = len(icons.build())
    u = len(ui.build())
    people_icons.build()
    print(f"props {n}, backgrounds {b}, icons {i}, ui pieces {u}, balloons and end sign")
