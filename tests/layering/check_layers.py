#!/usr/bin/env python3
"""The layering of the source folders, checked on every #include line and CMake link name:
each folder uses only the folders below it (inside Tarsel and Zelmo too, sub-folder by
sub-folder), and only platform/db talks to SQLite itself.

Usage: check_layers.py <source root>. Prints each breach as "file:line: ..." and exits 1.
       check_layers.py --self-test: checks the checker on a small tree of breaches.
"""
import pathlib
import re
import sys
import tempfile

# What each folder may use besides itself, by longest matching prefix. tests/, bench/ and apps/
# (programs composed from folders that must not know each other) may use everything.
BASE = ["common", "platform", "installation"]
ALLOWED = {
    "common": [],
    "platform": ["common", "platform"],
    "installation": ["common", "platform"],
    "samples": BASE + ["samples"],
    "transfer": BASE + ["transfer"],
    "cadhost": BASE + ["transfer", "cadhost"],
    "pelvar": BASE + ["pelvar"],
    "zelmo": BASE + ["zelmo"],
    "tarsel": BASE + ["tarsel"],
}


def add_inner_layers(top: str, layers, extra=()):
    """The sub-folders of a program, layer by layer from the bottom: each uses the layers
    below its own, never a folder of its own layer."""
    below = []
    for layer in layers:
        for folder in layer:
            ALLOWED[f"{top}/{folder}"] = BASE + list(extra) + [f"{top}/{f}" for f in below]
        below += layer


add_inner_layers("tarsel", [["link"], ["model"], ["edit", "reports"]])
# The add-on runs inside the CAD stand-in and defines commands on its command line; the
# program (app) puts the layers together.
ALLOWED["tarsel/addon"] = BASE + ["tarsel/link", "cadhost"]
ALLOWED["tarsel/app"] = BASE + ["tarsel"]
add_inner_layers("zelmo", [["language", "commands"],
                           ["rulebase", "editor", "debugger", "designer", "bitmaps", "prompts"],
                           ["exchange", "saving", "designer_ui"],
                           ["design_window"], ["shell"], ["language_ui"]])
UNCHECKED = ("tests", "bench", "apps")
# Talking to SQLite directly: the database layer, the ODBC stand-in (its driver runs on this
# process's SQLite, which it reaches past the driver for the lock wait and the system's errors),
# and the code that checks or makes files independently of it (tests, benchmarks, the sample builder).
SQLITE_ALLOWED = ("platform/db/", "platform/odbc/", "tests/", "bench/", "samples/builder/")

OUR_FOLDERS = {"common", "platform", "installation", "samples", "transfer", "cadhost", "pelvar",
               "zelmo", "tarsel", "tests", "bench", "apps"}
# CMake library names by the folder that defines them.
LIBRARY_FOLDER = [(re.compile(r"\b(platform_\w+)"), "platform"), (re.compile(r"\b(tarsel_\w+)"), "tarsel"),
                  (re.compile(r"\b(zelmo_\w+)"), "zelmo"), (re.compile(r"\b(cadhost_\w+)"), "cadhost"),
                  (re.compile(r"\b(pelvar_\w+)"), "pelvar"), (re.compile(r"\b(transfer_\w+)"), "transfer"),
                  (re.compile(r"\b(samples_\w+)"), "samples")]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}


DEFINITION = re.compile(r"\b(?:suite_library|add_library)\(\s*(\w+)")


def library_folders(root: pathlib.Path):
    """Library name → the folder whose CMakeLists.txt defines it."""
    defined = {}
    for path in root.rglob("CMakeLists.txt"):
        folder = path.parent.relative_to(root).as_posix()
        for name in DEFINITION.findall(path.read_text(encoding="utf-8", errors="replace")):
            defined[name] = folder
    return defined


def folder_of_library(name: str, top: str, defined) -> str:
    """The folder of a CMake name: where it is defined, or where the longest library it is named
    after is (tarsel_model_sources → tarsel/model), else the top folder of its prefix."""
    best = None
    for library in defined:
        if name == library or name.startswith(library + "_"):
            if best is None or len(library) > len(best):
                best = library
    return defined[best] if best else top


def rule_for(relative: str):
    best = None
    for prefix in ALLOWED:
        if relative == prefix or relative.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best):
                best = prefix
    return best


def used_folder_allowed(used: str, allowed) -> bool:
    return any(used == a or used.startswith(a + "/") for a in allowed)


def check(root: pathlib.Path):
    breaches = []
    defined = library_folders(root)
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root).as_posix()
        top = relative.split("/", 1)[0]
        if top not in OUR_FOLDERS or not path.is_file():
            continue
        is_cmake = path.name == "CMakeLists.txt"
        if path.suffix not in SOURCE_SUFFIXES and not is_cmake:
            continue
        rule = None if top in UNCHECKED else rule_for(relative)
        own = rule if rule is not None else top
        allowed = ([own] + ALLOWED[rule]) if rule is not None else None
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            where = f"{relative}:{number}"
            if is_cmake:
                if allowed is None or line.lstrip().startswith("#"):
                    continue
                for pattern, top_folder in LIBRARY_FOLDER:
                    for name in pattern.findall(line):
                        folder = folder_of_library(name, top_folder, defined)
                        if not used_folder_allowed(folder, allowed) and not relative.startswith(folder + "/"):
                            breaches.append(f"{where}: {own}/ links {name} of {folder}/")
                continue
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            if header == "sqlite3.h" and not relative.startswith(SQLITE_ALLOWED):
                breaches.append(f"{where}: only platform/db includes <sqlite3.h>")
            if bracket != '"' or allowed is None:
                continue
            used = header.split("/", 1)[0]
            if used not in OUR_FOLDERS or "/" not in header:
                continue
            # A header counts by its folder, or by its top folder where the rule allows all of it.
            if not used_folder_allowed(header, allowed) and not used_folder_allowed(used, allowed):
                breaches.append(f"{where}: {own}/ includes {header}")
    return breaches


# Each file of the self-test's tree, and the breaches it must report.
SELF_TEST = {
    "common/a.cpp": '#include "platform/registry/registry.h"\n#include <QString>\n',
    "common/CMakeLists.txt": "suite_library(common PUBLIC_LIBS Qt6::Core platform_registry)\n",
    "cadhost/main.cpp": '#include "tarsel/addon/addon.h"\n#include "transfer/core/x.h"\n',
    "cadhost/CMakeLists.txt": "# tarsel_addon in a comment is fine\ntarget_link_libraries(cadhost PRIVATE tarsel_addon)\n",
    "tarsel/model/b.cpp": '#include <sqlite3.h>\n#include "cadhost/x.h"\n#include "tarsel/link/y.h"\n',
    "tarsel/addon/c.cpp": '#include "cadhost/x.h"\n#include "zelmo/y.h"\n',
    "platform/db/d.cpp": "#include <sqlite3.h>\n",
    "tests/e.cpp": '#include <sqlite3.h>\n#include "tarsel/addon/addon.h"\n',
    "apps/cadhost/main.cpp": '#include "tarsel/addon/addon.h"\n',
    # The layers inside a program: edit builds on model, never the other way; folders of one
    # layer do not use each other; a library counts by the folder that defines it.
    "tarsel/edit/CMakeLists.txt": "suite_library(tarsel_edit_core)\ntarget_link_libraries(x tarsel_model)\n",
    "tarsel/edit/f.cpp": '#include "tarsel/model/m.h"\n#include "tarsel/reports/r.h"\n',
    "tarsel/model/CMakeLists.txt": "suite_library(tarsel_model SOURCES ${tarsel_model_sources} PUBLIC_LIBS tarsel_edit_core)\n",
    "tarsel/model/g.cpp": '#include "tarsel/edit/write_back.h"\n',
    "tarsel/app/main.cpp": '#include "tarsel/edit/e.h"\n#include "tarsel/reports/r.h"\n',
    "zelmo/shell/s.cpp": '#include "zelmo/design_window/w.h"\n#include "zelmo/language_ui/u.h"\n',
    "zelmo/rulebase/r.cpp": '#include "zelmo/language/l.h"\n#include "zelmo/editor/e.h"\n',
}
SELF_TEST_BREACHES = [
    "cadhost/CMakeLists.txt:2: cadhost/ links tarsel_addon of tarsel/",
    "cadhost/main.cpp:1: cadhost/ includes tarsel/addon/addon.h",
    "common/CMakeLists.txt:1: common/ links platform_registry of platform/",
    "common/a.cpp:1: common/ includes platform/registry/registry.h",
    "tarsel/addon/c.cpp:2: tarsel/addon/ includes zelmo/y.h",
    "tarsel/edit/f.cpp:2: tarsel/edit/ includes tarsel/reports/r.h",
    "tarsel/model/CMakeLists.txt:1: tarsel/model/ links tarsel_edit_core of tarsel/edit/",
    "tarsel/model/b.cpp:1: only platform/db includes <sqlite3.h>",
    "tarsel/model/b.cpp:2: tarsel/model/ includes cadhost/x.h",
    "tarsel/model/g.cpp:1: tarsel/model/ includes tarsel/edit/write_back.h",
    "zelmo/rulebase/r.cpp:2: zelmo/rulebase/ includes zelmo/editor/e.h",
    "zelmo/shell/s.cpp:2: zelmo/shell/ includes zelmo/language_ui/u.h",
]


def self_test() -> int:
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in SELF_TEST.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        found = check(root)
    if found == SELF_TEST_BREACHES:
        return 0
    print("expected:\n  " + "\n  ".join(SELF_TEST_BREACHES) + "\nfound:\n  " + "\n  ".join(found))
    return 1


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    breaches = check(root)
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
