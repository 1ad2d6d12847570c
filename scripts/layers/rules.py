"""Which includes the layers allow.

A file of src/ includes its own folder and the layers below it, never another folder of its own
layer. The Core may gather a header of a layer above only
when the header is a leaf: nothing it reaches, however deep, lies in core/, commands/, app/ or
a top-level file, and nothing it reaches declares runtime::Core ahead (a header that does takes
the Core, so gathering it closes a loop through the Core). Which files declare runtime::Core is
the compiler's answer (core_declarations.py): every header the Core gathers, and every file of
a layer below core/ that names Core, is compiled with a probe. Tests, benchmarks and fuzz programs
use their own layer and below, and the test support; the test support may use every layer; a
tool the layers it builds with; src/ nothing outside src/.
"""
import re
from collections import deque
from dataclasses import dataclass

from .core_declarations import Declaration

CORE = "core"
ABOVE_LEAVES = ("core", "commands", "app")
# Only a file that spells the name can declare it (a name pasted together by a macro aside).
NAMES_CORE = re.compile(r"\bCore\b")


@dataclass(frozen=True)
class Fault:
    include: object  # the offending Include
    why: str


class Rules:
    def __init__(self, places, graph_edges):
        self.places = places
        self.edges = graph_edges  # file → [Include], every include the compiler followed
        self._leaf = {}
        self.declarations = {}  # path → what core_declarations.find proved of it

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

    def to_prove(self, opened):
        """The files whose declarations of runtime::Core the compiler must tell: the headers the
        Core gathers, and the files below core/ that name Core."""
        gathered = {i.target for includer, includes in self.edges.items()
                    if self.gathers(self.places.of(includer)) for i in includes
                    if self.above_core(i.target)}
        return gathered | {p for p in opened if self.below_core(p) and names_core(p)}

    def from_core(self, path):
        """How many layers a file of src/ lies above core/ (below it when negative), or None
        for a file outside src/'s layers."""
        place, core = self.places.of(path), self.places.layers.rank(CORE)
        if place is None or place.tree != "src" or place.rank is None or core is None:
            return None
        return place.rank - core

    def above_core(self, path):
        return (self.from_core(path) or 0) > 0

    def below_core(self, path):
        return (self.from_core(path) or 0) < 0

    def declaration(self, path):
        """Where `path`, or a file it includes, declares runtime::Core, or None."""
        found = self.declarations.get(path)
        return found if isinstance(found, Declaration) else None

    def takes_core_below(self, path):
        """The fault text when a file of a layer below core/ declares runtime::Core ahead."""
        found = self.declaration(path)
        if not self.below_core(path) or found is None or found.file not in (path, None):
            return None  # a file it includes that declares the class is named on its own
        at = f":{found.line}" if found.file else ""
        return (f"{self.places.display(path)}{at}: declares runtime::Core ahead, but core/ lies"
                f" in a layer above {self.places.of(path).folder}/")

    def not_leaf(self, header):
        """None for a leaf, else the shortest chain from `header` to what makes it none."""
        if header in self._leaf:
            return self._leaf[header]
        came = {header: None}
        queue = deque([header])
        found = None
        while queue and found is None:
            path = queue.popleft()
            if self.above_leaves(path):
                found = path
                break
            for include in self.edges.get(path, ()):
                if include.target not in came:
                    came[include.target] = include
                    queue.append(include.target)
        declared = self.declaration(header) if found is None else None
        if declared is not None:
            found = declared.file if declared.file in came else header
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
            if declared is None:
                end = f"{self.places.display(found)} lies in {self.places.of(found).node}"
            else:
                at = f":{declared.line}" if found == declared.file else ""
                end = f"{self.places.display(found)}{at} declares runtime::Core ahead"
            chain = ", ".join(steps + [end])
        self._leaf[header] = chain
        return chain


def names_core(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return NAMES_CORE.search(f.read()) is not None
    except OSError:
        return False
