#!/usr/bin/env python3
"""Runs check_layers.py over a small tree of its own, clean and then with one
include planted at a time, quoted and <...>: each planted include that
reaches the wrong way must fail the check and be named; one that the
compiler would not resolve to a file of the tree must not.

The tree: two layers (low below high) and one folder outside them (other),
each a folder with a CMakeLists.txt and a public header; low also has an
internal/ helper, and each folder's own folder is an include folder of the
build, as target_include_directories(... PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
makes it.
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_layers.py")

FILES = {
    "CMakeLists.txt": "",
    "lib/CMakeLists.txt": "",
    "lib/low/CMakeLists.txt": "",
    "lib/low/Low.h": "#pragma once\n#include <vector>\n#include \"internal/Helper.h\"\n",
    "lib/low/internal/Helper.h": "#pragma once\n",
    "lib/high/CMakeLists.txt": "",
    "lib/high/High.h": "#pragma once\n#include <Low.h>\n",
    "lib/high/High.cpp": "#include \"High.h\"\n#include \"Low.h\"\n",
    "other/CMakeLists.txt": "",
    "other/Other.h": "#pragma once\n#include <High.h>\n",
}


def layout(root, include_dirs):
    lines = ["# a layout as the build writes it", "layer 1 lib/low", "layer 2 lib/high", "layer 3 lib"]
    lines += [f"include {os.path.join(root, d)}" for d in include_dirs]
    lines.append("include /usr/include")
    return "\n".join(lines) + "\n"


def run_check(files, include_dirs=("lib/low", "lib/high", "other")):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        layout_file = os.path.join(root, "layout.txt")
        with open(layout_file, "w", encoding="utf-8") as out:
            out.write(layout(root, include_dirs))
        stamp = os.path.join(root, "passed")
        result = subprocess.run([sys.executable, CHECK, root, layout_file, stamp],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr, os.path.exists(stamp)


def planted(path, line):
    files = dict(FILES)
    files[path] = files.get(path, "") + line + "\n"
    return files


class PlantedIncludes(unittest.TestCase):
    def test_the_clean_tree_passes(self):
        code, output, stamped = run_check(FILES)
        self.assertEqual(code, 0, output)
        self.assertTrue(stamped)
        self.assertIn("0 problem lines", output)

    def test_refused(self):
        cases = [
            # name, file, planted line, what the check must say
            ("angled internal/ of another folder", "lib/high/High.cpp", "#include <internal/Helper.h>",
             "lib/high reaches into the internal/ of lib/low: lib/high/High.cpp includes lib/low/internal/Helper.h"),
            ("quoted internal/ of another folder", "lib/high/High.cpp", "#include \"internal/Helper.h\"",
             "lib/high reaches into the internal/ of lib/low: lib/high/High.cpp includes lib/low/internal/Helper.h"),
            ("angled internal/ from outside the layers", "other/Other.h", "#include <internal/Helper.h>",
             "other reaches into the internal/ of lib/low: other/Other.h includes lib/low/internal/Helper.h"),
            ("angled, a layer above", "lib/low/Low.h", "#include <High.h>",
             "Trustline layer lib/low includes lib/high, not below it: lib/low/Low.h includes lib/high/High.h"),
            ("quoted, a layer above", "lib/low/Low.h", "#include \"High.h\"",
             "Trustline layer lib/low includes lib/high, not below it: lib/low/Low.h includes lib/high/High.h"),
            ("angled, a path through the folders", "lib/low/Low.h", "#include <../high/High.h>",
             "Trustline layer lib/low includes lib/high, not below it: lib/low/Low.h includes lib/high/High.h"),
            ("angled, a cycle", "lib/high/High.h", "#include <Other.h>",
             "  lib/high -> other: lib/high/High.h includes other/Other.h"),
        ]
        for name, path, line, message in cases:
            with self.subTest(name):
                code, output, stamped = run_check(planted(path, line))
                self.assertEqual(code, 1, output)
                self.assertFalse(stamped)
                self.assertIn(message + "\n", output)

    def test_left_alone(self):
        cases = [
            # name, file, planted line, include folders of the build
            ("a system header", "lib/low/Low.h", "#include <stdio.h>", ("lib/low", "lib/high", "other")),
            ("a library header outside the tree", "lib/low/Low.h", "#include <openssl/evp.h>",
             ("lib/low", "lib/high", "other")),
            # The compiler finds <High.h> only through an include folder: with
            # none holding it, the name is some system header, not ours.
            ("a name in no include folder", "lib/low/Low.h", "#include <High.h>", ("lib/low", "other")),
        ]
        for name, path, line, include_dirs in cases:
            with self.subTest(name):
                code, output, _ = run_check(planted(path, line), include_dirs)
                self.assertEqual(code, 0, output)

    def test_an_unreadable_layout_fails(self):
        with tempfile.TemporaryDirectory() as root:
            layout_file = os.path.join(root, "layout.txt")
            with open(layout_file, "w", encoding="utf-8") as out:
                out.write("layer 1 lib/low\nlayers 2 lib/high\n")
            result = subprocess.run([sys.executable, CHECK, root, layout_file],
                                    capture_output=True, text=True, check=False)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(f"{layout_file}:2: cannot read 'layers 2 lib/high'", result.stderr)


if __name__ == "__main__":
    unittest.main()
