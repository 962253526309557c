#!/usr/bin/env python3
"""Fails when a file under src/ includes a header from a layer above its own.

The layers are the top-level folders of src/, bottom-up in the order they first appear in
src/CMakeLists.txt's add_subdirectory lines. A file may include headers of its own layer and of
the layers below; an include of a folder that is not a layer fails too. System headers (<...>)
are not looked at.

Usage: check_layers.py [SOURCE_ROOT]   (default: the src/ folder beside tests/)
"""
import pathlib
import re
import sys

SUBDIR = re.compile(r"^\s*add_subdirectory\(\s*([^)\s]+)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(src):
    layers = []
    for line in (src / "CMakeLists.txt").read_text().splitlines():
        match = SUBDIR.match(line)
        if match:
            top = match.group(1).split("/")[0]
            if top not in layers:
                layers.append(top)
    return layers


def check(src):
    layers = read_layers(src)
    rank = {name: i for i, name in enumerate(layers)}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c", ".inl") or not path.is_file():
            continue
        relative = path.relative_to(src)
        own = relative.parts[0]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                continue  # a header beside the file itself
            top = target.split("/")[0]
            if own not in rank:
                faults.append(f"{relative}:{number}: {relative.parts[0]} is not a layer (include \"{target}\")")
            elif top not in rank:
                faults.append(f"{relative}:{number}: includes \"{target}\": {top} is not a layer")
            elif rank[top] > rank[own]:
                faults.append(f"{relative}:{number}: includes \"{target}\": {top} is above {own}")
    return layers, faults


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "src"
    layers, faults = check(src)
    if not layers:
        print(f"layers: no add_subdirectory lines in {src / 'CMakeLists.txt'}")
        return 1
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} include(s) against the order {' < '.join(layers)}")
        return 1
    print(f"layers: {' < '.join(layers)}: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
