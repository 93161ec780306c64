#!/usr/bin/env python3
"""Plants Markdown files in a scratch tree and runs scripts/check_links.py
over it: dead files and anchors are refused and named, live ones pass, and
links that are not links (code, external addresses) are left alone."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_links.py")

TARGET = """# Guide

## Barcode pages through the web control

## `ExecSign`: signing (step 2)

## Repeated

## Repeated

Setext heading
--------------

<a name="kept-anchor"></a>
"""


class CheckLinksTest(unittest.TestCase):
    def run_on(self, readme):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            os.makedirs(os.path.join(root, "src"))
            with open(os.path.join(root, "docs", "guide.md"), "w", encoding="utf-8") as f:
                f.write(TARGET)
            with open(os.path.join(root, "src", "code.cpp"), "w", encoding="utf-8") as f:
                f.write("int main() {}\n")
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write(readme)
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            return run.returncode, run.stdout

    def test_live_links_pass(self):
        readme = "\n".join([
            "# Top", "",
            "[guide](docs/guide.md), [folder](src), [code](src/code.cpp), [self](#top)",
            "[pages](docs/guide.md#barcode-pages-through-the-web-control)",
            "[sign](docs/guide.md#execsign-signing-step-2 \"with a title\")",
            "[second](docs/guide.md#repeated-1), [setext](docs/guide.md#setext-heading)",
            "[named](docs/guide.md#kept-anchor), ![image](src/code.cpp)",
            "[web](https://example.invalid/none), [mail](mailto:x@example.invalid)",
            "`[not a link](nowhere.md)`", "",
            "```", "[not a link either](nowhere.md)", "```", "",
            "[ref]: docs/guide.md#guide", ""])
        code, out = self.run_on(readme)
        self.assertEqual(code, 0, out)

    def test_dead_links_are_named_with_file_and_line(self):
        cases = [
            ("[gone](docs/missing.md)", "no such file"),
            ("[anchor](docs/guide.md#codemint)", "no such heading"),
            ("[third](docs/guide.md#repeated-2)", "no such heading"),
            ("[here](#nowhere)", "no such heading"),
            ("[ref]: src/missing.cpp", "no such file"),
            ("[absolute](/etc/passwd)", "absolute path"),
        ]
        for link, why in cases:
            with self.subTest(link=link):
                code, out = self.run_on("# Top\n\ntext\n" + link + "\n")
                self.assertEqual(code, 1, out)
                self.assertIn("README.md:4: ", out)
                self.assertIn(why, out)


if __name__ == "__main__":
    unittest.main()
