"""Which files declare runtime::Core, as the compiler sees them.

A file declares the class when a source that includes it and then gives the name another
meaning does not compile:

    #include "<file>"
    namespace dorvo_probe { using Core = int; }
    namespace runtime { using namespace ::dorvo_probe; }
    static_assert(__is_same(runtime::Core, int));
    namespace runtime { using Core = int; }
    namespace runtime { static_assert(__is_same(Core, int)); }

runtime::Core names the probe's int only when nothing before it declared the name, however
it is spelled: a declaration ahead inside the namespace or a class named in a parameter (the
alias then conflicts with it), one in an inline namespace or brought in by a using-directive
(the name is then ambiguous), a using-declaration, a template, one made by a macro or one in
a file included on the way. The compiler's note on the earlier declaration gives its place.
A probe that fails is compiled once more without the lines after the include, so a file that
cannot be compiled on its own is told apart from one that declares the class.

Each file is compiled with `-fsyntax-only` and the flags of a unit that opened it, the
probes in parallel.
"""
import os
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

from .compiler import bare_command

PROBE = """namespace dorvo_probe { using Core = int; }
namespace runtime { using namespace ::dorvo_probe; }
static_assert(__is_same(runtime::Core, int));
namespace runtime { using Core = int; }
namespace runtime { static_assert(__is_same(Core, int)); }
"""
STDIN = "<stdin>"
PLACE = re.compile(r"^(?P<file>[^\s:][^:]*):(?P<line>\d+):\d+: (?:error|note): ")


@dataclass(frozen=True)
class Declaration:
    file: str  # where the compiler saw the earlier declaration, None when it did not say
    line: int


@dataclass(frozen=True)
class Unreadable:
    error: str  # the compiler's first error on the file compiled on its own


def flags_of(unit):
    """The unit's command without its source file, to compile another source with."""
    own = os.path.realpath(unit.source)
    return [a for a in bare_command(unit)
            if a.startswith("-") or os.path.realpath(os.path.join(unit.directory, a)) != own]


def compile_text(flags, directory, text):
    return subprocess.run(flags + ["-fsyntax-only", "-fdiagnostics-plain-output", "-x", "c++",
                                   "-"], input=text, cwd=directory, capture_output=True,
                          text=True)


def earlier_declaration(stderr, directory):
    """The first place outside the probe that the compiler's messages name."""
    for line in stderr.splitlines():
        m = PLACE.match(line)
        if m and m.group("file") != STDIN:
            path = os.path.realpath(os.path.join(directory, m.group("file")))
            return Declaration(path, int(m.group("line")))
    return Declaration(None, 0)


def probe(path, unit):
    """None when `path` leaves runtime::Core undeclared, else its Declaration or Unreadable."""
    flags = flags_of(unit)
    include = f'#include "{path}"\n'
    run = compile_text(flags, unit.directory, include + PROBE)
    if run.returncode == 0:
        return None
    alone = compile_text(flags, unit.directory, include)
    if alone.returncode != 0:
        first = next((l for l in alone.stderr.splitlines() if "error" in l),
                     alone.stderr.strip())
        return Unreadable(first or f"the compiler exited with {alone.returncode}")
    return earlier_declaration(run.stderr, unit.directory)


def find(paths, units):
    """path → None, Declaration or Unreadable for each of `paths`, each compiled with the flags
    of the first of `units` that opened it."""
    chosen = {}
    for path in sorted(paths):
        unit = next((u for u in units if path in u.opened), None)
        if unit is not None:
            chosen[path] = unit
    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        found = dict(zip(chosen, pool.map(probe, chosen, chosen.values())))
    return found
