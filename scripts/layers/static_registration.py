"""Names every object of static storage whose initialiser reaches the registry.

Nothing registers itself from a static object: what a folder adds goes in through its register
function, which `app::register_all` calls once the program runs. An initialiser of static
storage runs before that, so whatever it puts in the registry (or reads of it) depends on the
order the linker laid the objects out in.

The check reads the compiled objects, not the source text. A comment, an `#if 0` block or a
macro that expands to nothing leaves no code, and an initialiser that reaches the registry
through a constructor, a lambda or a helper function leaves the call all the same, inlined or
not:
- the program's start runs what each object's `.init_array` names (the compiler's
  `_GLOBAL__sub_I_<file>` with its `__static_initialization_and_destruction_0`, which initialise
  the unit's namespace-scope objects, class statics and inline variables, and any function
  marked `constructor`);
- from there the check follows every direct call and jump, `objdump -dr` of the object shows
  them with their relocations, into the functions of the same unit and into the global functions
  of the other units of the build, whichever object defines them;
- the registry is any member function of `runtime::Registry` (`process()`, `add`, `entries` …);
  a call to one found on that walk is a fault. Each call the initialiser machinery makes is one
  object's initialisation: the fault names the line it stands on (the debug information's
  outermost frame of that call) and the line that reaches the registry (its innermost frame).

What it does not follow, on purpose: a call through a pointer (a virtual call, a std::function
or a callback the initialiser only stores runs later, if at all), and the libraries outside the
build (they cannot call back into it but through a pointer). A function-local static and a
thread_local are initialised when their function first runs, after `main` has begun; they are
judged by the function that runs them, a fault only when that function is reached from an
initialiser of the start. The objects are the build's own, each unit as its compile command made
it; a unit whose object is missing, or older than a file it opened, is compiled now with its own
command into a scratch folder, so the check never reads stale code.
"""
import os
import re
import shutil
import tempfile
from collections import deque
from concurrent.futures import ProcessPoolExecutor
from dataclasses import dataclass

from .object_code import ObjectError, build_objects, frames, global_definitions, init_entries, \
    read_code
from .symbols import SymbolError, demangle, demangled

# The compiler's own initialisers, with their split-off parts (.cold, .constprop.0, .part.0).
MACHINERY = re.compile(r"^_GLOBAL__sub_I_|__static_initialization_and_destruction_0")
REGISTRY_PREFIXES = ("_ZN7runtime8Registry", "_ZNK7runtime8Registry")
REGISTRY_MEMBER = re.compile(r"(?:^|[\s*&])runtime::Registry::(~?\w+)(?:<.*>)?\(")
NOT_MEMBER_FUNCTIONS = ("Registry", "~Registry", "List", "AnyList")
TREES = ("src", "tests", "bench", "tools")


def registry_members(names):
    """The names, of those given, that are member functions of runtime::Registry. Which they are
    is read from their demangled form: when c++filt cannot give it, nothing is proved and the
    check fails with ObjectError rather than find no member."""
    candidates = sorted(n for n in names if n.startswith(REGISTRY_PREFIXES))
    if not candidates:
        return set()
    try:
        shown_names = demangle(candidates)
    except SymbolError as e:
        raise ObjectError(f"{e}, so whether an initialiser of static storage reaches the registry"
                          " is unproved; install binutils' c++filt") from e
    found = set()
    for name, shown in zip(candidates, shown_names):
        m = REGISTRY_MEMBER.search(shown)
        if m and m.group(1) not in NOT_MEMBER_FUNCTIONS:
            found.add(name)
    return found


class CallGraph:
    """The functions reachable from the initialisers, read object by object as the walk needs."""

    def __init__(self, objects, jobs):
        self.objects = objects  # every object of the build's units
        self.jobs = jobs
        self.code = {}
        self._definitions = None

    def definitions(self):
        if self._definitions is None:
            self._definitions = global_definitions(self.objects)
        return self._definitions

    def load(self, paths):
        wanted = sorted(p for p in set(paths) if p not in self.code)
        if not wanted:
            return
        if len(wanted) == 1 or self.jobs == 1:
            for path in wanted:
                self.code[path] = read_code(path)
            return
        with ProcessPoolExecutor(max_workers=min(self.jobs, len(wanted))) as pool:
            for path, code in zip(wanted, pool.map(read_code, wanted)):
                self.code[path] = code

    def resolve(self, path, target):
        """The node a call of `target` from the object `path` reaches: (object, section, start)
        for a function of the build, ("registry", symbol) for one of runtime::Registry,
        ("global", symbol) for a function another object defines, None for one from outside."""
        code = self.code[path]
        if target[0] == "at":
            found = code.function_at(target[1], target[2])
            if found is None:
                return None
            name = code.names[found]
        else:
            name = target[1]
            found = code.by_name.get(name)
        if name.startswith(REGISTRY_PREFIXES):
            return ("registry", name)
        if found:
            return (path, *found)
        return ("global", name) if name in self.definitions() else None

    def walk(self, entries):
        """Explores every function reachable from `entries` (object → targets); returns the
        calls: node → [(call address, callee node)]; a global node's one call, at no address,
        is the function itself in the object that defines it."""
        edges = {}
        pending = [(None, None, path, target) for path, targets in entries.items()
                   for target in targets]
        while pending:
            self.load({path for _, _, path, _ in pending})
            batch, pending = pending, []
            for caller, address, path, target in batch:
                node = self.resolve(path, target)
                if node is None or node == caller:
                    continue
                if caller is not None:
                    edges[caller].append((address, node))
                if node in edges:
                    continue
                edges[node] = []
                if node[0] == "global":
                    pending.append((node, None, self.definitions()[node[1]][0], ("sym", node[1])))
                elif node[0] != "registry":
                    pending += [(node, a, node[0], t)
                                for a, t in self.code[node[0]].calls.get(node[1:], ())]
        return edges

    def name_of(self, node):
        if node[0] in ("registry", "global"):
            return node[1]
        return self.code[node[0]].names.get(node[1:], "?")


def reaching(edges, registry):
    """The nodes from which a call of the registry is reachable."""
    callers = {}
    for node, out in edges.items():
        for _, callee in out:
            callers.setdefault(callee, set()).add(node)
    found = set()
    pending = deque(n for n in callers if n[0] == "registry" and n[1] in registry)
    while pending:
        node = pending.popleft()
        for caller in callers.get(node, ()):
            if caller not in found:
                found.add(caller)
                pending.append(caller)
    return found


def witness(edges, start, reach, registry):
    """The last call on a shortest way from `start` to the registry: (caller, address, callee)."""
    if start[0] == "registry":
        return None
    pending = deque([start])
    seen = {start}
    while pending:
        node = pending.popleft()
        for address, callee in edges.get(node, ()):
            if callee[0] == "registry" and callee[1] in registry:
                return node, address, callee
            if callee in reach and callee not in seen:
                seen.add(callee)
                pending.append(callee)
    return None


@dataclass
class Result:
    faults: list
    read: str  # how many objects were read, and how many of them compiled now


def check(units, places):
    """A fault line for each object of static storage whose initialiser reaches the registry,
    and for each unit whose object cannot be made or read."""
    show = places.display
    chosen = [u for u in units if places.of(u.source) is not None and
              places.of(u.source).tree in TREES + ("support",)]
    jobs = min(16, os.cpu_count() or 1)
    scratch = tempfile.mkdtemp(prefix="static-registration-")
    try:
        objects = build_objects(chosen, scratch, jobs)
        faults = [f"{show(u.source)}: the compiler cannot compile it, so whether an object of"
                  f" static storage reaches the registry is unproved: {failure}"
                  for u, failure in objects.failures]
        try:
            faults += registry_faults(objects, show, jobs)
        except ObjectError as e:
            faults.append(f"check-layers: {e}")
        read = (f"objects: {len(objects.paths) - objects.compiled} read from the build,"
                f" {objects.compiled} compiled now")
        return Result(faults, read)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def registry_faults(objects, show, jobs):
    paths = sorted(objects.paths)
    entries = init_entries(paths)
    if not entries:
        return []
    graph = CallGraph(paths, jobs)
    edges = graph.walk(entries)
    names = {n[1] for out in edges.values() for _, n in out if n[0] == "registry"}
    registry = registry_members(names)
    if not registry:
        return []
    reach = reaching(edges, registry)
    found = []  # (object, site section, site address, caller, address, callee)
    for path, targets in sorted(entries.items()):
        starts = [graph.resolve(path, t) for t in targets]
        machinery = set()
        pending = deque(n for n in starts if n and n[0] == path)
        while pending:
            node = pending.popleft()
            if node in machinery:
                continue
            machinery.add(node)
            for address, callee in edges.get(node, ()):
                if callee[0] == path and MACHINERY.search(graph.name_of(callee)):
                    pending.append(callee)
        for node in sorted(machinery):
            for address, callee in edges.get(node, ()):
                if callee in machinery:
                    continue
                if callee[0] == "registry" and callee[1] in registry:
                    last = (node, address, callee)
                elif callee in reach:
                    last = witness(edges, callee, reach, registry)
                else:
                    continue
                if last:
                    found.append((path, node[1], address) + last)
    return describe(found, graph, objects, show)


def initialisation(frames_of_call):
    """Where the initialisation a call of the machinery belongs to stands: the outermost frame,
    once the `_GLOBAL__sub_I_` wrapper's own frames (the end of the unit) are left out."""
    known = [f for f in frames_of_call if f[1]]
    while len(known) > 1 and known[-1][0].startswith("_GLOBAL__sub_I_"):
        known.pop()
    return known[-1] if known else None


def describe(found, graph, objects, show):
    """The fault lines, one for each line of an initialisation that reaches the registry."""
    wanted = {}
    for path, section, address, caller, call, _ in found:
        wanted.setdefault((path, section), set()).add(address)
        wanted.setdefault((caller[0], caller[1]), set()).add(call)
    located = {}
    for (path, section), addresses in wanted.items():
        for address, where in frames(path, section, sorted(addresses)).items():
            located[(path, section, address)] = where
    targets = sorted({callee[1] for *_, callee in found})
    shown = dict(zip(targets, demangled(targets)))
    lines = {}
    for path, section, address, caller, call, callee in found:
        outer = initialisation(located.get((path, section, address), []))
        inner = next((f for f in located.get((caller[0], caller[1], call), []) if f[1]), None)
        place = (show(outer[1]), outer[2]) if outer else (show(objects.paths[path].source), 0)
        where = f"{place[0]}:{place[1]}" if place[1] else place[0]
        site = f"{show(inner[1])}:{inner[2]}" if inner else demangled([graph.name_of(caller)])[0]
        lines.setdefault(place, f"{where}: the initialiser of an object of static storage reaches"
                                f" the registry before register_all runs ({site} calls"
                                f" {shown[callee[1]]})")
    return [lines[place] for place in sorted(lines)]
