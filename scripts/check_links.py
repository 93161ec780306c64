#!/usr/bin/env python3
"""Checks the links of every Markdown file in the tree.

    scripts/check_links.py [source root | file.md ...]

A relative link must name a file or folder that exists; a link with an
#anchor, to the same file or to another Markdown file, must name a heading
of that file, as GitHub makes heading anchors (lower case, punctuation
dropped save '-' and '_', blanks to '-', a repeated heading gets -1, -2, ...)
or an explicit <a name="..."> / id="...". Links to http(s), mailto and other
schemes are not fetched. Links inside code spans and fenced code blocks are
not links. Exits 1 and names file, line and link for each dead one.
"""
import os
import re
import sys
from urllib.parse import unquote

SKIPPED = {"node_modules"}  # besides hidden and build* folders
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)\s*$")
# [text](target "title") and ![alt](target); the text may hold one level of [...].
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+[\"'(][^)]*)?\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_ANCHOR = re.compile(r"<a\s[^>]*\b(?:name|id)\s*=\s*[\"']([^\"']+)[\"']|\bid\s*=\s*[\"']([^\"']+)[\"']", re.I)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def markdown_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")) and d not in SKIPPED)
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(top, name)


def prose_lines(text, keep_code_spans=False):
    """(line number, line) for each line outside fenced code blocks, with
    code spans blanked so that what they show is not taken for a link (kept
    when `keep_code_spans`: a heading keeps their text). Indented lines are
    read too: in a list they continue the item."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        m = FENCE.match(line)
        if m:
            if fence is None:
                fence = m.group(1)
            elif m.group(1) == fence:
                fence = None
            continue
        if fence is None and not keep_code_spans:
            line = re.sub(r"(`+)(.+?)\1", lambda span: " " * len(span.group(0)), line)
        if fence is None:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link keeps its text
    text = re.sub(r"<[^>]+>", "", text)                          # inline HTML goes
    # Emphasis marks go; what a code span shows stays as it is.
    parts = re.split(r"(`+[^`]*`+)", text)
    text = "".join(p.strip("`") if p.startswith("`")
                   else re.sub(r"(?<![\w])_+|_+(?![\w])", "", p) for p in parts)
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        text = open(path, encoding="utf-8").read()
        found, seen = set(), {}
        previous = ""
        for _, line in prose_lines(text, keep_code_spans=True):
            heading = HEADING.match(line)
            title = heading.group(2) if heading else None
            if title is None and SETEXT.match(line) and previous.strip():
                title = previous.strip()
            if title is not None:
                base = slug(title)
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
            for named in HTML_ANCHOR.finditer(line):
                found.add(named.group(1) or named.group(2))
            previous = "" if title is not None else line
        cache[path] = found
    return cache[path]


def dead_links(path):
    text = open(path, encoding="utf-8").read()
    for number, line in prose_lines(text):
        targets = [m.group(1) for m in INLINE_LINK.finditer(line)]
        m = REFERENCE.match(line)
        if m:
            targets.append(m.group(1))
        for target in targets:
            problem = check(path, target)
            if problem:
                yield number, target, problem


def check(path, target):
    if not target or SCHEME.match(target) or target.startswith("//"):
        return None
    file_part, _, anchor = target.partition("#")
    file_part = unquote(file_part)
    if file_part.startswith("/"):
        return "an absolute path does not resolve on another checkout"
    goal = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
    if not os.path.exists(goal):
        return "no such file"
    if anchor and goal.endswith(".md") and os.path.isfile(goal):
        if unquote(anchor) not in anchors(goal):
            return "no such heading"
    return None


def main(argv):
    args = argv[1:] or ["."]
    files = []
    for arg in args:
        files += list(markdown_files(arg)) if os.path.isdir(arg) else [arg]
    failures = 0
    for path in files:
        for number, target, problem in dead_links(path):
            print(f"{path}:{number}: {target}: {problem}")
            failures += 1
    if failures:
        print(f"{failures} dead link(s) in {len(files)} Markdown file(s)")
        return 1
    print(f"links of {len(files)} Markdown file(s) resolve")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
