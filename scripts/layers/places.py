"""Where a file sits: its tree, its node in the folder graph and the layer it takes.

src/ files (and the build's generated sources, which are src/ files made at build time) take
the layer of the longest folder the table names around them; a top-level file the layer that
names it, and none where the table does not name it (a generated source belongs in the folder
of the library that compiles it). tests/<folder>/ takes the layer of src/<folder>/; tests/support/ may use
every layer; bench/ and fuzz/ programs sit at the top like main.cpp; a tool under tools/ takes
the highest layer it builds with: json/, which the tools link, or a folder of src/ whose sources
it compiles in itself.
"""
import os
from dataclasses import dataclass

TREES = ("src", "tests", "bench", "fuzz", "tools")
SUPPORT = "tests/support/"
TOOLS_UP_TO = "json"


@dataclass(frozen=True)
class Place:
    tree: str  # src, tests, support, bench, fuzz, tools
    node: str  # the folder graph's node: "library/", "main.cpp", "tests/library/", "bench/"
    folder: str  # the src folder whose layer it takes, "" for a top-level file, None if none
    rank: object  # its layer's number (bottom 0), None where the table does not list it
    display: str  # the path to print


class Places:
    def __init__(self, root, build, layers, tool_sources=None):
        self.root = os.path.realpath(root)
        self.generated = os.path.realpath(os.path.join(build, "generated"))
        self.layers = layers
        self._folders = sorted(layers.folders(), key=len, reverse=True)
        self._tool_sources = tool_sources or {}  # "tools/<name>/" → the src/ files it compiles
        self._cache = {}

    def display(self, path):
        rel = os.path.relpath(path, self.root)
        return path if rel.startswith("..") else rel

    def of(self, path):
        if path not in self._cache:
            self._cache[path] = self._place(path)
        return self._cache[path]

    def in_project(self, path):
        return self.of(path) is not None

    def src_place(self, rel, tree, prefix, display):
        for folder in self._folders:
            if rel.startswith(folder + "/"):
                return Place(tree, prefix + folder + "/", folder, self.layers.rank(folder), display)
        if "/" not in rel:
            # a top-level file of src/ (or of the generated sources) takes only the layer the
            # table names it in; one the table does not name lies in no layer
            rank = self.layers.rank(rel)
            if tree != "src" and rank is None:
                rank = self.layers.top
            return Place(tree, prefix + rel if tree == "src" else prefix, "", rank, display)
        return Place(tree, prefix + rel.split("/", 1)[0] + "/", None, None, display)

    def _place(self, path):
        display = self.display(path)
        if path.startswith(self.generated + os.sep):
            return self.src_place(os.path.relpath(path, self.generated), "src", "", display)
        rel = os.path.relpath(path, self.root)
        if rel.startswith(".."):
            return None
        tree, _, rest = rel.partition(os.sep)
        rest = rest.replace(os.sep, "/")
        if tree not in TREES or not rest:
            return None
        if tree == "src":
            return self.src_place(rest, "src", "", display)
        if tree == "tests":
            if (tree + "/" + rest).startswith(SUPPORT):
                return Place("support", SUPPORT, "", self.layers.top, display)
            return self.src_place(rest, "tests", "tests/", display)
        if tree == "tools":
            node = "tools/" + rest.split("/", 1)[0] + "/" if "/" in rest else "tools/"
            return self._tool_place(node, display)
        return Place(tree, tree + "/", "", self.layers.top, display)

    def _tool_place(self, node, display):
        built = [(self.layers.rank(TOOLS_UP_TO), TOOLS_UP_TO)]
        for source in self._tool_sources.get(node, ()):
            place = self.of(source)
            if place is not None and place.tree == "src" and place.rank is not None:
                built.append((place.rank, place.folder))
        rank, folder = max(built)
        return Place("tools", node, folder, rank, display)
