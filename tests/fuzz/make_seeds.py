#!/usr/bin/env python3
"""Makes one fuzz target's seed corpus from the content pack.

Usage: make_seeds.py PACK_DATA OUT_FOLDER PATTERN...

Each PATTERN is a glob under PACK_DATA; every file it matches is copied into OUT_FOLDER under its
path with "/" turned into "_". A pattern "glb-json:GLOB" takes the JSON chunk of each .glb file
instead. OUT_FOLDER is emptied first; OUT_FOLDER.stamp is touched at the end.
"""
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
        if json_only:
            pattern = pattern[len("glb-json:"):]
        matches = sorted(p for p in pack.glob(pattern) if p.is_file())
        if not matches:
            print(f"make_seeds: nothing in {pack} matches {pattern}", file=sys.stderr)
        for path in matches:
            name = str(path.relative_to(pack)).replace("/", "_")
            data = path.read_bytes()
            if json_only:
                data = glb_json(data)
                if data is None:
                    continue
                name += ".json"
            (out / name).write_bytes(data)
    pathlib.Path(str(out) + ".stamp").touch()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
