#!/usr/bin/env python3
"""Compares the dynamic symbols a shared library defines (nm -D --defined-only)
with its list of entry points; prints what differs and fails when anything
does."""
import subprocess
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_exports.py <library.so> <list file>")
    library, listing = sys.argv[1], sys.argv[2]
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    defined = {line.split()[-1] for line in out.splitlines() if line.strip()}
    wanted = set()
    with open(listing, encoding="utf-8") as f:
        for line in f:
            name = line.split("#", 1)[0].strip()
            if name:
                wanted.add(name)
    extra, missing = sorted(defined - wanted), sorted(wanted - defined)
    for name in extra:
        print(f"{library}: exports {name}, which is not in {listing}")
    for name in missing:
        print(f"{library}: does not export {name} of {listing}")
    sys.exit(1 if extra or missing else 0)


if __name__ == "__main__":
    main()
