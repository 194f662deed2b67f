import sys; sys.path.insert(0,'.')
from svgkit import *
import body, compose
body.make_body_pieces()
for sex in ("girl","boy"):
    c = compose.compose(sex, {}, skin="#f6c9a8", eyes="#5a8fd6")
    write("/tmp/art", f"{sex}.svg", doc((-300,-1000,600,1020), c, (300,510)))
