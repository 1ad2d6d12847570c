"""The layer table: read from src/README.md, the one place it is kept.

The table is the README's first fenced block: a numbered list, bottom-up, one layer a line
(`10  catalogue/ progress/`). Folders are written `name/`, top-level files by name (`main.cpp`).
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
        raise TableError(f"{readme_path}: no list of the layers (a fenced block) found")
    bottom_up = []
    for line in (line for line in block.group(1).splitlines() if line.strip()):
        number, _, names = line.strip().partition(" ")
        if not number.isdigit():
            raise TableError(f"{readme_path}: cannot read a layer from the line {line.strip()!r}")
        if int(number) != len(bottom_up) + 1:
            raise TableError(f"{readme_path}: layer {number} follows layer {len(bottom_up)}")
        bottom_up.append(_names(readme_path, line, names))
    return _checked(readme_path, tuple(bottom_up))


def _names(readme_path, line, text):
    names = [n.rstrip("/") for n in re.split(r"[,\s]+", text) if n]
    if not names or any(not NAME.match(n + "/") for n in names):
        raise TableError(f"{readme_path}: cannot read a layer from the line {line.strip()!r}")
    return tuple(names)


def _checked(readme_path, bottom_up):
    if not bottom_up:
        raise TableError(f"{readme_path}: the table names no layer")
    seen = [n for names in bottom_up for n in names]
    twice = sorted({n for n in seen if seen.count(n) > 1})
    if twice:
        raise TableError(f"{readme_path}: listed in two layers: {', '.join(twice)}")
    return Layers(bottom_up)
