#!/usr/bin/env python3
"""Compares the dynamic symbols a shared library defines (nm -D --defined-only)
with its list of entry points, in the form bundle_exports() reads (plain names,
"cpp: NAME" and "cpp: PATTERN" over demangled names); prints what differs and
fails when anything does."""
import fnmatch
import re
import subprocess
import sys

# What the standard library's headers make a library emit never leaves one:
# functions and data of std:: (a nested name opening with "S") or __gnu_cxx::,
# their local statics and guards, and the virtual tables and type information
# of their classes, read on the mangled name, where a return type cannot hide it.
STANDARD = re.compile(r"^_Z(?:Z|GVZ|T[VTIS])?N?K?(?:S|9__gnu_cxx|10__cxxabiv1)")


def read_list(listing):
    names, cpp = set(), []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line.startswith("cpp:"):
                cpp.append(line[4:].strip())
            elif line:
                names.add(line)
    return names, cpp


def matches(entry, demangled):
    if "*" in entry or "?" in entry:
        return fnmatch.fnmatchcase(demangled, entry)
    return entry == demangled


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_exports.py <library.so> <list file>")
    library, listing = sys.argv[1], sys.argv[2]
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    defined = sorted({line.split()[-1] for line in out.splitlines() if line.strip()})
    demangled = subprocess.run(["c++filt"], input="\n".join(defined) + "\n", check=True,
                               capture_output=True, text=True).stdout.splitlines()
    names, cpp = read_list(listing)
    used, faults = set(), []
    for symbol, readable in zip(defined, demangled):
        if STANDARD.match(symbol):
            faults.append(f"exports the standard library's {readable}")
            continue
        entries = ([symbol] if symbol in names else []) + [e for e in cpp if matches(e, readable)]
        if not entries:
            faults.append(f"exports {readable}, which is not in {listing}")
        used.update(entries)
    faults += [f"does not export {entry} of {listing}" for entry in sorted(names | set(cpp)) if entry not in used]
    for fault in faults:
        print(f"{library}: {fault}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
