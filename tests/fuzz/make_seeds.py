#!/usr/bin/env python3
"""Makes one fuzz target's seed corpus from the content pack.

Usage: make_seeds.py PACK_DATA OUT_FOLDER PATTERN...

Each PATTERN is a glob under PACK_DATA; every file it matches is copied into OUT_FOLDER under its
path with "/" turned into "_". A pattern "glb-json:GLOB" takes the JSON chunk of each .glb file
instead, and "glb-root-extras:GLOB" the extras of its biped root node ("BIP01", else "BIP02"),
for the .glb files that have them. OUT_FOLDER is emptied first; OUT_FOLDER.stamp is touched at the end.
"""
import json
import pathlib
import shutil
import struct
import sys


def glb_json(data):
    """The JSON chunk of a .glb file, or None when its framing is not whole."""
    if len(data) < 20 or data[:4] != b"glTF":
        return None
    length, kind = struct.unpack_from("<II", data, 12)
    if kind != 0x4E4F534A or 20 + length > len(data):
        return None
    return data[20:20 + length]


def root_extras(chunk):
    """The extras of the biped root node of a glTF JSON chunk, as JSON text, or None."""
    try:
        nodes = json.loads(chunk).get("nodes", [])
    except (ValueError, AttributeError):
        return None
    for name in ("BIP01", "BIP02"):
        for node in nodes:
            if isinstance(node, dict) and node.get("name") == name:
                extras = node.get("extras")
                return json.dumps(extras, sort_keys=True).encode() if isinstance(extras, dict) and extras else None
    return None


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pack = pathlib.Path(argv[1])
    out = pathlib.Path(argv[2])
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    for pattern in argv[3:]:
        json_only = pattern.startswith("glb-json:")
        extras_only = pattern.startswith("glb-root-extras:")
        if json_only or extras_only:
            pattern = pattern.split(":", 1)[1]
        matches = sorted(p for p in pack.glob(pattern) if p.is_file())
        if not matches:
            print(f"make_seeds: nothing in {pack} matches {pattern}", file=sys.stderr)
        for path in matches:
            name = str(path.relative_to(pack)).replace("/", "_")
            data = path.read_bytes()
            if json_only or extras_only:
                data = glb_json(data)
                if data is not None and extras_only:
                    data = root_extras(data)
                if data is None:
                    continue
                name += ".json"
            (out / name).write_bytes(data)
    pathlib.Path(str(out) + ".stamp").touch()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
