#!/usr/bin/python3
"""Generates the built-in locale table, localization/core/locales_table.inc.

Reads the row lists (rows.txt) and the reviewed corrections (overrides.txt) beside this file and
asks ICU (Debian's python3-icu) for the display names the lists do not give: the native names of
all rows and the region names in the English names of the specific rows. An ICU answer that comes
from fallback data (a raw code, or a text that cannot be in the row's script) is never taken: the
row then uses its override or, failing that, its English name. Fails, writing nothing, when the
lists contradict each other or when two English names are equal after lower-casing.

Run with the system Python: /usr/bin/python3 tools/locales/gen_locales.py [--check]
"""

import pathlib
import re
import sys
import unicodedata

import icu

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUTPUT = ROOT / "localization" / "database" / "locales_table.inc"


class GenerationError(Exception):
    pass


def fail(message):
    raise GenerationError(message)


# ---- reading the inputs -------------------------------------------------------------------------


def read_sections(path):
    sections, current = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        match = re.fullmatch(r"\[([a-z-]+)\]", line.strip())
        if match:
            current = match.group(1)
            sections[current] = []
        elif current is None:
            fail(f"{path.name}: text before the first section: {line!r}")
        else:
            sections[current].append(line)
    return {name: " ".join(lines) for name, lines in sections.items()}


def split_list(text, separator=", "):
    return [item.strip() for item in text.strip().rstrip(".").split(separator)]


def read_arrow_pairs(text):
    pairs = {}
    for item in split_list(text):
        row, parent = (part.strip() for part in item.split("→"))
        pairs[row] = parent
    return pairs


def read_telling(text):
    """Rows given in full: seven fields each, quoted texts or none/yes/no; remarks in parentheses
    after a field are not part of it."""
    tokens = re.findall(r'"([^"]*)"|\b(none|yes|no)\b(?=[;.])|\(([^()]*)\)', text)
    fields = []
    for quoted, word, _remark in tokens:
        if quoted or word:
            fields.append(quoted if quoted else word)
    if len(fields) % 7:
        fail(f"telling rows: {len(fields)} fields is not a whole number of rows")
    rows = {}
    for i in range(0, len(fields), 7):
        name, english, native, iso, parent, rtl, neutral = fields[i : i + 7]
        rows[name] = dict(
            english=english,
            native=native,
            iso=iso,
            parent="" if parent == "none" else parent,
            rtl=rtl == "yes",
            neutral=neutral == "yes",
        )
    return rows


def read_overrides(path):
    overrides = {"region-en": {}, "region-native": {}, "english": {}, "native": {}, "icu-language": {}}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        kind, *fields = (field.strip() for field in line.split(" | "))
        expected = 3 if kind == "region-native" else 2
        if kind not in overrides or len(fields) != expected:
            fail(f"{path.name}:{number}: cannot read {line!r}")
        key = tuple(fields[:-1]) if expected == 3 else fields[0]
        overrides[kind][key] = fields[-1]
    return overrides


# ---- ICU ------------------------------------------------------------------------------------------

ROOT_LOCALE = icu.Locale.getRoot()
ENGLISH = icu.Locale("en")
AVAILABLE = {str(locale) for locale in icu.Locale.getAvailableLocales()}


def lower(text):
    return str(icu.UnicodeString(text).toLower(ROOT_LOCALE))


def subtags(name):
    """(language, script, region, variant) of a row name; absent parts are empty."""
    parts = name.split("-")
    language, script, region, variant = parts[0], "", "", ""
    for part in parts[1:]:
        if re.fullmatch(r"[A-Z][a-z]{3}", part):
            script = part
        elif re.fullmatch(r"[A-Z]{2}|[0-9]{3}", part):
            region = part
        else:
            variant = part
    return language, script, region, variant


def has_strong_rtl(text):
    return any(unicodedata.bidirectional(c) in ("R", "AL") for c in text)


def bracketed(text):
    """A name as it appears inside a parenthesised qualifier: its own parentheses become brackets,
    as in ICU's display names ("Cocos [Keeling] Islands")."""
    return text.replace("(", "[").replace(")", "]").replace("（", "［").replace("）", "］")


def plain_parentheses(text):
    # Chinese display names use full-width brackets; the table's Chinese rows use ASCII ones.
    return text.replace("（", "(").replace("）", ")")


class Icu:
    def __init__(self, overrides):
        self.overrides = overrides
        self.used = set()

    def language_locale(self, language, script):
        """The ICU locale id whose own data names `language` in `script`, or None when ICU has no
        data of its own for it (it would answer from root or from another script's data)."""
        icu_language = self.overrides["icu-language"].get(language, language)
        if icu_language != language:
            self.used.add(("icu-language", language))
        if script:
            if f"{icu_language}_{script}" in AVAILABLE:
                return f"{icu_language}_{script}"
            likely = icu.Locale(icu_language).addLikelySubtags().getScript()
            return icu_language if icu_language in AVAILABLE and likely == script else None
        return icu_language if icu_language in AVAILABLE else None

    def english_region(self, region):
        if region in self.overrides["region-en"]:
            self.used.add(("region-en", region))
            return self.overrides["region-en"][region]
        text = icu.Locale("und_" + region).getDisplayCountry(ENGLISH, icu.UnicodeString())
        text = str(text)
        if not text or text == region:
            fail(f"ICU has no English name for region {region}")
        return bracketed(text)

    def native_neutral(self, language, script):
        locale_id = self.language_locale(language, script)
        if locale_id is None:
            return None, "ICU has no data for the language"
        locale = icu.Locale(locale_id)
        icu_language = locale.getLanguage()
        name_language = str(locale.getDisplayLanguage(locale, icu.UnicodeString()))
        if not name_language or name_language == icu_language:
            return None, "ICU answered with the raw language code"
        if script:
            name_script = str(locale.getDisplayScript(locale, icu.UnicodeString()))
            if not name_script or name_script == script:
                # Without a name for the script, the language's name serves when the language is
                # written in that script by default (so the name is in the right script).
                if icu.Locale(icu_language).addLikelySubtags().getScript() != script:
                    return None, "ICU answered with the raw script code"
                return name_language, None
        return plain_parentheses(str(locale.getDisplayName(locale, icu.UnicodeString()))), None

    def native_specific(self, language, script, region):
        locale_id = self.language_locale(language, script)
        if locale_id is None:
            return None, "ICU has no data for the language"
        display = icu.Locale(f"{locale_id}_{region}")
        icu_language = display.getLanguage()
        name_language = str(icu.Locale(icu_language).getDisplayLanguage(display, icu.UnicodeString()))
        name_region = str(icu.Locale("und_" + region).getDisplayCountry(display, icu.UnicodeString()))
        if not name_language or name_language == icu_language:
            return None, "ICU answered with the raw language code"
        if not name_region or name_region == region:
            return None, "ICU answered with the raw region code"
        # Language and region only, in the locale's own pattern: the script is not repeated.
        text = str(icu.Locale(f"{icu_language}_{region}").getDisplayName(display, icu.UnicodeString()))
        # Display names write parentheses inside a part as brackets.
        name_region = bracketed(name_region)
        if name_region not in text:
            fail(f"{locale_id}_{region}: cannot find the region name {name_region!r} in {text!r}")
        written_script = display.addLikelySubtags().getScript()
        key = (f"{language}-{written_script}", region)
        if key in self.overrides["region-native"]:
            self.used.add(("region-native", key))
            text = text.replace(name_region, self.overrides["region-native"][key])
        return plain_parentheses(text), None


# ---- building the table ---------------------------------------------------------------------------


def build(sections, overrides):
    for required in (
        "neutral",
        "specific",
        "rtl",
        "neutral-parents",
        "parent-exceptions",
        "code-exceptions",
        "english-exceptions",
        "telling",
    ):
        if required not in sections:
            fail(f"rows.txt has no [{required}] section")

    neutral = {}
    for item in split_list(sections["neutral"], "; "):
        name, english, iso = (part.strip() for part in item.split(" / "))
        if name in neutral:
            fail(f"neutral row {name} is listed twice")
        neutral[name] = (english, iso)
    specific = split_list(sections["specific"])
    rtl = set(split_list(sections["rtl"]))
    neutral_parents = read_arrow_pairs(sections["neutral-parents"])
    parent_exceptions = read_arrow_pairs(sections["parent-exceptions"])
    code_exceptions = {}
    for row, code, parent_code in re.findall(r"(\S+) (\S+) \(parent (\S+)\)", sections["code-exceptions"]):
        code_exceptions[row] = (code, parent_code)
    english_exceptions = dict(re.findall(r'"([^"]+)" "([^"]+)"', sections["english-exceptions"]))
    telling = read_telling(sections["telling"])

    names = list(neutral) + specific
    by_lower = {}
    for name in names:
        if lower(name) in by_lower:
            fail(f"rows {by_lower[lower(name)]} and {name} have the same name after lower-casing")
        by_lower[lower(name)] = name
    for listed in (rtl, neutral_parents, parent_exceptions, code_exceptions, english_exceptions, telling):
        for name in listed:
            if name not in by_lower.values():
                fail(f"{name} is listed but is not a row")
    for name, parent in neutral_parents.items():
        if name not in neutral:
            fail(f"{name} has a neutral parent entry but is not a neutral row")
    for name, english in english_exceptions.items():
        if name in neutral:
            fail(f"{name} has an English-name exception but is a neutral row")

    def parent_of(name):
        if name in neutral:
            return neutral_parents.get(name, "")
        return parent_exceptions.get(name, name.rsplit("-", 1)[0])

    for name, parent in parent_exceptions.items():
        if name in neutral and neutral_parents.get(name) != parent:
            fail(f"parent exception {name} → {parent} disagrees with the neutral parents")
    for name in names:
        parent = parent_of(name)
        if parent and parent not in by_lower.values():
            fail(f"{name} has parent {parent}, which is not a row")
        depth, walk = 0, parent
        while walk:
            depth, walk = depth + 1, parent_of(walk)
            if depth > 2:
                fail(f"{name} has more than two ancestors")

    codes = {}

    def code_of(name):
        if name not in codes:
            parent = parent_of(name)
            if name in code_exceptions:
                code, parent_code = code_exceptions[name]
                if code_of(parent) != parent_code:
                    fail(f"code exception {name}: parent {parent} has {code_of(parent)}, not {parent_code}")
                codes[name] = code
            elif parent:
                codes[name] = code_of(parent)
            else:
                codes[name] = neutral[name][1]
            if name in neutral and neutral[name][1] != codes[name]:
                fail(f"{name} is listed with code {neutral[name][1]} but carries {codes[name]}")
        return codes[name]

    source = Icu(overrides)
    englishes = {}

    def english_of(name):
        if name in englishes:
            return englishes[name]
        if name in neutral:
            text = neutral[name][0]
        elif name in english_exceptions:
            text = english_exceptions[name]
        elif name in overrides["english"]:
            source.used.add(("english", name))
            text = overrides["english"][name]
        else:
            text = pattern_english(name)
        englishes[name] = text
        return text

    def pattern_english(name):
        """"<language> (<script>, <region>)": the language is the parent's English name up to its
        first " ("; a parent that is a script row also gives the script qualifier."""
        parent = parent_of(name)
        parent_english = english_of(parent)
        language, _, qualifier = parent_english.partition(" (")
        qualifier = qualifier.rstrip(")")
        _, parent_script, _, _ = subtags(parent)
        if qualifier and not parent_script:
            fail(f"{name}: parent {parent} has a qualifier but no script")
        _, _, region, variant = subtags(name)
        if not region or variant:
            fail(f"{name}: the naming pattern needs a region and no variant")
        parts = ([qualifier] if qualifier else []) + [source.english_region(region)]
        return f"{language} ({', '.join(parts)})"

    fallbacks = []

    def native_of(name):
        if name in telling:
            return telling[name]["native"]
        if name in overrides["native"]:
            source.used.add(("native", name))
            return overrides["native"][name]
        language, script, region, variant = subtags(name)
        if variant:
            fail(f"{name}: a row with a variant needs a native override")
        if name in neutral:
            text, reason = source.native_neutral(language, script)
        else:
            text, reason = source.native_specific(language, script, region)
        if text is not None and name in rtl and not has_strong_rtl(text):
            text, reason = None, f"ICU's {text!r} is not in a right-to-left script"
        if text is None:
            fallbacks.append(f"{name}: {reason}; using the English name")
            return english_of(name)
        return text

    rows = []
    for name in sorted(names, key=lower):
        rows.append(
            dict(
                name=name,
                english=english_of(name),
                native=native_of(name),
                neutral=name in neutral,
                parent=parent_of(name),
                iso=code_of(name),
                rtl=name in rtl,
            )
        )

    for name, expected in telling.items():
        row = next(r for r in rows if r["name"] == name)
        for field in ("english", "iso", "parent", "rtl", "neutral"):
            if row[field] != expected[field]:
                fail(f"row {name}: {field} is {row[field]!r} but its full row gives {expected[field]!r}")

    seen = {}
    for row in rows:
        key = lower(row["english"])
        if key in seen:
            fail(f"rows {seen[key]} and {row['name']} have the same English name after lower-casing: {key!r}")
        seen[key] = row["name"]

    unused = [
        (kind, key)
        for kind, entries in overrides.items()
        for key in entries
        if (kind, key) not in source.used
    ]
    if unused:
        fail(f"overrides.txt entries that no row uses: {unused}")
    return rows, fallbacks


# ---- writing ----------------------------------------------------------------------------------------


def literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(rows):
    lines = [
        "// Generated by tools/locales/gen_locales.py from tools/locales/rows.txt and",
        "// tools/locales/overrides.txt with ICU " + icu.ICU_VERSION + "; do not edit, rerun the generator.",
        "// One row per locale in ascending order of the lower-cased name:",
        "// name, englishName, nativeName, isNeutral, parent, iso, isRTL.",
        "// clang-format off",
    ]
    for row in rows:
        fields = [
            literal(row["name"]),
            literal(row["english"]),
            literal(row["native"]),
            "true" if row["neutral"] else "false",
            literal(row["parent"]),
            literal(row["iso"]),
            "true" if row["rtl"] else "false",
        ]
        lines.append("{" + ", ".join(fields) + "},")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def main(argv):
    check = "--check" in argv[1:]
    # Fallback data must never come from the process's own language: answer from root instead.
    icu.Locale.setDefault(ROOT_LOCALE)
    try:
        rows, fallbacks = build(read_sections(HERE / "rows.txt"), read_overrides(HERE / "overrides.txt"))
    except GenerationError as error:
        print(f"gen_locales: {error}", file=sys.stderr)
        return 1
    text = render(rows)
    neutral = sum(row["neutral"] for row in rows)
    rtl = sum(row["rtl"] for row in rows)
    print(f"gen_locales: {len(rows)} rows, {neutral} neutral, {rtl} right to left", file=sys.stderr)
    for line in fallbacks:
        print(f"gen_locales: {line}", file=sys.stderr)
    if check:
        if not OUTPUT.exists() or OUTPUT.read_text(encoding="utf-8") != text:
            print(f"gen_locales: {OUTPUT.relative_to(ROOT)} is out of date", file=sys.stderr)
            return 1
        return 0
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"gen_locales: wrote {OUTPUT.relative_to(ROOT)}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
