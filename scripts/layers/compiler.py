"""What the compiler opened for each translation unit.

The build's compile commands name the units and their include paths. Ninja's dependency log
says which files each unit opened when it was last compiled; a unit the log does not know, or
one whose project files changed since, is asked again with `-MM`. Sources of the checked trees
that the build does not compile (fuzz/ builds in a folder of its own) are read with `-MM` and
the test support's flags.
"""
import json
import os
import re
import shlex
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c")
DEPS_HEADER = re.compile(r"^(\S.*): #deps \d+, deps mtime (\d+) \((VALID|STALE)\)$")


@dataclass(frozen=True)
class SearchPath:
    quote: tuple  # -iquote folders, searched for "..." after the includer's own folder
    angle: tuple  # -I, -isystem and -idirafter folders, in the compiler's order


@dataclass
class Unit:
    source: str
    directory: str
    args: list
    search: SearchPath
    opened: set = field(default_factory=set)
    failure: str = ""


class BuildError(Exception):
    pass


SEARCH_FLAGS = ("-iquote", "-isystem", "-idirafter", "-I")


def flag_values(args, flags):
    """(flag, value) for each of `flags` in `args`, written joined (-Isrc) or apart (-I src)."""
    found = []
    i = 0
    while i < len(args):
        arg = args[i]
        for flag in flags:
            if arg == flag and i + 1 < len(args):
                found.append((flag, args[i + 1]))
                i += 1
                break
            if arg.startswith(flag) and len(arg) > len(flag):
                found.append((flag, arg[len(flag):]))
                break
        i += 1
    return found


def search_path(args, directory):
    dirs = {flag: [] for flag in SEARCH_FLAGS}
    for flag, value in flag_values(args, SEARCH_FLAGS):
        dirs[flag].append(os.path.join(directory, value))
    return SearchPath(tuple(dirs["-iquote"]),
                      tuple(dirs["-I"] + dirs["-isystem"] + dirs["-idirafter"]))


def output_of(args, directory):
    for i, arg in enumerate(args[:-1]):
        if arg == "-o":
            return os.path.normpath(os.path.join(directory, args[i + 1]))
    return None


def read_compile_commands(build):
    path = os.path.join(build, "compile_commands.json")
    try:
        with open(path, encoding="utf-8") as f:
            entries = json.load(f)
    except OSError as e:
        raise BuildError(f"{path}: {e.strerror}; configure the build first") from e
    units = []
    for entry in entries:
        directory = entry["directory"]
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        source = os.path.realpath(os.path.join(directory, entry["file"]))
        units.append(Unit(source, directory, args, search_path(args, directory)))
    return units


def ninja_log(build):
    """Object path → (deps mtime, stale, [opened files]) from Ninja's dependency log."""
    if not os.path.exists(os.path.join(build, ".ninja_deps")):
        return {}
    try:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True,
                              text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    log = {}
    current = None
    for line in text.splitlines():
        if line.startswith("    "):
            if current is not None:
                current.append(line.strip())
            continue
        m = DEPS_HEADER.match(line)
        if m:
            current = []
            log[os.path.normpath(os.path.join(build, m.group(1)))] = (
                int(m.group(2)), m.group(3) == "STALE", current)
        else:
            current = None
    return log


def without_outputs(unit, dropped=("-MD", "-MMD", "-MP")):
    """The unit's command without its output, its dependency file and the flags in `dropped`."""
    args = []
    skip = False
    for arg in unit.args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in dropped:
            continue
        args.append(arg)
    return args


def bare_command(unit):
    """The unit's command without its output, its dependency file, `-c` or a compiler cache."""
    args = without_outputs(unit, ("-c", "-MD", "-MMD", "-M", "-MM", "-MP"))
    if args and os.path.basename(args[0]) in ("ccache", "sccache"):
        args = args[1:]
    return args


def ask_compiler(unit):
    """Runs the unit's own command as `-MM` and fills in what it opened."""
    run = subprocess.run(bare_command(unit) + ["-MM"], cwd=unit.directory, capture_output=True,
                         text=True)
    if run.returncode != 0:
        first = next((l for l in run.stderr.splitlines() if "error" in l), run.stderr.strip())
        unit.failure = first or f"the compiler exited with {run.returncode}"
        return
    rule = run.stdout.replace("\\\n", " ")
    words = re.split(r"(?<!\\)\s+", rule.split(":", 1)[1] if ":" in rule else "")
    unit.opened = {os.path.realpath(os.path.join(unit.directory, w.replace("\\ ", " ")))
                   for w in words if w}


def fill_opened(units, build, in_project):
    """Sets each unit's `opened` to the project files the compiler opened for it; returns the
    units the dependency log could not answer for, which the compiler was asked again."""
    log = ninja_log(build)
    real = {}
    mtimes = {}

    def project_file(name):
        if name not in real:
            path = os.path.realpath(os.path.join(build, name))
            real[name] = path if in_project(path) else None
        return real[name]

    def mtime(path):
        if path not in mtimes:
            try:
                mtimes[path] = os.stat(path).st_mtime_ns
            except OSError:
                mtimes[path] = None  # gone since: the log is out of date
        return mtimes[path]

    again = []
    for unit in units:
        entry = log.get(output_of(unit.args, unit.directory) or "")
        if entry is None or entry[1]:
            again.append(unit)
            continue
        opened = {p for p in map(project_file, entry[2]) if p}
        opened.add(unit.source)
        if any(mtime(p) is None or mtime(p) > entry[0] for p in opened):
            again.append(unit)
            continue
        unit.opened = opened
    with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        list(pool.map(ask_compiler, again))
    for unit in again:
        unit.opened = {p for p in unit.opened if in_project(p)} | {unit.source}
    return again


def unbuilt_sources(root, trees, units):
    """Sources under the checked trees that no compile command names."""
    built = {u.source for u in units}
    found = []
    for tree in trees:
        for top, dirs, names in os.walk(os.path.join(root, tree)):
            dirs[:] = sorted(d for d in dirs if d not in ("node_modules",))
            for name in sorted(names):
                path = os.path.realpath(os.path.join(top, name))
                if name.endswith(SOURCE_SUFFIXES) and path not in built:
                    found.append(path)
    return found


def units_for(sources, units, root, build):
    """Units for sources the build does not compile, with the flags of the test support."""
    model = next((u for u in units if os.sep + os.path.join("tests", "support", "") in u.source),
                 None)
    if model is not None:
        compiler = model.args[1] if os.path.basename(model.args[0]) in ("ccache", "sccache") \
            else model.args[0]
        flags = [f + v for f, v in flag_values(model.args, SEARCH_FLAGS + ("-D", "-std="))]
        directory = model.directory
    else:
        compiler, directory = "g++", build
        flags = ["-std=c++23"] + ["-I" + os.path.join(root, d) for d in ("tests", "src")] + [
            "-I" + os.path.join(build, "generated")]
    made = []
    for source in sources:
        args = [compiler] + flags + ["-c", source]
        made.append(Unit(source, directory, args, search_path(args, directory)))
    return made
