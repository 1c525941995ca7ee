#!/usr/bin/env python3
"""Writes the built-in locale databases' prepared index, run by the build.

Reads the table (localization/core/locales_table.inc) and writes the definitions that
localization/core/built_in_tables.cpp includes: one record per row, viewing the row's texts, and
for the whole table and for its neutral rows the index a load of those
records would build: entries with their lower-cased keys, parent links and "/"-joined name paths,
the hash slots of the three look-ups (name, English name, parent), each parent's children and the
entry numbers of the six sorted views. The C++ side reads all of it as constants.

The hash and the slot layout are those of detail::TextIndex (localization/core/locale_storage.h), and
the keys are lower-cased as Locale::NormalizeLocaleName does (Unicode's default case mapping);
built_in_tables_test.cpp checks both databases against loads of the same records.

  gen_locale_index.py TABLE OUTPUT
"""

import os
import re
import sys

NONE = 0xFFFFFFFF
MISSING = NONE - 1
MASK = (1 << 64) - 1
MULTIPLIER = 0x9E3779B97F4A7C15


def fail(message):
    sys.exit(f"gen_locale_index.py: {message}")


def text_hash(text):
    data = text.encode("utf-8")
    value = len(data)
    for i in range(0, len(data), 8):
        word = int.from_bytes(data[i:i + 8].ljust(8, b"\0"), "little")
        value = ((value ^ word) * MULTIPLIER) & MASK
        value ^= value >> 32
    return value


ROW = re.compile(r'\{"([^"\\]*)", "([^"\\]*)", "([^"\\]*)", (true|false), "([^"\\]*)", "([^"\\]*)", (true|false)\},')


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.startswith("{"):
                continue
            match = ROW.fullmatch(line.strip())
            if not match:
                fail(f"{path}:{number}: not a row of plain texts: {line.strip()}")
            name, english, _native, neutral, parent, _iso, rtl = match.groups()
            rows.append({"name": name, "english": english, "parent": parent, "neutral": neutral == "true",
                         "rtl": rtl == "true"})
    return rows


def slots_of(keys):
    """Linear-probing slots of TextIndex::Insert for keys[i] -> i, inserted in order."""
    capacity = 16
    while capacity < len(keys) * 2:
        capacity *= 2
    slots = [(0, NONE)] * capacity
    for value, key in keys:
        h = text_hash(key)
        i = h & (capacity - 1)
        while slots[i][1] != NONE:
            i = (i + 1) & (capacity - 1)
        slots[i] = (h >> 32, value)
    return slots


def index_of(rows, table_rows):
    """The index LocaleDatabase builds when loading `rows` (a list of table row numbers)."""
    entries, by_name, by_english = [], {}, {}
    for row in rows:
        r = table_rows[row]
        key, english_key = r["name"].lower(), r["english"].lower()
        if not key:
            fail(f"row {row} has no name")
        if key in by_name or (english_key and english_key in by_english):
            fail(f"row {row} ({r['name']}): its name or English name is already taken")
        by_name[key] = len(entries)
        if english_key:
            by_english[english_key] = len(entries)
        entries.append({"row": row, "key": key, "english_key": english_key, "parent_key": r["parent"].lower()})
    for e in entries:
        if not e["parent_key"]:
            e["parent"] = NONE
        else:
            e["parent"] = by_name.get(e["parent_key"], by_english.get(e["parent_key"], MISSING))

    def path(e, field):
        parts, at, length = [table_rows[e["row"]][field]], e, 1
        if at["parent"] == NONE:
            return parts[0]
        while at is not None and at["parent"] != NONE and length <= len(entries) + 1:
            at = None if at["parent"] == MISSING else entries[at["parent"]]
            parts.append(table_rows[at["row"]][field] if at else "")
            length += 1
        return "/".join(reversed(parts))

    for e in entries:
        e["path"], e["english_path"] = path(e, "name"), path(e, "english")

    groups, group_of = [], {}
    for i, e in enumerate(entries):
        if e["parent_key"]:
            if e["parent_key"] not in group_of:
                group_of[e["parent_key"]] = len(groups)
                groups.append({"key": e["parent_key"], "children": []})
            groups[group_of[e["parent_key"]]]["children"].append(i)
    child_keys, first = [], 0
    for g in groups:
        g["first"], g["count"] = first, len(g["children"])
        first += g["count"]
        child_keys += [entries[i]["key"] for i in g["children"]]

    def order(key, subset):
        chosen = [i for i, e in enumerate(entries) if e[key] and subset(table_rows[e["row"]])]
        return sorted(chosen, key=lambda i: entries[i][key].encode("utf-8"))

    neutral, specific, every = (lambda r: r["neutral"]), (lambda r: not r["neutral"]), (lambda r: True)
    return {
        "entries": entries,
        "by_name": slots_of([(i, e["key"]) for i, e in enumerate(entries)]),
        "english_names": len(by_english),
        "by_english": slots_of([(i, e["english_key"]) for i, e in enumerate(entries) if e["english_key"]]),
        "by_parent": slots_of([(i, g["key"]) for i, g in enumerate(groups)]),
        "groups": groups,
        "child_keys": child_keys,
        "orders": [order("key", every), order("english_key", every), order("key", neutral),
                   order("english_key", neutral), order("key", specific), order("english_key", specific)],
    }


def literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def number(value):
    return {NONE: "N", MISSING: "M"}.get(value, str(value))


def wrapped(items, per_line):
    return "\n".join("    " + " ".join(items[i:i + per_line]) for i in range(0, len(items), per_line))


def write_index(out, name, index):
    """Appends the arrays of one index and its Prepared; an empty array is left out (a span of none)."""
    def array(kind, suffix, items, per_line):
        if not items:
            return "{}"
        out.append(f"  static constexpr {kind} {name}{suffix}[] = {{\n{wrapped(items, per_line)}\n  }};")
        return name + suffix

    entries = [f"{{&records[{e['row']}], {literal(e['key'])}, {literal(e['english_key'])}, "
               f"{literal(e['parent_key'])}, {literal(e['path'])}, {literal(e['english_path'])}, "
               f"{number(e['parent'])}}}," for e in index["entries"]]
    fields = [array("Entry", "Entries", entries, 1)]
    for table in ("by_name", "by_english", "by_parent"):
        slots = [f"{{{tag:#x}u, {number(value)}}}," if value != NONE else "{}," for tag, value in index[table]]
        fields.append(array("Slot", "_" + table, slots, 8))
    fields.insert(2, str(index["english_names"]))
    groups = [f"{{{literal(g['key'])}, {g['first']}, {g['count']}}}," for g in index["groups"]]
    fields.append(array("Group", "Groups", groups, 4))
    fields.append(array("std::string_view", "ChildKeys", [literal(k) + "," for k in index["child_keys"]], 8))
    for i, order in enumerate(index["orders"]):
        fields.append(array("std::uint32_t", f"Order{i}", [f"{n}," for n in order], 16))
    out.append(f"  static constexpr LocaleDatabase::Prepared {name}{{{', '.join(fields)}}};")


def main():
    if len(sys.argv) != 3:
        fail("usage: gen_locale_index.py TABLE OUTPUT")
    table_rows = read_rows(sys.argv[1])
    if not table_rows:
        fail("the table has no rows")
    out = [
        "// Generated by tools/locales/gen_locale_index.py from localization/core/locales_table.inc",
        "// at build time; do not edit.",
        "// clang-format off",
        "constinit Locale BuiltInTables::records[] = {",
    ]
    out += [f"    Locale(kTexts[{i}], {str(r['neutral']).lower()}, {str(r['rtl']).lower()})," for i, r in enumerate(table_rows)]
    out.append("};")
    out.append("")
    out.append("const LocaleDatabase::Prepared& BuiltInTables::Index(bool neutralOnly) {")
    out.append("  using Entry = LocaleDatabase::Entry;")
    out.append("  using Group = LocaleDatabase::ChildGroup;")
    out.append("  using Slot = detail::TextIndex::Slot;")
    out.append("  constexpr std::uint32_t N = LocaleDatabase::kNone;")
    indexes = {"all": index_of(range(len(table_rows)), table_rows),
               "neutral": index_of([i for i, r in enumerate(table_rows) if r["neutral"]], table_rows)}
    if any(e["parent"] == MISSING for index in indexes.values() for e in index["entries"]):
        out.append("  constexpr std::uint32_t M = LocaleDatabase::kMissing;")
    for name, index in indexes.items():
        write_index(out, name, index)
    out.append("  return neutralOnly ? neutral : all;")
    out.append("}")
    out.append("// clang-format on")
    text = "\n".join(out) + "\n"
    try:
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
