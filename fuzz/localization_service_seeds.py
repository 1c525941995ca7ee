#!/usr/bin/env python3
# Writes seeds for localization_service_fuzz into OUT from the project's own translation files
# (CSV files given as arguments): each becomes a program that loads it, runs a frame, switches
# through locales looking its phrases up, edits a standalone source over it, reloads and
# destroys it. The program's form is described at the top of localization_service_fuzz.cpp.
import csv, io, os, sys

out, files = sys.argv[1], sys.argv[2:]
os.makedirs(out, exist_ok=True)


def short(text):
    data = text.encode()[:255]
    return bytes([len(data)]) + data


def long(text):
    data = text.encode()[:65535]
    return bytes([len(data) & 0xFF, len(data) >> 8]) + data


for index, path in enumerate(files):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = list(csv.reader(io.StringIO(text)))
    locales = rows[0][1:] if rows else []
    phrases = [row[0] for row in rows[1:] if row][:8]
    program = bytearray([index % 2])
    program += bytes([0]) + long(text) + bytes([6])  # a CSV source, a frame
    for locale in locales + ["fr-FR", "en-XA", "xx"]:
        program += bytes([5]) + short(locale) + bytes([6])
        for phrase in phrases:
            program += bytes([8]) + short(phrase) + bytes([2])
    program += bytes([2])  # a standalone source over it
    for phrase in phrases[:3]:
        program += bytes([3]) + short(phrase) + short(locales[0] if locales else "en") + short("edited")
    program += bytes([9]) + short(phrases[0] if phrases else "hello") + bytes([1]) + short(phrases[-1] if phrases else "bye")
    program += bytes([6])
    program += bytes([4]) + short(phrases[0] if phrases else "hello") + short(locales[0] if locales else "en")
    program += short("edited") + bytes([6, 7, 0, 6, 7, 0, 6])
    program += bytes([10, 0]) + long(text.replace(",", ";", 3)) + bytes([6])
    program += bytes([1]) + short("fr") + long('msgid "hello"\nmsgstr "Bonjour"\n') + bytes([6])
    program += bytes([11, 0, 6, 8]) + short(phrases[0] if phrases else "hello") + bytes([1])
    with open(os.path.join(out, os.path.basename(path) + ".program"), "wb") as f:
        f.write(program)
