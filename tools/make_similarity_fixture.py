#!/usr/bin/python3
"""Write the stored face records and fingerprints of some faces to a JSON fixture.

Usage: make_similarity_fixture.py INDEX OUTPUT POSTSCRIPT_NAME...

INDEX is an index.sqlite written by Glyphora (in $XDG_DATA_HOME/Glyphora) after its fingerprint
build; OUTPUT gets {"faces": [...]} with one entry per name, in the order given: the face's record
under the keys of FontRecord's JSON form, and "fingerprint", its stored vector as the index keeps
it (IEEE-754 single-precision floats, little-endian), in base64. A name without a record or without
a fingerprint is an error.

tests/fixtures/similarity/dejavu-serif-neighbours.json comes from an index of the Debian 12 folders
/usr/share/fonts/truetype/dejavu, /usr/share/fonts/truetype/liberation2,
/usr/share/fonts/opentype/urw-base35 and /usr/share/fonts/opentype/noto, with the names listed in
NEIGHBOURS (run with only INDEX and OUTPUT to use them).
"""

import base64
import json
import sqlite3
import struct
import sys

NEIGHBOURS = [
    "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSerifCondensed", "DejaVuMathTeXGyre-Regular",
    "C059-Roman", "C059-Bold", "P052-Roman", "P052-Bold", "NimbusSans-Regular", "NimbusSans-Bold",
    "NimbusRoman-Regular", "URWBookman-Light", "DejaVuSans", "DejaVuSans-ExtraLight",
    "NimbusSansNarrow-Regular", "LiberationSans", "LiberationSerif", "DejaVuSansMono",
    "LiberationMono", "NotoSerifCJKjp-Regular",
]

COLUMNS = [
    ("ps_name", "postScriptName"), ("family", "family"), ("style", "style"), ("path", "filePath"),
    ("mtime", "mtime"), ("size", "fileSize"), ("weight", "weight"), ("width", "width"),
    ("slant", "slant"), ("symbolic", "symbolicTraits"), ("is_variable", "isVariable"),
    ("is_mono", "isMonospace"), ("is_color", "isColor"), ("is_italic", "isItalic"),
    ("x_height", "xHeightRatio"), ("cap_height", "capHeightRatio"), ("glyph_count", "glyphCount"),
    ("classification", "classification"), ("script_mask", "scriptMask"), ("version", "version"),
    ("foundry", "foundry"), ("designer", "designer"), ("license_url", "licenseURL"),
    ("copyright", "copyrightNotice"), ("fs_type", "fsType"),
]
BOOLEANS = {"isVariable", "isMonospace", "isColor", "isItalic"}
OPTIONAL = {"version", "foundry", "designer", "licenseURL", "copyrightNotice"}


def face(db, name):
    row = db.execute(
        "SELECT %s FROM fonts WHERE ps_name = ?" % ", ".join(c for c, _ in COLUMNS), (name,)).fetchone()
    if row is None:
        sys.exit("no record for %s" % name)
    record = {}
    for (_, key), value in zip(COLUMNS, row):
        if key in OPTIONAL and value is None:
            continue
        record[key] = bool(value) if key in BOOLEANS else ("" if value is None else value)
    blob = db.execute("SELECT vector FROM fingerprints WHERE ps_name = ?", (name,)).fetchone()
    if blob is None:
        sys.exit("no fingerprint for %s" % name)
    floats = struct.unpack("=%df" % (len(blob[0]) // 4), blob[0])
    record["fingerprint"] = base64.b64encode(struct.pack("<%df" % len(floats), *floats)).decode("ascii")
    return record


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    names = sys.argv[3:] or NEIGHBOURS
    db = sqlite3.connect(sys.argv[1])
    faces = [face(db, name) for name in names]
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        json.dump({"faces": faces}, out, ensure_ascii=False, indent=1, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    main()
