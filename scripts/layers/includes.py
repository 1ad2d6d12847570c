"""The include lines of a file, and the file each one opens under a unit's search path.

Lines are read as the preprocessor reads them: a line ending in a backslash goes on with the
next, so an include split over lines is seen whole (and named by its first line). Resolution
follows the compiler: a quoted name is looked up in the includer's own folder, then the -iquote
folders, then the bracket folders; a bracketed name only in the bracket folders. The first
folder holding the file wins, `..` and all, as the file system resolves it.
"""
import os
import re
from dataclasses import dataclass

DIRECTIVE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# what follows `#include` when it is neither "..." nor <...>: a macro (comments aside)
MACRO_DIRECTIVE = re.compile(r"^\s*#\s*include\b\s*(?:/\*.*?\*/\s*)*([A-Za-z_]\w*)")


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
        self.macro_lines = {}  # file → (line number, macro) of each include through a macro

    def lines(self, path):
        if path not in self._lines:
            found, macros = [], []
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in logical_lines(f):
                        m = DIRECTIVE.match(text)
                        if m:
                            found.append((number, m.group(1), m.group(2)))
                        elif MACRO_DIRECTIVE.match(text):
                            macros.append((number, MACRO_DIRECTIVE.match(text).group(1)))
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


def logical_lines(lines):
    """(number of the first line, text) of each line with its backslash continuations joined."""
    start, parts = None, []
    for number, text in enumerate(lines, 1):
        text = text.rstrip("\r\n")
        if start is None:
            start = number
        if text.endswith("\\"):
            parts.append(text[:-1])
            continue
        yield start, "".join(parts) + text
        start, parts = None, []
    if parts:
        yield start, "".join(parts)


def _first(folders, name):
    if os.path.isabs(name):
        return os.path.realpath(name) if os.path.isfile(name) else None
    for folder in folders:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None
