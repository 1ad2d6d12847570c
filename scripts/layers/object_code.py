"""What the build's objects hold: their functions, the direct calls each makes, what their
`.init_array` runs at the program's start, and the source lines of an address.

Read with binutils (`objdump -t -dr`, `objdump -r -j .init_array`, `nm`, `addr2line`), so what
is read is the code the compiler made: nothing of a comment or of a block the preprocessor left
out. A unit whose object is missing, or older than a file it opened, is compiled now with its own
command into a scratch folder, so no stale object is read.
"""
import bisect
import os
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

from . import compiler

INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\t(\S+)\s*([^\t]*)(?:\t(.*))?$")
RELOCATION = re.compile(r"R_X86_64_\w+\s+(\S+?)(?:([+-])0x([0-9a-f]+))?$")
DIRECT = re.compile(r"^([0-9a-f]+) <")
PREFIXES = ("notrack", "bnd", "rep", "repz", "repnz", "lock", "data16", "cs", "ds")
FORMAT = ":     file format "
BATCH = 200


class ObjectError(Exception):
    pass


@dataclass
class Code:
    """One object's functions, the direct calls each makes and what its `.init_array` runs."""
    path: str
    starts: dict = field(default_factory=dict)  # section → sorted [start]
    names: dict = field(default_factory=dict)  # (section, start) → symbol
    by_name: dict = field(default_factory=dict)  # symbol → (section, start)
    calls: dict = field(default_factory=dict)  # (section, start) → [(address, target)]

    def function_at(self, section, offset):
        starts = self.starts.get(section)
        if not starts:
            return None
        at = bisect.bisect_right(starts, offset) - 1
        return (section, starts[at]) if at >= 0 else None


def target_of(relocation, section):
    """("sym", name) or ("at", section, offset) for a call's relocation text."""
    m = RELOCATION.search(relocation)
    if not m:
        return None
    name, sign, addend = m.group(1), m.group(2), int(m.group(3) or "0", 16)
    if not name.startswith("."):
        return ("sym", name)
    # A call's 32-bit field ends the instruction: the target lies four bytes past the addend.
    offset = (addend if sign != "-" else -addend) + 4
    return ("at", name, offset)


def read_symbols(code, lines):
    """Fills the functions of `code` from `objdump -t` lines."""
    sections = []
    for line in lines:
        if len(line) < 26 or line[16] != " " or "\t" not in line:
            continue
        flags, rest = line[17:24], line[25:]
        section, _, rest = rest.partition("\t")
        name = rest.partition(" ")[2]
        if flags[5] == "d" and section.startswith(".text"):
            sections.append(section)
        if flags[6] != "F":
            continue
        node = (section, int(line[:16], 16))
        code.by_name.setdefault(name, node)
        if node not in code.names or flags[0] == "g":
            code.names[node] = name
    # code ahead of a section's first function (none, as the compiler lays it out) takes the
    # section's name, so no call into it is lost
    for section in sections:
        code.names.setdefault((section, 0), section)
    for section, start in code.names:
        code.starts.setdefault(section, []).append(start)
    for starts in code.starts.values():
        starts.sort()


def read_code(path):
    """The Code of one object, from `objdump -t -dr`."""
    try:
        text = subprocess.run(["objdump", "-t", "-dr", "-w", "--no-show-raw-insn", path],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise ObjectError(f"objdump cannot read {path}: {e}") from e
    code = Code(path)
    lines = text.splitlines()
    table_end = next((i for i, l in enumerate(lines) if l.startswith("Disassembly of section ")),
                     len(lines))
    read_symbols(code, lines[:table_end])
    section = None
    for line in lines[table_end:]:
        if not line or line[0] != " ":
            if line.startswith("Disassembly of section "):
                section = line[len("Disassembly of section "):-1]
            continue
        if "\tj" not in line and "\tcall" not in line and "\tnotrack" not in line \
                and "\tbnd" not in line:
            continue
        m = INSTRUCTION.match(line)
        if not m:
            continue
        mnemonic, operands, relocation = m.group(2), m.group(3), m.group(4)
        if mnemonic in PREFIXES:
            mnemonic, _, operands = operands.partition(" ")
            operands = operands.strip()
        if not (mnemonic.startswith("call") or mnemonic.startswith("j")):
            continue
        address = int(m.group(1), 16)
        node = code.function_at(section, address)
        if node is None:
            continue
        if relocation:
            target = target_of(relocation, section)
        else:
            direct = DIRECT.match(operands)
            target = ("at", section, int(direct.group(1), 16)) if direct else None
        if target:
            code.calls.setdefault(node, []).append((address, target))
    return code


def init_entries(paths):
    """Object path → [what its .init_array names, as a call target]."""
    entries = {}
    for batch in range(0, len(paths), BATCH):
        run = subprocess.run(["objdump", "-r", "-j", ".init_array"] + paths[batch:batch + BATCH],
                             capture_output=True, text=True)
        if run.returncode != 0 and not run.stdout:
            raise ObjectError(f"objdump cannot read the objects: {run.stderr.strip()}")
        current = None
        for line in run.stdout.splitlines():
            if FORMAT in line:
                current = line.partition(FORMAT)[0]
                continue
            words = line.split()
            if current is None or len(words) != 3 or not words[1].startswith("R_"):
                continue
            name, _, addend = words[2].partition("+")
            offset = int(addend, 16) if addend else 0
            target = ("at", name, offset) if name.startswith(".") else ("sym", name)
            entries.setdefault(current, []).append(target)
    return entries


def global_definitions(paths):
    """Symbol → the objects that define it globally, strong definitions first."""
    strong, weak = {}, {}
    for batch in range(0, len(paths), BATCH):
        run = subprocess.run(["nm", "-A", "-P", "-g", "--defined-only"] +
                             paths[batch:batch + BATCH], capture_output=True, text=True)
        for line in run.stdout.splitlines():
            where, _, rest = line.rpartition(": ")
            words = rest.split()
            if len(words) < 2:
                continue
            into = weak if words[1] in ("W", "V", "u") else strong
            into.setdefault(words[0], []).append(where)
    for name, objects in weak.items():
        strong.setdefault(name, []).extend(objects)
    return strong


def frames(path, section, addresses):
    """address → [(function, file, line)], innermost first, from the object's debug information
    (file and line None where it has none)."""
    if not addresses:
        return {}
    run = subprocess.run(["addr2line", "-f", "-i", "-a", "-j", section, "-e", path] +
                         [hex(a) for a in addresses], capture_output=True, text=True)
    found = {}
    current = None
    function = None
    for line in run.stdout.splitlines():
        if line.startswith("0x"):
            current = found.setdefault(int(line, 16), [])
            function = None
        elif current is None:
            continue
        elif function is None:
            function = line
        else:
            file, _, number = line.split(" (discriminator", 1)[0].rpartition(":")
            known = file and file != "??" and number.isdigit() and number != "0"
            current.append((function, os.path.realpath(file) if known else None,
                            int(number) if known else None))
            function = None
    return found


@dataclass
class Objects:
    """The objects of the build's units, with those compiled now for want of a fresh one."""
    paths: dict = field(default_factory=dict)  # object path → unit
    failures: list = field(default_factory=list)  # (unit, the compiler's first error)
    compiled: int = 0  # of the paths, those compiled now


def newest_input(unit):
    times = []
    for path in unit.opened | {unit.source}:
        try:
            times.append(os.stat(path).st_mtime_ns)
        except OSError:
            return None
    return max(times)


def object_command(unit, output):
    """The unit's own command with its output moved and its dependency file left out."""
    return compiler.without_outputs(unit) + ["-o", output]


def build_objects(units, scratch, jobs):
    """Each unit's object: the build's where it is fresh, else one compiled now in `scratch`."""
    objects = Objects()
    again = []
    for unit in units:
        output = compiler.output_of(unit.args, unit.directory)
        if output is None:
            continue
        newest = newest_input(unit)
        try:
            fresh = newest is not None and os.stat(output).st_mtime_ns >= newest
        except OSError:
            fresh = False
        if fresh:
            objects.paths[output] = unit
        else:
            again.append((unit, os.path.join(scratch, f"{len(again)}.o")))

    def compile_now(item):
        unit, output = item
        run = subprocess.run(object_command(unit, output), cwd=unit.directory,
                             capture_output=True, text=True)
        if run.returncode != 0:
            first = next((l for l in run.stderr.splitlines() if "error" in l), run.stderr.strip())
            return unit, output, first or f"the compiler exited with {run.returncode}"
        return unit, output, ""

    with ThreadPoolExecutor(max_workers=max(1, min(4, jobs))) as pool:
        for unit, output, failure in pool.map(compile_now, again):
            if failure:
                objects.failures.append((unit, failure))
            else:
                objects.paths[output] = unit
                objects.compiled += 1
    return objects


