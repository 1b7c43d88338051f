"""Fails when a source folder includes a header of a folder above it.

Usage: check_layers.py ROOT     check the project below ROOT
       check_layers.py --self-test

Each folder below has a rank. A file may include headers of its own folder
and of folders of a lower rank only; folders of the same rank (the programs)
never include one another. Folders not in the table (tests, tools, bench)
may include anything. A new folder is one line in the table.
"""
import os
import re
import shutil
import sys
import tempfile

LAYERS = {
    "runtime": 0,
    "codec": 1,
    "cmdline": 1,
    "plot": 2,
    "explorer_common": 3,
    "condenser": 4,
    "sky": 4,
    "galaxy": 4,
    "glon": 4,
    "plotter": 4,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")


def top_folder(root, path):
    rel = os.path.relpath(path, root)
    return rel.split(os.sep)[0]


def included_folder(root, source, name):
    """The top folder of the header a quoted include names, or None when the
    header is not found in the project (searched beside the file, then from
    the root, as the compiler does)."""
    for base in (os.path.dirname(source), root):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return top_folder(root, candidate)
    return None


def violations(root):
    found = []
    for folder in sorted(LAYERS):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                source = os.path.join(directory, name)
                with open(source, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                shown = os.path.relpath(source, root)
                for include in INCLUDE.findall(text):
                    target = included_folder(root, source, include)
                    if target is None:
                        found.append(f'{shown}: "{include}" is not a header of the project')
                    elif target == folder:
                        continue
                    elif target not in LAYERS:
                        found.append(f'{shown}: "{include}" is in {target}/, which has no rank in the layer table')
                    elif LAYERS[target] >= LAYERS[folder]:
                        found.append(f'{shown}: "{include}" reaches from {folder}/ (rank {LAYERS[folder]}) '
                                     f'to {target}/ (rank {LAYERS[target]})')
    return found


def self_test():
    """The checker must flag an upward include, a program including another
    program and an unplaced folder, and pass a clean tree."""
    def tree(files):
        root = tempfile.mkdtemp(prefix="qv-layers-")
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return root

    base = {"runtime/a.h": "", "codec/b.h": '#include "runtime/a.h"\n', "plot/c.h": "",
            "sky/d.h": '#include "codec/b.h"\n#include "e.h"\n', "sky/e.h": "", "glon/f.h": ""}
    cases = [
        ("clean", {}, 0),
        ("upward", {"codec/g.cpp": '#include "plot/c.h"\n'}, 1),
        ("upward, relative", {"runtime/sub/h.cpp": '#include "../../plot/c.h"\n'}, 1),
        ("program to program", {"glon/i.cpp": '#include "sky/d.h"\n'}, 1),
        ("folder without rank", {"extra/j.h": "", "plot/k.cpp": '#include "extra/j.h"\n'}, 1),
        ("unknown header", {"plot/l.cpp": '#include "nowhere.h"\n'}, 1),
    ]
    failed = False
    for label, extra, expected in cases:
        root = tree({**base, **extra})
        got = len(violations(root))
        shutil.rmtree(root)
        if got != expected:
            print(f"self-test {label}: {got} findings, expected {expected}")
            failed = True
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = violations(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
