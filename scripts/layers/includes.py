"""The include lines of a file, and the file each one opens under a unit's search path.

Resolution follows the compiler: a quoted name is looked up in the includer's own folder, then
the -iquote folders, then the bracket folders; a bracketed name only in the bracket folders.
The first folder holding the file wins, `..` and all, as the file system resolves it.
"""
import os
import re
from dataclasses import dataclass

DIRECTIVE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MACRO_DIRECTIVE = re.compile(r"^\s*#\s*include\s+[A-Za-z_]")


@dataclass(frozen=True)
class Include:
    includer: str
    line: int
    spelled: str  # as written: "x.hpp" or <x.hpp>
    target: str


class Includes:
    def __init__(self):
        self._lines = {}
        self._resolved = {}
        self.macro_lines = {}  # file → line numbers of includes through a macro

    def lines(self, path):
        if path not in self._lines:
            found, macros = [], []
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = DIRECTIVE.match(text)
                        if m:
                            found.append((number, m.group(1), m.group(2)))
                        elif MACRO_DIRECTIVE.match(text):
                            macros.append(number)
            except OSError:
                pass
            self._lines[path] = found
            if macros:
                self.macro_lines[path] = macros
        return self._lines[path]

    def resolved(self, path, search):
        key = (path, search)
        if key not in self._resolved:
            out = []
            for number, bracket, name in self.lines(path):
                folders = search.angle
                if bracket == '"':
                    folders = (os.path.dirname(path),) + search.quote + search.angle
                target = _first(folders, name)
                if target:
                    spelled = f'"{name}"' if bracket == '"' else f"<{name}>"
                    out.append(Include(path, number, spelled, target))
            self._resolved[key] = out
        return self._resolved[key]


def _first(folders, name):
    if os.path.isabs(name):
        return os.path.realpath(name) if os.path.isfile(name) else None
    for folder in folders:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None
