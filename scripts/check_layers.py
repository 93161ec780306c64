#!/usr/bin/env python3
"""Checks the include graph of the source tree between folders.

A folder is one that holds a library's sources: the nearest folder above a
file with a CMakeLists.txt of its own, a tests/ folder counting with the one
that holds it. Each #include is resolved to the file it names:
  - "name": beside the including file first, else the file whose path ends
    with the name and lies closest to the includer;
  - <name>: in the include folders the build gives its targets, as the
    compiler looks it up; a name found in none of them inside the source
    tree is a system header and is left alone.
A test including a test helper (platform/testing or another tests/ folder)
makes no link between folders.
The check fails, naming the files, when
  - folders include one another in a cycle,
  - anything under platform/ includes a header from outside platform/,
  - a Trustline layer includes a header of a layer above it or beside it
    (tests may also include the test helpers of their own or lower layers),
  - a file includes a header from another folder's internal/ (those are the
    helpers of one folder; what other folders need is a public header).
The build runs it before compiling anything, so an include written with
"../" or <...> that reaches the wrong way fails the build as well as the
test.

The layer order and the include folders come from the layout file the
build writes (build/<preset>/include_layout.txt), one fact a line:
  layer RANK FOLDER   a Trustline layer (folders of one rank stand side by
                      side), as trustline/CMakeLists.txt declares them
  include FOLDER      an include folder of some target (absolute)

usage: check_layers.py SOURCE_ROOT LAYOUT_FILE [stamp file written when it passes]
"""
import os
import re
import sys
from collections import defaultdict

# The library of test helpers that the tests of every folder link.
TEST_SUPPORT = {"platform/testing"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
SKIPPED = {".git", "build"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)


def source_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root)


def folder_of(root, path):
    folder = os.path.dirname(path)
    while folder and (os.path.basename(folder) == "tests"
                      or not os.path.exists(os.path.join(root, folder, "CMakeLists.txt"))):
        folder = os.path.dirname(folder)
    return folder


def closest(path, candidates):
    return max(candidates, key=lambda f: (len(os.path.commonpath([f, path])), f))


def resolve_quoted(path, name, by_basename):
    beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
    candidates = [f for f in by_basename.get(os.path.basename(name), [])
                  if f == beside or f == name or f.endswith("/" + name)]
    if not candidates:
        return None  # a system or generated header
    if beside in candidates:
        return beside
    return closest(path, candidates)


def resolve_angled(path, name, include_dirs, known):
    candidates = {os.path.normpath(os.path.join(folder, name)) for folder in include_dirs}
    candidates = sorted(c for c in candidates if c in known)
    if not candidates:
        return None  # a system or generated header
    return closest(path, candidates)


def read_layout(root, layout):
    """The rank of each Trustline layer folder and the include folders
    inside the source tree (relative to it), as the build wrote them."""
    rank, include_dirs = {}, set()
    with open(layout, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "layer" and len(words) == 3 and words[1].isdigit():
                rank[words[2]] = int(words[1])
            elif words[0] == "include" and len(words) == 2:
                folder = os.path.relpath(os.path.normpath(words[1]), root)
                if folder != ".." and not folder.startswith("../"):
                    include_dirs.add(folder)
            else:
                sys.exit(f"{layout}:{number}: cannot read {line.strip()!r}")
    if not rank:
        sys.exit(f"{layout}: names no layer")
    return rank, include_dirs


def is_internal(path):
    return "internal" in path.split("/")[:-1]


def is_test(path):
    return "tests" in path.split("/")


def is_test_helper(path, folder):
    return is_test(path) or folder in TEST_SUPPORT


def find_cycles(edges):
    """The strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(edges.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip().splitlines()[-1])
    root = os.path.abspath(sys.argv[1])
    rank, include_dirs = read_layout(root, sys.argv[2])
    files = list(source_files(root))
    known = set(files)
    by_basename = defaultdict(list)
    for f in files:
        by_basename[os.path.basename(f)].append(f)

    # (from folder, to folder) -> ["file includes header", ...]
    links = defaultdict(list)
    problems = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            names = INCLUDE.findall(text.read())
        here = folder_of(root, path)
        for quoted, angled in names:
            if quoted:
                target = resolve_quoted(path, quoted, by_basename)
            else:
                target = resolve_angled(path, angled, include_dirs, known)
            if target is None:
                continue
            there = folder_of(root, target)
            if there == here:
                continue
            line = f"{path} includes {target}"
            if not (is_test(path) and is_test_helper(target, there)):
                links[(here, there)].append(line)
            if is_internal(target):
                problems.append(f"{here} reaches into the internal/ of {there}: {line}")
            if here.startswith("platform/") and not there.startswith("platform/"):
                problems.append(f"platform reaches outside: {line}")
            if here in rank and there in rank:
                lower = rank[there] < rank[here]
                helper = is_test(path) and is_test_helper(target, there) and rank[there] <= rank[here]
                if not (lower or helper):
                    problems.append(f"Trustline layer {here} includes {there}, not below it: {line}")

    edges = defaultdict(set)
    for here, there in links:
        edges[here].add(there)
    for cycle in find_cycles(edges):
        problems.append("cycle between " + ", ".join(cycle) + ":")
        for here in cycle:
            for there in cycle:
                for line in links.get((here, there), []):
                    problems.append(f"  {here} -> {there}: {line}")

    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {len(edges)} folders that include others, "
          f"{len(problems)} problem lines")
    if problems:
        return 1
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w", encoding="utf-8") as stamp:
            stamp.write(f"{len(files)} files\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
