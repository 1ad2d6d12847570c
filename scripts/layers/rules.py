"""Which includes the layers allow.

A file of src/ includes its own folder and the layers below it, never another folder of its own
layer. The Core may gather a header of a layer above only
when the header is a leaf: nothing it reaches, however deep, lies in core/, commands/, app/ or
a top-level file, and nothing it reaches declares runtime::Core ahead (a header that does takes
the Core, so gathering it closes a loop through the Core). Tests, benchmarks and fuzz programs
use their own layer and below, and the test support; the test support may use every layer; a
tool the layers it builds with; src/ nothing outside src/.
"""
import re
from collections import deque
from dataclasses import dataclass

CORE = "core"
ABOVE_LEAVES = ("core", "commands", "app")
RUNTIME_NAMESPACE = re.compile(r"\bnamespace\s+runtime\s*\{")
DECLARES_CORE = re.compile(r"\b(?:struct|class)\s+Core\s*;")


@dataclass(frozen=True)
class Fault:
    include: object  # the offending Include
    why: str


class Rules:
    def __init__(self, places, graph_edges):
        self.places = places
        self.edges = graph_edges  # file → [Include], every include the compiler followed
        self._leaf = {}
        self._declares = {}

    def judge(self, include):
        """None when the layers allow `include`, else the Fault."""
        here = self.places.of(include.includer)
        there = self.places.of(include.target)
        if here.node == there.node:
            return None
        if here.rank is None or there.rank is None:
            return None  # a folder the table does not draw is reported on its own
        if here.tree == "support":
            if there.tree in ("src", "support"):
                return None
            return Fault(include, f"the test support uses src/ and itself, not {there.node}")
        if there.tree != "src":
            if there.tree == "support" and here.tree in ("tests", "bench", "fuzz"):
                return None
            if here.tree == "src":
                return Fault(include, f"src/ uses nothing of {there.node}")
            if here.tree == "tools":
                return Fault(include, f"a tool uses src/ up to json/, not {there.node}")
            return Fault(include, f"{here.node} uses src/ and the test support, not {there.node}")
        if there.rank < here.rank or there.rank == here.rank and here.tree != "src":
            return None
        if self.gathers(here):
            chain = self.not_leaf(include.target)
            if chain is None:
                return None
            return Fault(include, "a header that is no leaf: " + chain)
        if there.rank == here.rank:
            return Fault(include, f"{there.node} lies in the layer of {here.folder}/")
        return Fault(include, f"{there.node} lies in a layer above {here.folder}/")

    def gathers_leaf(self, include):
        """True for the Core's include of a leaf header from a layer above."""
        here = self.places.of(include.includer)
        there = self.places.of(include.target)
        return (self.gathers(here) and there.tree == "src" and there.rank is not None
                and there.rank > here.rank and self.not_leaf(include.target) is None)

    @staticmethod
    def gathers(place):
        # the Core, and its tests, which build what it gathers
        return place.folder == CORE and place.tree in ("src", "tests")

    def above_leaves(self, path):
        place = self.places.of(path)
        return place.tree == "src" and place.folder in ABOVE_LEAVES + ("",)

    def declares_core(self, path):
        """The line on which `path` declares runtime::Core ahead, in whatever layout, or None."""
        if path not in self._declares:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            self._declares[path] = core_declaration(text)
        return self._declares[path]

    def takes_core_below(self, path):
        """The fault text when a file of a layer below core/ declares runtime::Core ahead."""
        place = self.places.of(path)
        core = self.places.layers.rank(CORE)
        if place is None or place.tree != "src" or place.rank is None or core is None:
            return None
        if place.rank >= core or place.folder == CORE:
            return None
        line = self.declares_core(path)
        if line is None:
            return None
        return (f"{self.places.display(path)}:{line}: declares runtime::Core ahead, but core/ lies"
                f" in a layer above {place.folder}/")

    def not_leaf(self, header):
        """None for a leaf, else the shortest chain from `header` to what makes it none."""
        if header in self._leaf:
            return self._leaf[header]
        came = {header: None}
        queue = deque([header])
        found = None
        while queue and found is None:
            path = queue.popleft()
            if self.above_leaves(path) or self.declares_core(path):
                found = path
                break
            for include in self.edges.get(path, ()):
                if include.target not in came:
                    came[include.target] = include
                    queue.append(include.target)
        chain = None
        if found is not None:
            steps = []
            path = found
            while came[path] is not None:
                include = came[path]
                steps.append(f"{self.places.display(include.includer)}:{include.line} includes "
                             f"{include.spelled}")
                path = include.includer
            steps.reverse()
            line = None if self.above_leaves(found) else self.declares_core(found)
            end = (f"{self.places.display(found)}:{line} declares runtime::Core ahead" if line
                   else f"{self.places.display(found)} lies in {self.places.of(found).node}")
            chain = ", ".join(steps + [end])
        self._leaf[header] = chain
        return chain


def core_declaration(text):
    """The line of the first `struct Core;` inside a `namespace runtime { ... }`, or None."""
    for opening in RUNTIME_NAMESPACE.finditer(text):
        depth, end = 1, opening.end()
        while end < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[end], 0)
            end += 1
        found = DECLARES_CORE.search(text, opening.end(), end)
        if found:
            return text.count("\n", 0, found.start()) + 1
    return None
