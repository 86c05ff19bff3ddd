#!/usr/bin/env python3
"""Writes the routine lists of code sections 1 and 2 from the design documents.

  routine_catalog.py [--out OUT_DIR] DOCUMENT...

Reads the routine tables of the main segment and the front-end overlay from the documents'
numbered chapters ("# Chapter 4.105: Title"; chapters 4 to 7 describe the main segment's four
groups, chapter 8 the overlay): every table whose header names a game address, a name and what
the routine takes or does, plus routines named only in running text as `name` (vram 0xADDRESS).
Checks that they cover both sections and writes one row list per group into OUT_DIR (default:
gamecode/sections/routines beside this script):

  PENDING(name_ADDRESS, 0xADDRESS, size)          not built yet: a stub that stops the program
  BUILT(name_ADDRESS, 0xADDRESS, size)            the native of that name
  BOUND(name_ADDRESS, 0xADDRESS, size, native)    a native kept under another name

A row that is BUILT or BOUND in the existing lists stays so. A size missing from the tables is
the distance to the next routine; the last routine ends at the section's end.
"""
import os
import re
import sys

SECTIONS = {
    "main": (0x800539E0, 0x800539E0 + 0x691D0, 1038),
    "front_end": (0x803AA800, 0x803AA800 + 0x1C190, 194),
}
GROUPS = {
    "4": ("main", "main_a", "Main segment A: the engine layer"),
    "5": ("main", "main_b", "Main segment B: the race core and frame drawing"),
    "6": ("main", "main_c", "Main segment C: race-side support and front-end services"),
    "7": ("main", "main_d", "Main segment D: the game's flow"),
    "8": ("front_end", "front_end", "The front-end overlay"),
}
HEADING = re.compile(r"^# \w+ (\d+)\.(\d+): (.*)$")
SUBHEADING = re.compile(r"^\*\*([^*]+)\*\*\s*$")
ADDRESS = re.compile(r"0x([0-9A-Fa-f]{8})")
STEPS = re.compile(r"0x([0-9A-Fa-f]{8})\s*\.\.\s*0x([0-9A-Fa-f]{8}) in steps of (\d+)")
NAME = re.compile(r"`([a-z_][a-zA-Z0-9_]*)`")
ADDRESS_COLUMNS = ("game address", "address", "vram")
NAME_COLUMNS = ("name", "function")
SIZE_COLUMNS = ("rom size", "rom bytes", "size", "bytes")
ROUTINE_COLUMNS = ("arguments", "does", "what it does", "role", "effect", "field written",
                   "arguments, result", "state")
PROSE = re.compile(r"`([a-z_][a-zA-Z0-9_]*)` \((?:vram )?0x([0-9A-Fa-f]{8})(?:, ([0-9,]+) bytes)?")
ROW = re.compile(r"^(PENDING|BUILT|BOUND)\((\w+), 0x([0-9A-F]{8}), (\d+)(?:, (\w+))?\)")


def section_of(address):
    for key, (start, end, _) in SECTIONS.items():
        if start <= address < end:
            return key
    return None


def chapters(path):
    """Yields (group digit, number, title, lines) for each numbered chapter."""
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            m = HEADING.match(line)
            if m or line.startswith("# "):
                if current:
                    yield current
                current = (m.group(1), f"{m.group(1)}.{m.group(2)}", m.group(3), []) if m else None
            elif current:
                current[3].append(line)
    if current:
        yield current


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def column(header, row, names):
    for n in names:
        if n in header and header.index(n) < len(row):
            return row[header.index(n)]
    return None


def row_addresses(text):
    found = [int(a, 16) for a in ADDRESS.findall(text)]
    for first, last, step in STEPS.findall(text):
        found += range(int(first, 16), int(last, 16) + 1, int(step))
    return sorted(set(found))


def row_size(text):
    if text is None:
        return None
    m = re.match(r"^(0x[0-9A-Fa-f]+|[0-9][0-9,]*)", text)
    return int(m.group(1).replace(",", ""), 0) if m else None


def unnamed(role):
    return "argument_spill_stub" if role and "stores a0" in role else "empty_routine"


def table_rows(lines):
    """Yields (header, cells, in_interfaces) for each table row of a chapter."""
    header, part = None, None
    for i, line in enumerate(lines):
        m = SUBHEADING.match(line.strip())
        if m:
            part, header = m.group(1), None
            continue
        if not line.startswith("|"):
            header = None
            continue
        if i + 1 < len(lines) and lines[i + 1].startswith("|---"):
            header = [c.lower() for c in cells(line)]
        elif header and not line.startswith("|---"):
            yield header, cells(line), part == "Interfaces"


def collect(documents):
    routines = {}   # address -> dict(name, size, chapter, title)
    mentioned = {}  # address -> chapter, for every address in a table row of an Interfaces part
    prose = []
    for document in documents:
        for digit, number, title, lines in chapters(document):
            if digit not in GROUPS:
                continue
            for header, row, interfaces in table_rows(lines):
                line = " | ".join(row)
                if interfaces:
                    for a in row_addresses(line):
                        if section_of(a):
                            mentioned.setdefault(a, number)
                address = column(header, row, ADDRESS_COLUMNS)
                name = column(header, row, NAME_COLUMNS)
                if address is None or name is None or not any(c in header for c in ROUTINE_COLUMNS):
                    continue
                addresses = row_addresses(name if address == "several" else address)
                addresses = [a for a in addresses if section_of(a)]
                if not addresses:
                    continue
                names = NAME.findall(name)
                if len(names) != len(addresses):
                    base = names[0] if names else unnamed(line)
                    names = [re.sub(r"_[0-9A-F]{8}$", "", base)] * len(addresses)
                size = row_size(column(header, row, SIZE_COLUMNS))
                for a, n in zip(addresses, names):
                    n = re.sub(r"_[0-9A-F]{8}$", "", n)
                    if a in routines:
                        if routines[a]["name"] != n:
                            sys.exit(f"0x{a:08X} named {routines[a]['name']} and {n}")
                        continue
                    routines[a] = {"name": n, "size": size, "chapter": number, "title": title, "digit": digit}
            for line in lines:
                for n, a, size in PROSE.findall(line):
                    prose.append((int(a, 16), n, row_size(size) if size else None, number, title, digit))
    for a, n, size, number, title, digit in prose:
        if section_of(a) and a not in routines:
            routines[a] = {"name": n, "size": size, "chapter": number, "title": title, "digit": digit}
    missing = sorted(set(mentioned) - set(routines))
    if missing:
        sys.exit("addresses named in interface tables but not listed: " + ", ".join(f"0x{a:08X}" for a in missing))
    return routines


def settle_sizes(routines):
    for key, (start, end, count) in SECTIONS.items():
        addresses = sorted(a for a in routines if section_of(a) == key)
        if len(addresses) != count:
            sys.exit(f"section {key}: {len(addresses)} routines, expected {count}")
        for a, following in zip(addresses, addresses[1:] + [end]):
            r = routines[a]
            if r["size"] is None:
                r["size"] = following - a
            if a + r["size"] > following:
                sys.exit(f"0x{a:08X} ({r['size']} bytes) runs into 0x{following:08X}")
        last = routines[addresses[-1]]
        if addresses[-1] + last["size"] != end:
            sys.exit(f"section {key} ends at 0x{addresses[-1] + last['size']:08X}, not 0x{end:08X}")


def existing_rows(out_dir):
    kept = {}
    if not os.path.isdir(out_dir):
        return kept
    for file in os.listdir(out_dir):
        with open(os.path.join(out_dir, file), encoding="utf-8") as f:
            for line in f:
                m = ROW.match(line)
                if m and m.group(1) != "PENDING":
                    kept[int(m.group(3), 16)] = (m.group(1), m.group(5))
    return kept


def write(routines, out_dir):
    kept = existing_rows(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    for digit, (_, group, caption) in GROUPS.items():
        chapters_in_group = {}
        for a, r in routines.items():
            if r["digit"] == digit:
                chapters_in_group.setdefault(r["chapter"], (r["title"], []))[1].append(a)
        order = sorted(chapters_in_group, key=lambda c: min(chapters_in_group[c][1]))
        lines = [f"// {caption}: every routine, one row each, grouped by module in address order.",
                 "// Generated by gamecode/tools/routine_catalog.py; a routine that is built changes",
                 "// its row from PENDING to BUILT (or BOUND, naming a native kept under another name).",
                 "// clang-format off"]
        for chapter in order:
            title, addresses = chapters_in_group[chapter]
            lines.append("")
            lines.append(f"// {title}")
            for a in sorted(addresses):
                r = routines[a]
                symbol = f"{r['name']}_{a:08X}"
                form, native = kept.get(a, ("PENDING", None))
                extra = f", {native}" if form == "BOUND" else ""
                lines.append(f"{form}({symbol}, 0x{a:08X}, {r['size']}{extra})")
        lines.append("// clang-format on")
        with open(os.path.join(out_dir, f"{group}.inc"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


def main():
    args = sys.argv[1:]
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sections", "routines")
    if len(args) >= 2 and args[0] == "--out":
        out_dir, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    routines = collect(args)
    settle_sizes(routines)
    write(routines, out_dir)


if __name__ == "__main__":
    main()
