#!/usr/bin/env python3
"""The layer check against a scratch project with upward includes planted in every form.

The scratch project lists its own layers and is built with Ninja and g++, so the check reads
it as it reads the real build folder. Beside each planted fault stands a lawful form of the
same kind (a short same-folder include, a leaf the Core gathers, a test using the test support),
so a check that flags too much fails as well.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from layers.check import run  # noqa: E402
from layers.table import TableError, read_layers  # noqa: E402

README = """# layers

```
1  runtime/
2  json/
3  core/
4  commands/
5  library/ downloads/ hub/
6  app/
7  main.cpp
```
"""

# path → text; each planted fault is named in FAULTS below.
FILES = {
    "src/app/run_application.hpp": "#pragma once\n",
    "src/app/snapshot.hpp": "#pragma once\n",
    "src/runtime/result.hpp": "#pragma once\n",
    "src/core/core.hpp": '#pragma once\n#include "library/local_library.hpp"\n',
    "src/core/core.cpp": '#include "core/core.hpp"\n',
    "src/library/local_library.hpp":
        '#pragma once\n#include "library_record.hpp"\n#include "runtime/result.hpp"\n',
    "src/library/library_record.hpp": "#pragma once\n",
    "src/library/services.cpp": '#include "core/core.hpp"\n#include "library/local_library.hpp"\n',
    # the three spellings of an upward include
    "src/library/bracket.cpp":
        '#include "library_record.hpp"\n#include <app/run_application.hpp>\n',
    "src/library/relative.cpp": '#include "../app/snapshot.hpp"\n',
    "src/downloads/detour.cpp": '\n#include "downloads/../app/run_application.hpp"\n',
    # a "leaf" that reaches the Core through a short same-folder include
    "src/core/gather.cpp": '#include "library/state.hpp"\n',
    "src/library/state.hpp": '#pragma once\n#include "state_parts.hpp"\n',
    "src/library/state_parts.hpp": '#pragma once\n#include "core/core.hpp"\n',
    # a header that takes the Core by a declaration ahead
    "src/core/start.cpp": '#include "library/refresh.hpp"\n',
    "src/library/refresh.hpp": "#pragma once\nnamespace runtime {\nstruct Core;\n}\n",
    # .h and .inc files
    "src/library/uses_old.cpp": '#include "old_style.h"\n#include "table.inc"\n',
    "src/library/old_style.h": '#pragma once\n#include "app/snapshot.hpp"\n',
    "src/library/table.inc": '// rows\n#include <app/run_application.hpp>\n',
    # an include through a macro
    "src/downloads/macro.cpp": '#define TARGET "app/snapshot.hpp"\n#include TARGET\n',
    # two folders of one layer including each other, which a test of one of them may
    "src/hub/uses_queue.cpp": '#include "downloads/queue.hpp"\n',
    "src/downloads/queue.hpp": '#pragma once\n#include "hub/hub_record.hpp"\n',
    "src/hub/hub_record.hpp": "#pragma once\n",
    # a folder the table does not list
    "src/stray/loose.cpp": '#include "runtime/result.hpp"\n',
    # src/ reaching into the test support
    "src/runtime/odd.cpp": '#include "support/fixture.hpp"\n',
    # the other trees
    "tests/support/fixture.hpp": '#pragma once\n#include "app/snapshot.hpp"\n',
    "tests/support/fixture.cpp": '#include "support/fixture.hpp"\n',
    "tests/library/helper.hpp": "#pragma once\n",
    "tests/library/state_test.cpp": '#include "support/fixture.hpp"\n#include "helper.hpp"\n'
                                    '#include "app/snapshot.hpp"\n#include "downloads/queue.hpp"\n',
    "bench/queue_bench.cpp":
        '#include "app/snapshot.hpp"\n#include "../tests/library/helper.hpp"\n',
    # a tool that compiles src/core/core.cpp in itself builds with the Core's layer
    "tools/gen/main.cpp": '#include "core/core.hpp"\n#include "library/library_record.hpp"\n',
    # not in the compile commands: read with the test support's flags
    "fuzz/queue_fuzz.cpp": '#include "app/snapshot.hpp"\n#include "../tests/library/helper.hpp"\n',
}

FAULTS = [
    'src/library/bracket.cpp:2: includes <app/run_application.hpp> (src/app/run_application.hpp),'
    " app/ lies in a layer above library/",
    'src/library/relative.cpp:1: includes "../app/snapshot.hpp" (src/app/snapshot.hpp),'
    " app/ lies in a layer above library/",
    'src/downloads/detour.cpp:2: includes "downloads/../app/run_application.hpp"'
    " (src/app/run_application.hpp), app/ lies in a layer above downloads/",
    'src/core/gather.cpp:1: includes "library/state.hpp" (src/library/state.hpp), a header that'
    ' is no leaf: src/library/state.hpp:2 includes "state_parts.hpp", src/library/state_parts.hpp:2'
    ' includes "core/core.hpp", src/core/core.hpp lies in core/',
    'src/core/start.cpp:1: includes "library/refresh.hpp" (src/library/refresh.hpp), a header that'
    " is no leaf: src/library/refresh.hpp:3 declares runtime::Core ahead",
    'src/library/old_style.h:2: includes "app/snapshot.hpp" (src/app/snapshot.hpp),'
    " app/ lies in a layer above library/",
    "src/library/table.inc:2: includes <app/run_application.hpp> (src/app/run_application.hpp),"
    " app/ lies in a layer above library/",
    "src/downloads/macro.cpp: the compiler opened src/app/snapshot.hpp, but no include line leads"
    " there (includes through a macro: src/downloads/macro.cpp:2)",
    "stray/: a folder listed in no layer of src/README.md",
    'src/runtime/odd.cpp:1: includes "support/fixture.hpp" (tests/support/fixture.hpp),'
    " src/ uses nothing of tests/support/",
    'tests/library/state_test.cpp:3: includes "app/snapshot.hpp" (src/app/snapshot.hpp),'
    " app/ lies in a layer above library/",
    'bench/queue_bench.cpp:2: includes "../tests/library/helper.hpp" (tests/library/helper.hpp),'
    " bench/ uses src/ and the test support, not tests/library/",
    'tools/gen/main.cpp:2: includes "library/library_record.hpp" (src/library/library_record.hpp),'
    " library/ lies in a layer above core/",
    'fuzz/queue_fuzz.cpp:2: includes "../tests/library/helper.hpp" (tests/library/helper.hpp),'
    " fuzz/ uses src/ and the test support, not tests/library/",
    # the Core gathering a header that is no leaf closes a cycle through it
    "cycle between folders: library/ -> core/ -> library/"
    ' (src/library/services.cpp:1 includes "core/core.hpp";'
    ' src/core/gather.cpp:1 includes "library/state.hpp")',
    'src/hub/uses_queue.cpp:1: includes "downloads/queue.hpp" (src/downloads/queue.hpp),'
    " downloads/ lies in the layer of hub/",
    'src/downloads/queue.hpp:2: includes "hub/hub_record.hpp" (src/hub/hub_record.hpp),'
    " hub/ lies in the layer of downloads/",
    "cycle between folders: downloads/ -> hub/ -> downloads/"
    ' (src/downloads/queue.hpp:2 includes "hub/hub_record.hpp";'
    ' src/hub/uses_queue.cpp:1 includes "downloads/queue.hpp")',
]

# top layer first; the Core's includes of leaf headers drawn apart
GRAPH = [
    "  library/       -> app/ core/ runtime/",
    "  downloads/     -> app/ hub/",
    "  hub/           -> downloads/",
    "  core/          -> library/; leaf headers of library/",
    "  runtime/       -> tests/support/",
    "  bench/         -> app/ tests/library/",
    "  fuzz/          -> app/ tests/library/",
    "  stray/         -> runtime/",
    "  tests/library/ -> app/ downloads/ tests/support/",
    "  tests/support/ -> app/",
    "  tools/gen/     -> library/ core/",
]


def scratch_project(top):
    """Writes the scratch project and builds it with Ninja, as the real build folder is."""
    for path, text in FILES.items():
        full = os.path.join(top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            # g++ takes two headers of the same bytes and time for one under #pragma once
            f.write(text + f"// {path}\n")
    with open(os.path.join(top, "src", "README.md"), "w", encoding="utf-8") as f:
        f.write(README)
    build = os.path.join(top, "build")
    os.makedirs(build)
    flags = f"-std=c++23 -I{top}/tests -I{top}/src"
    built = [(p, f"tools/gen/{n}.o" if p.startswith("tools/") else f"{n}.o")
             for n, p in enumerate(sorted(FILES))
             if p.endswith(".cpp") and not p.startswith("fuzz/")]
    built.append(("src/core/core.cpp", "tools/gen/core.o"))
    commands = [{"directory": build, "file": os.path.join(top, path),
                 "command": f"g++ {flags} -o {out} -c {os.path.join(top, path)}"}
                for path, out in built]
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)
    with open(os.path.join(build, "build.ninja"), "w", encoding="utf-8") as f:
        f.write(f"rule cxx\n  command = g++ {flags} -MD -MF $out.d -o $out -c $in\n"
                "  depfile = $out.d\n  deps = gcc\n")
        for path, out in built:
            f.write(f"build {out}: cxx {os.path.join(top, path)}\n")
    subprocess.run(["ninja", "-C", build], check=True, capture_output=True)
    return build, len(built)


def faults_of(report):
    return sorted(report.faults)


class PlantedIncludes(unittest.TestCase):
    def test_every_planted_form_is_named_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as top:
            build, built = scratch_project(top)
            report = run(top, build)
            self.assertEqual(report.status, 1)
            self.assertEqual(faults_of(report), sorted(FAULTS))
            self.assertEqual(report.summary, f"{len(FAULTS)} fault(s): includes must run one way"
                                             " down src/README.md's layers")
            self.assertEqual(report.graph, GRAPH)
            self.assertEqual(report.read, f"translation units: {built} read from the build's "
                                          "dependency log, 1 asked of the compiler now")

    def test_a_header_changed_since_the_build_is_read_again(self):
        with tempfile.TemporaryDirectory() as top:
            build, built = scratch_project(top)
            header = os.path.join(top, "src", "library", "library_record.hpp")
            with open(header, "a", encoding="utf-8") as f:
                f.write('#include "app/snapshot.hpp"\n')
            later = os.stat(header).st_mtime + 5
            os.utime(header, (later, later))
            report = run(top, build)
            self.assertIn('src/library/library_record.hpp:3: includes "app/snapshot.hpp"'
                          " (src/app/snapshot.hpp), app/ lies in a layer above library/",
                          report.faults)
            # the six units that reach the header, and the fuzz program the build never compiles
            self.assertEqual(report.read, f"translation units: {built - 6} read from the build's "
                                          "dependency log, 7 asked of the compiler now")


class LayerList(unittest.TestCase):
    def test_a_list_that_cannot_be_read_is_refused(self):
        cases = [
            ("no block", "# layers\n", "no list of the layers (a fenced block) found"),
            ("a gap", "```\n1  runtime/\n3  core/\n```\n", "layer 3 follows layer 1"),
            ("no number", "```\n1  runtime/\ncore/\n```\n",
             "cannot read a layer from the line 'core/'"),
            ("twice", "```\n1  runtime/ json/\n2  json/\n```\n", "listed in two layers: json"),
        ]
        with tempfile.TemporaryDirectory() as top:
            readme = os.path.join(top, "README.md")
            for name, text, error in cases:
                with self.subTest(name):
                    with open(readme, "w", encoding="utf-8") as f:
                        f.write(text)
                    with self.assertRaises(TableError) as raised:
                        read_layers(readme)
                    self.assertEqual(str(raised.exception), f"{readme}: {error}")


if __name__ == "__main__":
    unittest.main()
