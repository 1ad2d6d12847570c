"""Checks every include the compiler followed against the layers, and the folders for cycles."""
import os
from collections import defaultdict
from dataclasses import dataclass, field

from . import compiler, core_declarations, registration, static_registration
from .graph import FolderGraph
from .includes import Includes
from .places import TREES, Places
from .rules import Rules
from .table import TableError, read_layers


def follow(units, includes):
    """Every include the compiler took, and the opened files no include line leads to.

    An include line counts for a unit when the file it names is among what the unit opened, so
    lines the preprocessor skipped (#if) count only where the file came in all the same.
    """
    taken = set()
    untraced = []
    for unit in units:
        reached = {unit.source}
        stack = [unit.source]
        while stack:
            path = stack.pop()
            for include in includes.resolved(path, unit.search):
                if include.target not in unit.opened:
                    continue
                taken.add(include)
                if include.target not in reached:
                    reached.add(include.target)
                    stack.append(include.target)
        for path in sorted(unit.opened - reached):
            macros = [f"{p}:{n}" for p in sorted(reached)
                      for n, _ in includes.macro_lines.get(p, ())]
            untraced.append((unit, path, macros))
    edges = defaultdict(list)
    for include in sorted(taken, key=lambda i: (i.includer, i.line, i.target)):
        edges[include.includer].append(include)
    return edges, untraced


def tool_sources(units, root, build):
    """"tools/<name>/" → the src/ files compiled into that tool's own target."""
    found = defaultdict(list)
    tools = os.path.join(build, "tools") + os.sep
    src = os.path.join(root, "src") + os.sep
    for unit in units:
        output = compiler.output_of(unit.args, unit.directory) or ""
        if output.startswith(tools) and unit.source.startswith(src):
            name = os.path.relpath(output, tools).split(os.sep, 1)[0]
            found[f"tools/{name}/"].append(unit.source)
    return found


@dataclass
class Report:
    status: int
    graph: list = field(default_factory=list)
    faults: list = field(default_factory=list)
    summary: str = ""
    read: str = ""

    def lines(self):
        return [self.read, "folder graph (each folder -> the folders its files include):"] + \
            self.graph + self.faults + [self.summary]


def run(root, build):
    """The Report: status 0 when the layers hold, 1 on a fault, 2 when nothing can be read."""
    root, build = os.path.realpath(root), os.path.realpath(build)
    try:
        layers = read_layers(os.path.join(root, "src", "README.md"))
        units = compiler.read_compile_commands(build)
    except (TableError, compiler.BuildError) as e:
        return Report(2, summary=f"check-layers: {e}")
    places = Places(root, build, layers, tool_sources(units, root, build))
    units = [u for u in units if places.in_project(u.source)]
    units += compiler.units_for(compiler.unbuilt_sources(root, TREES, units), units, root, build)
    asked = compiler.fill_opened(units, build, places.in_project)
    read = (f"translation units: {len(units) - len(asked)} read from the build's dependency log, "
            f"{len(asked)} asked of the compiler now")

    includes = Includes()
    edges, untraced = follow(units, includes)
    rules = Rules(places, edges)
    show = places.display
    faults = []
    for unit in units:
        if unit.failure:
            faults.append(f"{show(unit.source)}: the compiler could not read it: {unit.failure}")
    for unit, path, macros in untraced:
        through = f" (includes through a macro: {', '.join(map(show, macros))})" if macros else ""
        faults.append(f"{show(unit.source)}: the compiler opened {show(path)}, but no include "
                      f"line leads there{through}")
    for path in sorted(includes.macro_lines):
        for number, macro in includes.macro_lines[path]:
            faults.append(f"{show(path)}:{number}: includes through the macro {macro}, which no"
                          " check can follow: spell the path")
    unlisted = sorted({places.of(p).node for u in units for p in u.opened
                       if places.of(p).rank is None})
    for node in unlisted:
        kind = "folder" if node.endswith("/") else "file"
        faults.append(f"{node}: a {kind} listed in no layer of src/README.md")

    opened = sorted({p for u in units for p in u.opened})
    src_first = sorted(units, key=lambda u: places.of(u.source).tree != "src")
    rules.declarations = core_declarations.find(rules.to_prove(opened), src_first)
    for path, found in sorted(rules.declarations.items()):
        if isinstance(found, core_declarations.Unreadable):
            faults.append(f"{show(path)}: the compiler cannot compile it on its own, so whether"
                          f" it declares runtime::Core is unproved: {found.error}")
    faults += [f for f in map(rules.takes_core_below, opened) if f]

    graph = FolderGraph()
    for includer in sorted(edges):
        for include in edges[includer]:
            fault = rules.judge(include)
            if fault:
                faults.append(f"{show(include.includer)}:{include.line}: includes "
                              f"{include.spelled} ({show(include.target)}), {fault.why}")
            graph.add(places.of(include.includer).node, places.of(include.target).node, include,
                      rules.gathers_leaf(include))

    order = [n if "." in n else n + "/" for n in layers.top_down()]
    for cycle, others in graph.cycles(order):
        hops = []
        for here, there in zip(cycle, cycle[1:]):
            include = graph.witness(here, there)
            hops.append(f"{show(include.includer)}:{include.line} includes {include.spelled}")
        also = f"; on the same loop: {' '.join(others)}" if others else ""
        faults.append(f"cycle between folders: {' -> '.join(cycle)} ({'; '.join(hops)}){also}")
    # What a folder adds is registered in one list, in the same order of layers, and nothing
    # registers itself from a static object.
    faults += registration.check(root, layers)
    statics = static_registration.check(units, places)
    faults += statics.faults
    read += f"; {statics.read}"
    if faults:
        return Report(1, graph.lines(order), faults,
                      f"{len(faults)} fault(s): includes must run one way down src/README.md's "
                      "layers, app/registration.cpp registers every folder once, in their order,"
                      " and no initialiser of a static object reaches the registry", read)
    return Report(0, graph.lines(order), [],
                  f"layers: {len(units)} translation units include only their own folder and the "
                  "layers below, no folders include each other in a cycle, app/registration.cpp"
                  " registers every folder once, in their order, and no initialiser of a static"
                  " object reaches the registry", read)
