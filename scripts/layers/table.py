"""The layer table: read from the drawing in src/README.md, the one place it is kept.

The drawing is the README's first fenced block, top layer first. A line that starts in the
first column names one layer: its folders (`name/`) and top-level files (`main.cpp`), up to
the first run of two spaces, after which the description begins. Indented lines, arrows and
bars carry no names.
"""
import re
from dataclasses import dataclass

NAME = re.compile(r"^[A-Za-z0-9_.+-]+(?:/[A-Za-z0-9_.+-]+)*/?$")


@dataclass(frozen=True)
class Layers:
    # bottom up: layers[0] is the foundation's lowest layer
    layers: tuple

    def rank(self, entry):
        for number, names in enumerate(self.layers):
            if entry in names:
                return number
        return None

    @property
    def top(self):
        return len(self.layers) - 1

    def folders(self):
        return [name for names in self.layers for name in names if "." not in name]

    def top_down(self):
        return [name for names in reversed(self.layers) for name in names]


class TableError(Exception):
    pass


def read_layers(readme_path):
    try:
        with open(readme_path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise TableError(f"{readme_path}: cannot read the layers ({e.strerror})") from e
    block = re.search(r"^```[^\n]*\n(.*?)^```", text, re.S | re.M)
    if not block:
        raise TableError(f"{readme_path}: no drawing of the layers (a fenced block) found")
    top_down = []
    for line in block.group(1).splitlines():
        if not line or line[0].isspace() or line[0] in "|v^":
            continue
        names = [n.strip() for n in re.split(r"[,\s]+", re.split(r"\s{2,}", line, 1)[0])]
        names = [n.rstrip("/") for n in names if n]
        bad = [n for n in names if not NAME.match(n + "/")]
        if bad or not names:
            raise TableError(f"{readme_path}: cannot read a layer from the line {line.strip()!r}")
        top_down.append(tuple(names))
    if not top_down:
        raise TableError(f"{readme_path}: the drawing names no layer")
    seen = [n for names in top_down for n in names]
    twice = sorted({n for n in seen if seen.count(n) > 1})
    if twice:
        raise TableError(f"{readme_path}: drawn in two layers: {', '.join(twice)}")
    return Layers(tuple(reversed(top_down)))
