"""Checks from the built objects that no folder of src/ uses a symbol only a higher folder defines.

The include check sees what a file includes; this one sees what its object calls, so a
prototype written by hand, or a call the headers hide, is named as well. Four looks:
- each folder's USES list names only folders of lower layers (src/README.md stays the one
  source of the layers), and only folders its objects use: an entry none of whose library's
  symbols an object of the folder leaves undefined is named. A folder used only through its
  headers (a type, a template, an inline function or a constant, which every user compiles into
  its own objects) leaves nothing to link, so it is no entry: the link proof holds without it,
  and the include check proves the header runs down the layers;
- the link proof: each folder's objects, linked alone as a shared library with -z defs against
  the proofs of exactly its USES list, leave nothing undefined, so a call into a folder the list
  does not name fails (the build's target dorvo_link_proof, built here);
- each folder's static library is read with `nm`: an undefined symbol of a folder's object must
  be defined in that folder or in a folder of a lower layer. A symbol no library of src/ defines
  comes from outside (the system's libraries, the standard library) and is not judged;
- no symbol is defined in two folders other than as the weak copies every user of an inline
  function keeps: a weak default a higher folder overrides is a call up the linker makes.
The build writes the list of libraries to `layer_libraries.txt` in the build folder, a line for
each: its folder, archive, proof, target and the targets its USES list names, tab-separated.
A build folder that is not configured, a list without libraries or a library without a proof
leaves nothing to prove against: the check fails with a sentence that says so.
"""
import os
import re
import subprocess
from collections import defaultdict
from dataclasses import dataclass, field

LIST = "layer_libraries.txt"
PROOF_TARGET = "dorvo_link_proof"
UNDEFINED = ("U", "w", "v")
WEAK = ("W", "V", "u")


class SymbolError(Exception):
    pass


@dataclass
class Objects:
    """What each object of a folder leaves undefined, and what each folder defines."""
    undefined: dict = field(default_factory=lambda: defaultdict(set))  # (folder, object) → names
    defines: dict = field(default_factory=lambda: defaultdict(set))  # name → folders
    strong: set = field(default_factory=set)  # names some folder defines other than weakly
    needs: dict = field(default_factory=lambda: defaultdict(set))  # archive → names undefined
    archives: dict = field(default_factory=lambda: defaultdict(set))  # name → archives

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
                self.needs[path].add(name)
            elif kind.isupper() or kind in ("u", "i"):
                self.defines[name].add(folder)
                self.archives[name].add(path)
                if kind not in WEAK:
                    self.strong.add(name)


@dataclass
class Library:
    folder: str
    archive: str
    proof: str = ""
    uses: tuple = ()  # the folders its USES list names
    target: str = ""
    used_targets: tuple = ()  # the libraries its USES list names

    def label(self):
        """Its folder, and its target where the folder has another library besides."""
        own = not self.target or self.target == f"dorvo_{self.folder}"
        return f"{self.folder}/" if own else f"{self.folder}/ ({self.target})"


def read_list(build):
    path = os.path.join(build, LIST)
    try:
        with open(path, encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f if line.strip()]
    except OSError as e:
        raise SymbolError(f"{path}: {e.strerror}; configure and build the libraries first") from e
    if not lines:
        raise SymbolError(f"{path} lists no library, so there is nothing to prove; configure and"
                          " build the libraries first")
    libraries = []
    for line in lines:
        cells = line.split("\t") if "\t" in line else line.split(None, 1)
        folder, archive = cells[0], cells[1].strip()
        proof = cells[2] if len(cells) > 2 else ""
        if not proof:
            raise SymbolError(f"{path}: {folder}/ names no link proof, so there is nothing to"
                              " prove its USES list against; configure the build again")
        target = cells[3] if len(cells) > 3 else ""
        uses = tuple(cells[4].split()) if len(cells) > 4 else ()
        libraries.append(Library(folder, archive, proof, target=target, used_targets=uses))
    folder_of = {lib.target: lib.folder for lib in libraries}
    for lib in libraries:
        lib.uses = tuple(folder_of.get(use, use) for use in lib.used_targets)
    return libraries


def upward_edges(libraries, layers):
    """A line for each USES entry that names a folder of the library's own layer or above."""
    lines = []
    for lib in libraries:
        for used in lib.uses:
            if used == lib.folder:
                continue
            rank, used_rank = layers.rank(lib.folder), layers.rank(used)
            if used_rank is None:
                lines.append(f"{lib.folder}/: its USES list names {used}/, which no layer of"
                             " src/README.md lists")
            elif used_rank >= rank:
                where = "the layer of" if used_rank == rank else "a layer above"
                lines.append(f"{lib.folder}/: its USES list names {used}/, {where} {lib.folder}/")
    return lines


def unneeded_entries(libraries, objects, layers):
    """A line for each USES entry whose library defines nothing the folder's objects use.

    An entry already named as of the folder's own layer or above is left to that line."""
    by_target = {lib.target: lib for lib in libraries}
    lines = []
    for lib in libraries:
        needs = objects.needs.get(lib.archive, set())
        used = set()
        for name in needs:
            used |= objects.archives.get(name, set())
        for target in lib.used_targets:
            entry = by_target.get(target)
            if entry is None or entry.archive in used:
                continue
            rank, entry_rank = layers.rank(lib.folder), layers.rank(entry.folder)
            if entry.folder != lib.folder and (entry_rank is None or entry_rank >= rank):
                continue
            lines.append(f"{lib.label()}: its USES list names {entry.label()}, none of whose"
                         " symbols its objects use")
    return lines


def overrides(objects):
    """(symbol, folders) for each symbol that one folder defines outright and another as well."""
    found = []
    for name in sorted(objects.strong):
        if len(objects.defines[name]) > 1:
            found.append((name, sorted(objects.defines[name])))
    return found


def override_faults(found):
    names = demangled([name for name, _ in found])
    return [f"{shown}: defined in {' and '.join(f + '/' for f in folders)}; one folder's"
            " definition replaces the other's when a program links both" for (_, folders), shown
            in zip(found, names)]


def prove_links(build, libraries, objects):
    """Builds the link proof; a line for each symbol a folder's proof leaves undefined."""
    done = subprocess.run(["cmake", "--build", build, "--target", PROOF_TARGET, "--", "-k", "0"],
                          capture_output=True, text=True)
    if done.returncode == 0:
        return []
    by_proof = {os.path.basename(lib.proof): lib for lib in libraries if lib.proof}
    missing = set()  # (folder, object, symbol as ld shows it)
    current = last_object = None
    for line in done.stdout.splitlines() + done.stderr.splitlines():
        made = re.search(r"-o (\S+\.so)\b", line)
        if made:
            current = by_proof.get(os.path.basename(made.group(1)))
            continue
        undefined = re.search(r"undefined reference to `(.+)'", line)
        if undefined and current:
            where = re.search(r"([^\s:/]+\.o)\b", line) or last_object
            member = where.group(1) if where else "?"
            missing.add((current.folder, member, undefined.group(1)))
        object_line = re.search(r"([^\s:/]+\.o)\b: in function", line)
        if object_line:
            last_object = object_line
    if not missing:
        tail = (done.stdout + done.stderr).strip().splitlines()[-5:]
        return [f"check-symbols: the link proof failed: {' / '.join(tail)}"]
    owners = demangled_owners(objects)
    lines = []
    for lib, member, shown in sorted(missing):
        folder_of = owners.get(shown)
        defined = (f"{' '.join(f + '/' for f in sorted(folder_of))} define"
                   f"{'s' if len(folder_of) == 1 else ''} it") if folder_of else \
            "no folder of src/ defines it"
        lines.append(f"{lib}/{member}: uses {shown}, which {lib}/'s USES list does not reach"
                     f" ({defined})")
    return lines


def demangled_owners(objects):
    names = sorted(objects.defines)
    return dict(zip(demangled(names), (objects.defines[n] for n in names)))


def demangle(names):
    """The names as c++filt shows them, line for line; SymbolError when it cannot show them."""
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                             check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError) as e:
        raise SymbolError(f"c++filt cannot demangle the symbols: {e}") from e
    if len(out) != len(names):
        raise SymbolError(f"c++filt gave {len(out)} lines for {len(names)} symbols")
    return out


def demangled(names):
    """The names to show: demangled, or as they are when c++filt cannot demangle them."""
    try:
        return demangle(names)
    except SymbolError:
        return list(names)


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
    """(status, lines): 0 when every folder's USES list names lower layers only and only
    folders its objects use, its link proof holds, its objects use only their own folder and lower
    layers and no symbol is defined in two folders; 1 with a line per fault, 2 when the libraries
    cannot be read or there is nothing to prove against."""
    from .table import TableError, read_layers
    try:
        layers = read_layers(os.path.join(root, "src", "README.md"))
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
            raise SymbolError(f"{build} is not a configured build folder (no CMakeCache.txt), so"
                              " there is no link proof to build and nothing to prove the USES"
                              " lists against; configure and build it first (make build)")
        libraries = read_list(build)
        objects = Objects()
        for lib in libraries:
            if layers.rank(lib.folder) is None:
                raise SymbolError(f"{lib.archive}: {lib.folder}/ is listed in no layer of"
                                  " src/README.md")
            objects.read(lib.folder, lib.archive)
    except (TableError, SymbolError) as e:
        return 2, [f"check-symbols: {e}"]
    lines = upward_edges(libraries, layers)
    lines += unneeded_entries(libraries, objects, layers)
    lines += prove_links(build, libraries, objects)
    uses = upward_uses(objects, layers)
    lines += faults(uses, layers) if uses else []
    lines += override_faults(overrides(objects))
    if lines:
        return 1, lines + [
            f"{len(lines)} fault(s): a folder's USES list names only lower layers, reaches all"
            " it uses and names nothing it does not use; its objects use only symbols of their"
            " own folder, of lower layers or from outside src/; a symbol is defined in one"
            " folder"]
    return 0, [f"symbols: the objects of {len(libraries)} libraries use only symbols of their own"
               " folder, of lower layers or from outside src/, each USES list names only folders"
               f" they use; {len(libraries)} link proofs hold"]
