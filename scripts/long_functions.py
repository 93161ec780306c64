#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit, longest first.

    scripts/long_functions.py [--max N] [--skip FOLDER]... PATH...

PATH is a source file or a folder (its .cpp and .h files, below it too,
save folders named by --skip).
A function counts from the first line of its signature to its closing
brace. Functions defined inside a class body are not listed. Exits 1 when
one is longer than N (80 by default), so that a check can run it.
"""
import argparse
import os
import re
import sys

SKIP_HEADS = re.compile(r'^\s*(?:template\s*<.*>\s*)?(?:namespace|struct|class|union|enum|extern\s+"C")\b|=\s*$|=\s*\{?$')


def strip_code(text):
    """The text with comments, string and character literals blanked out,
    line breaks kept, so that braces and parentheses can be counted."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def functions(path):
    text = strip_code(open(path, encoding='utf-8', errors='replace').read())
    # Preprocessor lines carry no definitions we count.
    text = re.sub(r'(?m)^[ \t]*#.*(?:\\\n.*)*', lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)
    found = []
    depth_stack = []  # 'scope' for namespaces and extern blocks, 'other' otherwise
    head_start = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c == '{':
            if all(kind == 'scope' for kind in depth_stack):
                head = text[head_start:i]
                if SKIP_HEADS.search(head) or '(' not in head:
                    depth_stack.append('scope' if re.search(r'\b(namespace|extern)\b', head) else 'other')
                else:
                    # The body runs to the matching brace.
                    depth, j = 0, i
                    while j < len(text):
                        if text[j] == '{':
                            depth += 1
                        elif text[j] == '}':
                            depth -= 1
                            if depth == 0:
                                break
                        j += 1
                    start = head_start + len(head) - len(head.lstrip())
                    first = text.count('\n', 0, start) + 1
                    last = text.count('\n', 0, j) + 1
                    name = re.findall(r'([~\w:]+)\s*\(', head)
                    found.append((last - first + 1, name[0] if name else '?', first))
                    i = j + 1
                    head_start = i
                    continue
            else:
                depth_stack.append('other')
            head_start = i + 1
        elif c == '}':
            if depth_stack:
                depth_stack.pop()
            head_start = i + 1
        elif c == ';' and all(kind == 'scope' for kind in depth_stack):
            head_start = i + 1
        i += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--max', type=int, default=80)
    parser.add_argument('--skip', action='append', default=[], help='a folder name not to descend into')
    parser.add_argument('paths', nargs='+')
    args = parser.parse_args()
    files = []
    for path in args.paths:
        if os.path.isdir(path):
            for root, dirs, names in os.walk(path):
                dirs[:] = [d for d in dirs if d not in args.skip]
                files += [os.path.join(root, f) for f in names if f.endswith(('.cpp', '.h'))]
        else:
            files.append(path)
    long_ones = []
    for path in sorted(files):
        for length, name, line in functions(path):
            if length > args.max:
                long_ones.append((length, name, path, line))
    for length, name, path, line in sorted(long_ones, reverse=True):
        print(f'{length:5d}  {name}  {path}:{line}')
    return 1 if long_ones else 0


if __name__ == '__main__':
    sys.exit(main())
