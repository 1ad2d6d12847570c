#!/usr/bin/env python3
"""The layer checks against scratch projects with upward includes and calls planted in every form.

The scratch project lists its own layers and is built with Ninja and g++, so the check reads
it as it reads the real build folder. Beside each planted fault stands a lawful form of the
same kind (a short same-folder include, a leaf the Core gathers, a test using the test support),
so a check that flags too much fails as well. The symbol check reads a second scratch project
built as one static library per folder, with a call up through a prototype written by hand.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from layers import registration, symbols  # noqa: E402
from layers.check import run  # noqa: E402
from layers.table import TableError, read_layers  # noqa: E402

def write(top, path, text):
    """Writes `text` at `path` below `top`, making its folders; returns the full path."""
    full = os.path.join(top, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)
    return full


README = """# layers

```
1  runtime/
2  json/ assets/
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
    # an include through a macro, and one whose file the unit also reaches lawfully
    "src/downloads/macro.cpp": '#define TARGET "app/snapshot.hpp"\n#include TARGET\n',
    "tests/library/macro_test.cpp":
        '#include "support/fixture.hpp"\n#define SNAPSHOT "app/snapshot.hpp"\n#include SNAPSHOT\n',
    # an include split over two lines
    "tests/library/split_test.cpp": '#include "support/fixture.hpp"\n#include \\\n  "app/snapshot.hpp"\n',
    # the Core declared ahead on one line: in a layer below core/, and in a "leaf"
    "src/json/value.hpp": "#pragma once\nnamespace runtime { struct Core; }\n",
    "src/json/reader.cpp": '#include "json/value.hpp"\n',
    "src/library/notices.hpp": "#pragma once\nnamespace runtime { struct Core; }\n",
    "src/core/refresh_first.cpp": '#include "library/notices.hpp"\n',
    # generated sources: one in the folder of its library, one in no folder
    "build/generated/assets/page_assets.cpp": '#include "app/snapshot.hpp"\n',
    "build/generated/loose_table.cpp": '#include "runtime/result.hpp"\n',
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
    "src/downloads/macro.cpp:2: includes through the macro TARGET, which no check can follow:"
    " spell the path",
    "tests/library/macro_test.cpp:3: includes through the macro SNAPSHOT, which no check can"
    " follow: spell the path",
    'tests/library/split_test.cpp:2: includes "app/snapshot.hpp" (src/app/snapshot.hpp),'
    " app/ lies in a layer above library/",
    "src/json/value.hpp:2: declares runtime::Core ahead, but core/ lies in a layer above json/",
    'src/core/refresh_first.cpp:1: includes "library/notices.hpp" (src/library/notices.hpp), a'
    " header that is no leaf: src/library/notices.hpp:2 declares runtime::Core ahead",
    'build/generated/assets/page_assets.cpp:1: includes "app/snapshot.hpp" (src/app/snapshot.hpp),'
    " app/ lies in a layer above assets/",
    "loose_table.cpp: a file listed in no layer of src/README.md",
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
    "  library/        -> app/ core/ runtime/",
    "  downloads/      -> app/ hub/",
    "  hub/            -> downloads/",
    "  core/           -> library/; leaf headers of library/",
    "  assets/         -> app/",
    "  runtime/        -> tests/support/",
    "  bench/          -> app/ tests/library/",
    "  fuzz/           -> app/ tests/library/",
    "  loose_table.cpp -> runtime/",
    "  stray/          -> runtime/",
    "  tests/library/  -> app/ downloads/ tests/support/",
    "  tests/support/  -> app/",
    "  tools/gen/      -> library/ core/",
]


def scratch_project(top):
    """Writes the scratch project and builds it with Ninja, as the real build folder is."""
    for path, text in FILES.items():
        # g++ takes two headers of the same bytes and time for one under #pragma once
        write(top, path, text + f"// {path}\n")
    write(top, "src/README.md", README)
    build = os.path.join(top, "build")
    os.makedirs(build, exist_ok=True)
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
                                             " down src/README.md's layers,"
                                             " app/registration.cpp registers every folder once,"
                                             " in their order, and no initialiser of a static"
                                             " object reaches the registry")
            self.assertEqual(report.graph, GRAPH)
            self.assertEqual(report.read, f"translation units: {built} read from the build's "
                                          "dependency log, 1 asked of the compiler now; objects:"
                                          f" {built} read from the build, 0 compiled now")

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
                                          "dependency log, 7 asked of the compiler now; objects:"
                                          f" {built - 6} read from the build, 6 compiled now")


# (folder, USES, {file: text}) of a scratch project whose folders are built with the build's own
# folder libraries (cmake/folder_library.cmake), bottom-up; a prototype written by hand calls up
# without any include, which only the objects show.
SYMBOL_FOLDERS = [
    ("runtime", [], {"base.cpp": "int runtime_base() { return 1; }\n"}),
    ("core", ["runtime"], {
        "core.cpp": "int runtime_base();\nint core_load() { return runtime_base(); }\n",
        "load.cpp": "int library_loader();\nint load_everything() { return library_loader(); }\n",
    }),
    ("library", ["core"], {
        "loader.cpp": "int core_load();\nint library_loader() { return core_load(); }\n",
        "uses_hub.cpp": "int hub_record();\nint library_uses_hub() { return hub_record(); }\n",
        "outside.cpp": "#include <cstdio>\nvoid say() { std::puts(\"up\"); }\n",
    }),
    ("hub", [], {"record.cpp": "int hub_record() { return 2; }\n"}),
]

SUMMARY = ("fault(s): a folder's USES list names only lower layers, reaches all it uses and names"
           " nothing it does not use; its objects use only symbols of their own folder, of lower"
           " layers or from outside src/; a symbol is defined in one folder")

SYMBOL_FAULTS = [
    # core/'s link proof names its call as well (library/'s, which links it, is not built then)
    "core/load.cpp.o: uses library_loader(), which core/'s USES list does not reach (library/"
    " defines it)",
    "core/load.cpp.o: uses library_loader(), which only library/ defines, a layer above core/",
    "library/uses_hub.cpp.o: uses hub_record(), which only hub/ defines, the layer of library/",
    f"3 {SUMMARY}",
]


def scratch_proof_project(top, folders):
    """Configures and builds `folders`, (folder, USES, {file: text}) bottom-up, as the real build
    builds its folder libraries and their link proofs."""
    here = os.path.dirname(os.path.abspath(__file__))
    module = os.path.join(here, "..", "..", "cmake", "folder_library.cmake")
    lines = ["cmake_minimum_required(VERSION 3.25)", "project(scratch CXX)",
             "add_library(dorvo_build_settings INTERFACE)",
             "target_include_directories(dorvo_build_settings INTERFACE src)",
             f"include({os.path.abspath(module)})"]
    for folder, uses, files in folders:
        sources = []
        for name, text in files.items():
            write(top, f"src/{folder}/{name}", text)
            if name.endswith(".cpp"):
                sources.append(f"src/{folder}/{name}")
        listed = " ".join(f"dorvo_{u}" for u in uses)
        lines.append(f"dorvo_folder_library(dorvo_{folder} {folder} USES {listed} SOURCES"
                     f" {' '.join(sources)})")
    lines.append("file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_libraries.txt CONTENT"
                 ' "${DORVO_LAYER_LIBRARIES}")')
    write(top, "CMakeLists.txt", "\n".join(lines) + "\n")
    write(top, "src/README.md", README)
    build = os.path.join(top, "build")
    for command in (["cmake", "-S", top, "-B", build, "-G", "Ninja"], ["cmake", "--build", build]):
        subprocess.run(command, check=True, capture_output=True)
    return build


class PlantedSymbols(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.TemporaryDirectory()
        cls.build = scratch_proof_project(cls.top.name, SYMBOL_FOLDERS)

    @classmethod
    def tearDownClass(cls):
        cls.top.cleanup()

    def test_calls_up_and_across_a_layer_are_named_from_the_objects(self):
        status, lines = symbols.run(self.top.name, self.build)
        self.assertEqual(status, 1)
        self.assertEqual(lines, SYMBOL_FAULTS)

    def test_a_library_of_no_layer_is_refused(self):
        listed = os.path.join(self.build, symbols.LIST)
        with open(listed, encoding="utf-8") as f:
            text = f.read()
        archive = os.path.join(self.build, "libdorvo_hub.a")
        try:
            with open(listed, "a", encoding="utf-8") as f:
                f.write(f"stray\t{archive}\t{archive}.so\tdorvo_stray\t\n")
            status, lines = symbols.run(self.top.name, self.build)
        finally:
            with open(listed, "w", encoding="utf-8") as f:
                f.write(text)
        self.assertEqual(status, 2)
        self.assertEqual(lines, [f"check-symbols: {archive}: stray/ is listed in no layer of"
                                 " src/README.md"])


class NothingToProve(unittest.TestCase):
    def test_a_build_folder_with_nothing_to_prove_against_fails_with_a_sentence(self):
        with tempfile.TemporaryDirectory() as top:
            write(top, "src/README.md", README)
            build = os.path.join(top, "build")
            listed = os.path.join(build, symbols.LIST)
            cases = [  # (name, CMakeCache.txt, the list, the sentence); None: no such file
                ("not configured", None, "",
                 f"{build} is not a configured build folder (no CMakeCache.txt), so there is no"
                 " link proof to build and nothing to prove the USES lists against; configure"
                 " and build it first (make build)"),
                ("no list", "", None,
                 f"{listed}: No such file or directory; configure and build the libraries first"),
                ("no library", "", "\n",
                 f"{listed} lists no library, so there is nothing to prove; configure and build"
                 " the libraries first"),
                ("no proof", "", f"runtime\t{build}/libdorvo_runtime.a\n",
                 f"{listed}: runtime/ names no link proof, so there is nothing to prove its USES"
                 " list against; configure the build again"),
            ]
            for name, cache, rows, error in cases:
                with self.subTest(name):
                    shutil.rmtree(build, ignore_errors=True)
                    os.makedirs(build)
                    if cache is not None:
                        write(build, "CMakeCache.txt", cache)
                    if rows is not None:
                        write(build, symbols.LIST, rows)
                    self.assertEqual(symbols.run(top, build), (2, [f"check-symbols: {error}"]))


# The link proof's scratch project. Planted: core/ calls runtime/ without listing it, so only its
# link proof shows the call; library/ lists hub/ of its own layer, and runtime/, which it uses
# only through an inline function of a header; hub/ overrides the weak default runtime/ gives.
# `lawful` mends all four: hub/ lists runtime/ for a call that needs it, and library/ uses the
# inline function without an entry, since its objects hold their own copy and link nothing.
def proof_folders(lawful):
    weak = "" if lawful else "__attribute__((weak)) int hook() { return 0; }\n"
    override = "" if lawful else "int hook() { return 2; }\n"
    return [
        ("runtime", [], {"base.cpp": "int runtime_base() { return 1; }\n" + weak,
                         "twice.hpp": "#pragma once\ninline int twice(int v) { return 2 * v; }\n"}),
        ("core", ["runtime"] if lawful else [],
         {"core.cpp": "int runtime_base();\nint core_load() { return runtime_base(); }\n"}),
        ("library", ["core"] if lawful else ["core", "hub", "runtime"],
         {"loader.cpp": '#include "runtime/twice.hpp"\nint core_load();\n'
                        "int library_loader() { return twice(core_load()); }\n"}),
        ("hub", ["runtime"],
         {"record.cpp": override + "int runtime_base();\n"
                                   "int hub_record() { return runtime_base(); }\n"}),
    ]


class PlantedLinkProof(unittest.TestCase):
    def test_a_short_upward_or_unneeded_list_and_a_weak_override_are_named(self):
        with tempfile.TemporaryDirectory() as top:
            status, lines = symbols.run(top, scratch_proof_project(top, proof_folders(False)))
            self.assertEqual(status, 1)
            self.assertEqual(lines, [
                "library/: its USES list names hub/, the layer of library/",
                "library/: its USES list names runtime/, none of whose symbols its objects use",
                "core/core.cpp.o: uses runtime_base(), which core/'s USES list does not reach"
                " (runtime/ defines it)",
                "hook(): defined in hub/ and runtime/; one folder's definition replaces the"
                " other's when a program links both",
                f"4 {SUMMARY}",
            ])

    def test_the_mended_project_passes(self):
        with tempfile.TemporaryDirectory() as top:
            status, lines = symbols.run(top, scratch_proof_project(top, proof_folders(True)))
            self.assertEqual((status, lines), (0, [
                "symbols: the objects of 4 libraries use only symbols of their own folder, of"
                " lower layers or from outside src/, each USES list names only folders they"
                " use; 4 link proofs hold"]))


# A scratch tree's registration list: hub/ is called before core/ (a layer below it), library/
# twice, downloads/ never, and one call names another folder's function; the table of kinds
# misses one kind the code declares and names one it does not.
REGISTRATION_FILES = {
    "src/core/registration.hpp": "#pragma once\n",
    "src/hub/registration.hpp": "#pragma once\n",
    "src/library/registration.hpp": "#pragma once\n",
    "src/downloads/registration.hpp": "#pragma once\n",
    "src/app/registration.cpp": """void register_all(runtime::Registry& registry) {
  hub::register_hub(registry);
  core::register_core(registry);
  library::register_library(registry);
  library::register_library(registry);
  library::register_hub(registry);
  register_app(registry);
}
""",
    "src/core/load_steps.hpp": "// struct Commented { using Entry = int; };\n"
                               "struct LoadSteps {\n  using Entry = LoadStep;\n};\n",
    "src/core/busy_guard.hpp": "struct BusyChecks {\n  using Entry = BusyCheck;\n};\n",
}
REGISTRATION_TABLE = """
| kind | what | run by |
|---|---|---|
| `core::LoadSteps` | a step | loading |
| `commands::Commands` | a command | the dispatcher |
"""
REGISTRATION_FAULTS = [
    "src/app/registration.cpp: register_all calls core::register_core after hub::register_hub,"
    " of a layer above it",
    "src/app/registration.cpp: register_all calls library::register_library twice",
    "src/app/registration.cpp: register_all calls library::register_hub, not a folder's own"
    " register_library",
    "src/downloads/registration.hpp: register_downloads is not called from"
    " src/app/registration.cpp",
    "src/core/busy_guard.hpp: the kind core::BusyChecks is missing from src/README.md's table of"
    " kinds",
    "src/README.md: the table of kinds names commands::Commands, which no header declares",
]


class PlantedRegistration(unittest.TestCase):
    def test_every_fault_of_the_list_and_the_table_is_named(self):
        with tempfile.TemporaryDirectory() as top:
            for path, text in REGISTRATION_FILES.items():
                write(top, path, text)
            readme = write(top, "src/README.md", README + REGISTRATION_TABLE)
            self.assertEqual(registration.check(top, read_layers(readme)), REGISTRATION_FAULTS)


# A scratch tree whose objects register from the initialisers of static objects, in the forms
# the compiler leaves: a lambda run for a constant, a constructor through a helper of its unit, a
# helper of the test support in another unit, an inline variable of a header. Beside them, the
# same call in a comment and in `#if 0`, a function-local static of a set-up, a function stored
# to run later, a static object that reaches nothing of the registry, and a register function.
REGISTRY_HEADER = """#pragma once
#include <vector>

namespace runtime {
class Registry {
 public:
  static Registry& process();
  template <class Kind>
  void add(typename Kind::Entry entry) { entries_.push_back(entry); }

 private:
  std::vector<int> entries_;
};
}  // namespace runtime
"""
REGISTRAR_FILES = {
    "src/runtime/registry.hpp": REGISTRY_HEADER,
    "src/runtime/registry.cpp": '#include "runtime/registry.hpp"\n\nnamespace runtime {\n'
                                "Registry& Registry::process() {\n  static Registry registry;\n"
                                "  return registry;\n}\n}  // namespace runtime\n",
    "tests/library/lambda_test.cpp": """#include "runtime/registry.hpp"

namespace {
struct Steps {
  using Entry = int;
};
const bool registered = [] {
  runtime::Registry::process().add<Steps>(1);
  return true;
}();
}  // namespace
""",
    "tests/library/registrar_test.cpp": """#include "runtime/registry.hpp"

namespace {
struct Steps {
  using Entry = int;
};
void add_steps() { runtime::Registry::process().add<Steps>(2); }
struct Registrar {
  Registrar() { add_steps(); }
};
Registrar registrar;
}  // namespace
""",
    "tests/library/support_test.cpp": """#include "support/registering.hpp"

const bool fakes = (test_support::register_fakes(), true);
""",
    "tests/support/registering.hpp": "#pragma once\n\nnamespace test_support {\n"
                                     "void register_fakes();\n}  // namespace test_support\n",
    "tests/support/registering.cpp": """#include "support/registering.hpp"

#include "runtime/registry.hpp"

namespace test_support {
struct Fakes {
  using Entry = int;
};
void register_fakes() { runtime::Registry::process().add<Fakes>(3); }
}  // namespace test_support
""",
    "src/library/self_registering.hpp": """#pragma once
#include "runtime/registry.hpp"

namespace library {
struct Checks {
  using Entry = int;
};
inline const bool checks_registered = (runtime::Registry::process().add<Checks>(4), true);
}  // namespace library
""",
    "src/library/uses_self_registering.cpp": '#include "library/self_registering.hpp"\n\n'
                                             "int library_checks() { return 1; }\n",
    "tests/library/lawful_test.cpp": """#include <functional>
#include <string>

#include "runtime/registry.hpp"

namespace {
struct Steps {
  using Entry = int;
};
// const bool registered = (runtime::Registry::process().add<Steps>(5), true);
#if 0
const bool registered = (runtime::Registry::process().add<Steps>(6), true);
#endif
// Registered from the test's set-up, once.
void set_up() {
  static const bool once = (runtime::Registry::process().add<Steps>(7), true);
  (void)once;
}
// Kept to run later: the initialiser stores the function and runs none of it.
const std::function<void()> later = [] { runtime::Registry::process().add<Steps>(8); };
const std::string plain(3, 'x');
}  // namespace

void run_set_up() {
  set_up();
  later();
}
""",
    "src/library/registration.cpp": """#include "runtime/registry.hpp"

namespace library {
struct Commands {
  using Entry = int;
};
void register_library(runtime::Registry& registry) { registry.add<Commands>(9); }
}  // namespace library
""",
}
REGISTRAR_TABLE = """
| kind | what | run by |
|---|---|---|
| `library::Checks` | a check | the scratch |
"""
REGISTRAR_FAULTS = [
    f"{where}: the initialiser of an object of static storage reaches the registry before"
    f" register_all runs ({site} calls runtime::Registry::process())" for where, site in [
        ("src/library/self_registering.hpp:8", "src/library/self_registering.hpp:8"),
        ("tests/library/lambda_test.cpp:10", "tests/library/lambda_test.cpp:8"),
        ("tests/library/registrar_test.cpp:11", "tests/library/registrar_test.cpp:7"),
        ("tests/library/support_test.cpp:3", "tests/support/registering.cpp:9"),
    ]]


def registrar_project(top, optimisation):
    """Writes the tree of REGISTRAR_FILES and builds it with Ninja, with debug information."""
    for path, text in REGISTRAR_FILES.items():
        write(top, path, text)
    write(top, "src/README.md", README + REGISTRAR_TABLE)
    build = os.path.join(top, "build")
    flags = f"-std=c++23 {optimisation} -g -I{top}/tests -I{top}/src"
    units = [(p, f"{n}.o") for n, p in enumerate(sorted(REGISTRAR_FILES)) if p.endswith(".cpp")]
    commands = [{"directory": build, "file": os.path.join(top, path),
                 "command": f"g++ {flags} -o {out} -c {os.path.join(top, path)}"}
                for path, out in units]
    write(build, "compile_commands.json", json.dumps(commands))
    write(build, "build.ninja", f"rule cxx\n  command = g++ {flags} -MD -MF $out.d -o $out -c $in\n"
                                "  depfile = $out.d\n  deps = gcc\n" +
          "".join(f"build {out}: cxx {os.path.join(top, path)}\n" for path, out in units))
    subprocess.run(["ninja", "-C", build], check=True, capture_output=True)
    return build


class PlantedStaticRegistration(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # inlined as the build compiles, and call by call
        cls.tops = {o: tempfile.TemporaryDirectory() for o in ("-O2", "-O0")}
        cls.builds = {o: registrar_project(top.name, o) for o, top in cls.tops.items()}

    @classmethod
    def tearDownClass(cls):
        for top in cls.tops.values():
            top.cleanup()

    def test_every_static_object_that_reaches_the_registry_is_named_and_nothing_else(self):
        for optimisation, build in self.builds.items():
            with self.subTest(optimisation):
                report = run(self.tops[optimisation].name, build)
                self.assertEqual(report.faults, REGISTRAR_FAULTS)
                self.assertEqual(report.status, 1)

    def test_a_demangler_that_fails_fails_the_check_with_a_sentence(self):
        # Which calls reach the registry is read from their demangled names: with none to read,
        # nothing is proved, and the check says so instead of finding nothing.
        top = self.tops["-O2"].name
        with tempfile.TemporaryDirectory() as tools:
            write(tools, "c++filt", "#!/bin/sh\nexit 1\n")
            os.chmod(os.path.join(tools, "c++filt"), 0o755)
            path = os.environ["PATH"]
            os.environ["PATH"] = tools + os.pathsep + path
            try:
                report = run(top, self.builds["-O2"])
            finally:
                os.environ["PATH"] = path
        self.assertEqual(report.status, 1)
        self.assertEqual(len(report.faults), 1, report.faults)
        self.assertTrue(report.faults[0].startswith("check-layers: c++filt cannot demangle the"
                                                    " symbols: "), report.faults[0])
        self.assertTrue(report.faults[0].endswith(", so whether an initialiser of static storage"
                                                  " reaches the registry is unproved; install"
                                                  " binutils' c++filt"), report.faults[0])

    def test_a_unit_changed_since_the_build_is_compiled_again(self):
        top = self.tops["-O2"].name
        lawful = os.path.join(top, "tests", "library", "lawful_test.cpp")
        with open(lawful, encoding="utf-8") as f:
            text = f.read()
        try:
            write(top, lawful, text.replace("// const bool registered", "const bool registered"))
            later = os.stat(lawful).st_mtime + 5
            os.utime(lawful, (later, later))
            report = run(top, self.builds["-O2"])
        finally:
            write(top, lawful, text)
        self.assertIn("tests/library/lawful_test.cpp:10: the initialiser of an object of static"
                      " storage reaches the registry before register_all runs"
                      " (tests/library/lawful_test.cpp:10 calls runtime::Registry::process())",
                      report.faults)
        self.assertTrue(report.read.endswith("; objects: 7 read from the build, 1 compiled now"),
                        report.read)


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


# The Core's declarations, proved by the compiler: each row is a header of library/ that
# src/core/<name>.cpp gathers (or, for json/, a header below core/ that json/<name>.cpp
# includes), its text after "#pragma once", and the end of the fault that names it; None for a
# header that must pass.
DECLARATIONS = [
    ("one_line", "namespace runtime { struct Core; }\n",
     "src/library/one_line.hpp:2 declares runtime::Core ahead"),
    ("over_lines", "namespace runtime {\n\nclass Core;\n\n}  // namespace runtime\n",
     "src/library/over_lines.hpp:4 declares runtime::Core ahead"),
    ("inline_namespace", "namespace runtime { inline namespace v2 { struct Core; } }\n",
     "src/library/inline_namespace.hpp:2 declares runtime::Core ahead"),
    ("nested_inline_name", "namespace runtime::inline v2 {\nstruct Core;\n}\n",
     "src/library/nested_inline_name.hpp:3 declares runtime::Core ahead"),
    ("in_a_parameter", "namespace runtime { void refresh(class Core& core); }\n",
     "src/library/in_a_parameter.hpp:2 declares runtime::Core ahead"),
    ("through_a_macro",
     "#define AHEAD(space, name) namespace space { struct name; }\nAHEAD(runtime, Core)\n",
     "src/library/through_a_macro.hpp:3 declares runtime::Core ahead"),
    ("through_an_include", '#include "core_ahead.hpp"\n',
     'src/library/through_an_include.hpp:2 includes "core_ahead.hpp",'
     " src/library/core_ahead.hpp:2 declares runtime::Core ahead"),
    ("using_directive",
     "namespace runtime {\nnamespace parts { struct Core; }\nusing namespace parts;\n}\n",
     "src/library/using_directive.hpp:3 declares runtime::Core ahead"),
    ("using_declaration",
     "namespace elsewhere { struct Core; }\nnamespace runtime { using elsewhere::Core; }\n",
     "src/library/using_declaration.hpp declares runtime::Core ahead"),
    ("a_template", "namespace runtime { template <class> struct Core; }\n",
     "src/library/a_template.hpp:2 declares runtime::Core ahead"),
    ("defined", "namespace runtime { struct Core { int parts = 0; }; }\n",
     "src/library/defined.hpp:2 declares runtime::Core ahead"),
    ("named_in_comments_and_texts",
     '// namespace runtime { struct Core; }\ninline const char* const kAhead = "struct Core;";\n'
     "namespace runtime { struct CoreParts; }\n", None),
    ("another_namespace", "namespace elsewhere { struct Core; }\n", None),
    ("a_namespace_inside", "namespace runtime { namespace parts { struct Core; } }\n", None),
    ("json/below_inline", "namespace runtime { inline namespace v2 { struct Core; } }\n",
     "src/json/below_inline.hpp:2: declares runtime::Core ahead, but core/ lies in a layer above"
     " json/"),
    ("json/below_macro",
     "#define AHEAD(space, name) namespace space { struct name; }\nAHEAD(runtime, Core)\n",
     "src/json/below_macro.hpp:3: declares runtime::Core ahead, but core/ lies in a layer above"
     " json/"),
    ("json/below_comment", "// runtime::Core is core/'s, above this layer\n", None),
]


def declaration_project(top, rows, extra=None):
    """The headers of `rows` with the files that include them, and compile commands that name
    no object the build made: the check asks the compiler for every unit."""
    files = {"src/library/core_ahead.hpp": "namespace runtime { struct Core; }\n"}
    for name, text, _ in rows:
        folder, _, stem = name.rpartition("/")
        header = f"{folder or 'library'}/{stem}.hpp"
        files[f"src/{header}"] = text
        includer = f"src/{folder}/{stem}.cpp" if folder else f"src/core/{stem}.cpp"
        files[includer] = f'#include "{header}"\n'
    files.update(extra or {})
    for path, text in files.items():
        full = os.path.join(top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(("#pragma once\n" if path.endswith(".hpp") else "") + text)
    with open(os.path.join(top, "src", "README.md"), "w", encoding="utf-8") as f:
        f.write(README)
    build = os.path.join(top, "build")
    os.makedirs(build)
    commands = [{"directory": build, "file": os.path.join(top, p),
                 "command": f"g++ -std=c++23 -I{top}/src -o {n}.o -c {os.path.join(top, p)}"}
                for n, p in enumerate(sorted(files)) if p.endswith(".cpp")]
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)
    return build


def declaration_fault(name, end):
    if name.startswith("json/"):
        return end
    return (f'src/core/{name}.cpp:1: includes "library/{name}.hpp" (src/library/{name}.hpp), a'
            f" header that is no leaf: {end}")


class CoreDeclaredByTheCompiler(unittest.TestCase):
    def test_every_spelling_of_the_declaration_is_named_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as top:
            report = run(top, declaration_project(top, DECLARATIONS))
            for name, _, end in DECLARATIONS:
                with self.subTest(name):
                    named = [f for f in report.faults if f"/{name.rpartition('/')[2]}." in f]
                    self.assertEqual(named, [declaration_fault(name, end)] if end else [])
            self.assertEqual(report.status, 1)
            self.assertEqual(sorted(report.faults),
                             sorted(declaration_fault(n, e) for n, _, e in DECLARATIONS if e))

    def test_a_clean_project_passes(self):
        with tempfile.TemporaryDirectory() as top:
            clean = [row for row in DECLARATIONS if row[2] is None]
            report = run(top, declaration_project(top, clean))
            self.assertEqual(report.faults, [])
            self.assertEqual(report.status, 0)

    def test_a_gathered_header_that_cannot_compile_alone_is_named(self):
        with tempfile.TemporaryDirectory() as top:
            report = run(top, declaration_project(top, DECLARATIONS, {
                "src/library/unfinished.hpp": "namespace runtime { void refresh(\n",
                "src/core/unfinished.cpp": '#include "library/unfinished.hpp"\n'}))
            prefix = ("src/library/unfinished.hpp: the compiler cannot compile it on its own, so"
                      " whether it declares runtime::Core is unproved: ")
            unreadable = [f for f in report.faults if f.startswith(prefix)]
            self.assertEqual(len(unreadable), 1, report.faults)
            self.assertIn("error", unreadable[0][len(prefix):])


if __name__ == "__main__":
    unittest.main()
