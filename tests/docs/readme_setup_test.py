#!/usr/bin/python3
"""The README's first command builds what the README then uses.

Every path into the build tree that README.md names (build/bin/marlux,
build/python, build/docs/man/marlux.1, ...) must be made by scripts/demo.sh,
whose list "made" names the files it builds and checks after building, unless
the section that names the path runs its own build command (cmake --build,
cmake --install) first.

Usage: readme_setup_test.py --source DIR [unittest options]
"""

import argparse
import re
import subprocess
import sys
import unittest

BUILD_PATH = re.compile(r"(?<![\w./-])build/[\w.*/-]*")
OWN_BUILD = re.compile(r"cmake (--build|--install|-S \S+ -B) build\b")


def demo_made(demo_text):
    """The files of demo.sh's list "made", with build/ as the build folder."""
    block = re.search(r"^made=\(.*?\)$", demo_text, re.M | re.S)
    if not block:
        raise AssertionError("scripts/demo.sh has no list made=(...)")
    script = 'build=build\n' + block.group(0) + '\nprintf "%s\\n" "${made[@]}"\n'
    return subprocess.run(["bash", "-c", script], capture_output=True, text=True, check=True).stdout.split()


def sections(readme_text):
    """(heading, text) of each section of the page."""
    parts = re.split(r"^(#+ .*)$", readme_text, flags=re.M)
    yield "(top)", parts[0]
    for i in range(1, len(parts), 2):
        yield parts[i], parts[i + 1]


def uncovered(readme_text, made):
    """The README's build paths that neither demo.sh's list nor a build
    command of their own section accounts for: (section, path) pairs."""
    found = []
    for heading, text in sections(readme_text):
        if OWN_BUILD.search(text):
            continue
        for path in sorted(set(BUILD_PATH.findall(text))):
            path = path.rstrip(".")
            stem = path.rstrip("/").split("*")[0]
            if stem in ("build", "build/"):
                continue  # the folder itself
            if not any(file == stem or file.startswith(stem.rstrip("/") + "/") for file in made):
                found.append((heading, path))
    return found


class ReadmeSetup(unittest.TestCase):
    source = "."

    def test_demo_builds_every_path_the_readme_uses(self):
        with open(f"{self.source}/README.md", encoding="utf-8") as page:
            readme = page.read()
        with open(f"{self.source}/scripts/demo.sh", encoding="utf-8") as script:
            made = demo_made(script.read())
        self.assertIn("build/python/kestrum/__init__.py", made)
        self.assertEqual(uncovered(readme, made), [],
                         "README.md uses these build paths, which scripts/demo.sh does not make")

    def test_a_path_outside_the_list_is_reported(self):
        made = demo_made('made=("$build/bin/marlux"\n      "$build/lib/libkestrum.so")\n')
        self.assertEqual(made, ["build/bin/marlux", "build/lib/libkestrum.so"])
        page = ("# Title\n\n```\n$ build/bin/marlux\n```\n\n## Python\n\n"
                "With `PYTHONPATH=build/python` and `man -l build/docs/man/marlux.1`.\n\n"
                "## Packages\n\n```sh\ncmake --build build --target package\n```\n"
                "gives `build/packages/*.deb`.\n")
        self.assertEqual(uncovered(page, made),
                         [("## Python", "build/docs/man/marlux.1"), ("## Python", "build/python")])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default=".")
    args, rest = parser.parse_known_args()
    ReadmeSetup.source = args.source
    unittest.main(argv=[sys.argv[0]] + rest)
