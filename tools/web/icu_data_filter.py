#!/usr/bin/env python3
"""Prints the items of ICU's data package (icupkg -l) that the web build leaves out: every item
but what formatting in the given languages needs. Kept: the locale files of those languages
(and their regional variants) with their currency names (curr/, which number formats read too),
English language names (lang/en, by which the programs name the device's language),
the root locale, and the data that is no locale's (plural rules, numbering systems, likely
subtags, time zones, character properties, normalization). Left out: collation, break
iteration, display names of regions, units and zones (and of languages but in English), spelled-out numbers,
transliteration, charset converters, string preparation, confusables, character names, emoji
and layout properties and IDNA mapping, none of which the programs use.

usage: icu_data_filter.py PACKAGE.dat LANGUAGE..."""
import subprocess
import sys

LEFT_OUT_TREES = {"brkitr", "coll", "region", "rbnf", "translit", "unit", "zone"}
# Language names are needed in English only: the programs name the device's language by them.
ENGLISH_ONLY_TREES = {"lang"}
LEFT_OUT_KINDS = {"cnv", "spp", "cfu"}
# Character names, emoji and Indic layout properties, IDNA mapping and case-folded NFKC.
LEFT_OUT_ITEMS = {"unames.icu", "uemoji.icu", "ulayout.icu", "uts46.nrm", "nfkc_cf.nrm"}


def is_locale(name):
    first = name.split("_")[0]
    return name == "root" or (2 <= len(first) <= 3 and first.isalpha() and first.islower())


def kept(item, languages):
    parts = item.split("/")
    if len(parts) > 1 and parts[0] in ENGLISH_ONLY_TREES:
        languages = {"en"}
    elif len(parts) > 1 and parts[0] != "curr":
        return parts[0] not in LEFT_OUT_TREES
    if item in LEFT_OUT_ITEMS:
        return False
    base, kind = parts[-1].rsplit(".", 1)
    if kind in LEFT_OUT_KINDS:
        return False
    if kind != "res" or not is_locale(base):
        return True
    return base == "root" or base.split("_")[0] in languages


def main():
    package, languages = sys.argv[1], set(sys.argv[2:])
    items = subprocess.run(["icupkg", "-l", package], capture_output=True, text=True, check=True).stdout.split()
    for item in items:
        if not kept(item, languages):
            print(item)


if __name__ == "__main__":
    main()
