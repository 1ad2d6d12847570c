"""Checks from the built objects that no folder of src/ uses a symbol only a higher folder defines.

The include check sees what a file includes; this one sees what its object calls, so a
prototype written by hand, or a call the headers hide, is named as well. Each folder's static
library is read with `nm`: an undefined symbol of a folder's object must be defined in that
folder or in a folder of a lower layer. A symbol no library of src/ defines comes from outside
(the system's libraries, the standard library) and is not judged. The build writes the list of
libraries, one `folder archive` a line, to `layer_libraries.txt` in the build folder.
"""
import os
import subprocess
from collections import defaultdict
from dataclasses import dataclass, field

LIST = "layer_libraries.txt"
UNDEFINED = ("U", "w", "v")


class SymbolError(Exception):
    pass


@dataclass
class Objects:
    """What each object of a folder leaves undefined, and what each folder defines."""
    undefined: dict = field(default_factory=lambda: defaultdict(set))  # (folder, object) → names
    defines: dict = field(default_factory=lambda: defaultdict(set))  # name → folders

    def read(self, folder, path):
        """Adds the symbols of an archive or an object file that belongs to `folder`."""
        try:
            text = subprocess.run(["nm", "-A", "-P", path], capture_output=True, text=True,
                                  check=True).stdout
        except (OSError, subprocess.CalledProcessError) as e:
            raise SymbolError(f"nm cannot read {path}: {e}") from e
        for line in text.splitlines():
            where, _, rest = line.rpartition(": ")
            words = rest.split()
            if len(words) < 2:
                continue
            name, kind = words[0], words[1]
            member = where[where.find("[") + 1:-1] if where.endswith("]") else where
            if kind in UNDEFINED:
                self.undefined[(folder, os.path.basename(member))].add(name)
            elif kind.isupper() or kind in ("u", "i"):
                self.defines[name].add(folder)


def read_list(build):
    path = os.path.join(build, LIST)
    try:
        with open(path, encoding="utf-8") as f:
            rows = [line.split(None, 1) for line in f if line.strip()]
    except OSError as e:
        raise SymbolError(f"{path}: {e.strerror}; configure and build the libraries first") from e
    return [(folder, archive.strip()) for folder, archive in rows]


def demangled(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                             check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)
    return out if len(out) == len(names) else list(names)


def upward_uses(objects, layers):
    """(folder, object, symbol, the folders that define it) for each use no lower layer serves."""
    found = []
    for (folder, member), names in sorted(objects.undefined.items()):
        rank = layers.rank(folder)
        for name in sorted(names):
            owners = objects.defines.get(name)
            if not owners or folder in owners:
                continue
            if any(layers.rank(o) is not None and layers.rank(o) < rank for o in owners):
                continue
            found.append((folder, member, name, sorted(owners)))
    return found


def faults(uses, layers):
    names = demangled([name for _, _, name, _ in uses])
    lines = []
    for (folder, member, _, owners), shown in zip(uses, names):
        same = all(layers.rank(o) == layers.rank(folder) for o in owners)
        where = "the layer of" if same else "a layer above"
        lines.append(f"{folder}/{member}: uses {shown}, which only {' '.join(o + '/' for o in owners)}"
                     f" define{'s' if len(owners) == 1 else ''}, {where} {folder}/")
    return lines


def run(root, build):
    """(status, lines): 0 when every folder's objects use only their own folder and lower
    layers, 1 with a line per upward use, 2 when the libraries cannot be read."""
    from .table import TableError, read_layers
    try:
        layers = read_layers(os.path.join(root, "src", "README.md"))
        libraries = read_list(build)
        objects = Objects()
        for folder, archive in libraries:
            if layers.rank(folder) is None:
                raise SymbolError(f"{archive}: {folder}/ is listed in no layer of src/README.md")
            objects.read(folder, archive)
    except (TableError, SymbolError) as e:
        return 2, [f"check-symbols: {e}"]
    uses = upward_uses(objects, layers)
    if uses:
        return 1, faults(uses, layers) + [
            f"{len(uses)} upward symbol use(s): a folder's objects use only symbols of their own"
            " folder, of lower layers or from outside src/"]
    return 0, [f"symbols: the objects of {len(libraries)} libraries use only symbols of their own"
               " folder, of lower layers or from outside src/"]
