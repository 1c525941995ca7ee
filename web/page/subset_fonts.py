#!/usr/bin/python3
"""Cuts fonts down to the characters a game can show, for the page's download.

    subset_fonts.py OUT_DIR --text FILE... --fonts FONT...

Every character in the text files (the scenes, the game's text table, the locale tables' names,
the code that makes texts) is kept, and beside them printable ASCII, Latin-1, Latin Extended-A and
the general punctuation, which texts made at run time (numbers, pseudo-translations) draw from, with the fonts' layout features and hinting, so that what is
drawn is drawn as with the whole font. Each font is written to OUT_DIR under its own name; the
same inputs give the same bytes."""

import argparse
import logging
import os

from fontTools import subset


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out_dir")
    parser.add_argument("--text", nargs="+", required=True)
    parser.add_argument("--fonts", nargs="+", required=True)
    args = parser.parse_args()

    characters = {chr(c) for c in [*range(0x20, 0x7F), *range(0xA0, 0x180), *range(0x2000, 0x2070), 0xFFFD]}
    for name in args.text:
        with open(name, encoding="utf-8", errors="replace") as f:
            characters.update(f.read())
    unicodes = sorted(ord(c) for c in characters if ord(c) >= 0x20)

    # Tables the subsetter cannot cut (a font tool's timestamp) are dropped with a warning each.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    os.makedirs(args.out_dir, exist_ok=True)
    for path in args.fonts:
        font = subset.load_font(path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        out = os.path.join(args.out_dir, os.path.basename(path))
        subset.save_font(font, out + ".new", options)
        os.replace(out + ".new", out)


if __name__ == "__main__":
    main()
