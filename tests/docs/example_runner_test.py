"""The example runner on a small page whose blocks are known to match or not:
it must report exactly the blocks whose output differs, and leave alone what
it must not run."""

import os
import re
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_examples.py")

# A stand-in for a built command: writes to standard output and error, and
# says whether it writes to a terminal.
TOOL = """#!/bin/bash
echo "rows on standard output"
echo "a message on standard error" >&2
if [ -t 1 ]; then echo "on a terminal"; else echo "not on a terminal"; fi
"""

# (name, block as written on the page, whether the runner must report it)
CASES = [
    ("output as shown, both streams in order, on a terminal", """
        ```
        $ build/bin/tool
        rows on standard output
        a message on standard error
        on a terminal
        ```
        """, False),
    ("a stale line", """
        ```
        $ build/bin/tool
        rows on standard output
        an older message
        on a terminal
        ```
        """, True),
    ("a missing last line", """
        ```
        $ build/bin/tool
        rows on standard output
        a message on standard error
        ```
        """, True),
    ("an elision line standing for several lines", """
        ```
        $ seq 1 10
        1
        ...
        9
        10
        ```
        """, False),
    ("an elision line standing for no line", """
        ```
        $ seq 1 3
        1
        ...
        2
        3
        ```
        """, False),
    ("an elision cannot hide a changed last line", """
        ```
        $ seq 1 10
        1
        ...
        11
        ```
        """, True),
    ("a here-document on continuation lines, then a second command", """
        ```console
        $ cat > cases.csv <<'END'
        > a,b
        > 1,2
        > END
        $ cat cases.csv
        a,b
        1,2
        ```
        """, False),
    ("a file written from a block", """
        <!-- file: data/fixture.txt -->
        ```text
        from the fixture
        ```

        ```
        $ cat data/fixture.txt
        from the fixture
        ```
        """, False),
    ("a file block may not leave the scratch folder", """
        <!-- file: ../outside.txt -->
        ```text
        escaped
        ```
        """, True),
    ("norun in the fence", """
        ```sh norun
        $ false
        something that is not shown
        ```
        """, False),
    ("norun in a comment", """
        <!-- norun -->
        ```
        $ false
        something that is not shown
        ```
        """, False),
    ("a command list without output is text", """
        ```sh
        false
        ```
        """, False),
    ("an install is never run unmarked", """
        ```
        $ sudo touch /installed-by-the-runner
        ```
        """, True),
    ("a plot written to docs/ stays in the scratch folder", """
        ```
        $ echo drawn > docs/plot.png && cat docs/plot.png
        drawn
        ```
        """, False),
    ("a Python session as shown", """
        ```python
        >>> answer = 6 * 7
        >>> answer
        42
        ```
        """, False),
    ("a later session sees the names of an earlier one", """
        ```python
        >>> print(answer + 1)
        43
        ```
        """, False),
    ("a Python session with a stale output", """
        ```python
        >>> [answer] * 2
        [42, 41]
        ```
        """, True),
    ("a Python fragment without prompts is text", """
        ```python
        raise SystemExit(1)
        ```
        """, False),
]


class ExampleRunnerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        source = os.path.join(cls.folder.name, "source")
        build = os.path.join(cls.folder.name, "build")
        os.makedirs(os.path.join(source, "docs"))
        os.makedirs(os.path.join(build, "bin"))
        tool = os.path.join(build, "bin", "tool")
        with open(tool, "w") as f:
            f.write(TOOL)
        os.chmod(tool, stat.S_IRWXU)
        page = ["# A page", ""]
        cls.lines = {}
        for name, block, _ in CASES:
            block = textwrap.dedent(block).strip("\n").split("\n")
            fence = next(i for i, line in enumerate(block) if line.startswith("```"))
            cls.lines[name] = len(page) + fence + 1
            page += block + [""]
        with open(os.path.join(source, "docs", "page.md"), "w") as f:
            f.write("\n".join(page))
        cls.source = source
        cls.result = subprocess.run([sys.executable, RUNNER, "--source", source, "--build", build],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_reports_exactly_the_blocks_that_differ(self):
        reported = {int(n) for n in re.findall(r"^FAILED docs/page\.md:(\d+):", self.result.stdout, re.M)}
        for name, _, fails in CASES:
            with self.subTest(name):
                self.assertEqual(self.lines[name] in reported, fails, self.result.stdout)
        self.assertEqual(self.result.returncode, 1)

    def test_writes_nothing_outside_its_scratch_folder(self):
        self.assertEqual(os.listdir(os.path.join(self.source, "docs")), ["page.md"])
        self.assertFalse(os.path.exists("/installed-by-the-runner"))

    def run_runner(self, source, *arguments):
        return subprocess.run([sys.executable, RUNNER, "--source", source, "--build", source, *arguments],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)

    def run_on_page(self, text):
        """The runner on a page of its own, in a source tree of its own."""
        with tempfile.TemporaryDirectory() as source:
            os.mkdir(os.path.join(source, "docs"))
            with open(os.path.join(source, "docs", "one.md"), "w") as f:
                f.write(text)
            return self.run_runner(source)

    def test_a_page_of_matching_examples_passes(self):
        result = self.run_on_page("```\n$ echo one\none\n```\n")
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_pages_without_any_example_fail(self):
        # A glob that finds no example (the pages moved) must not pass quietly.
        result = self.run_on_page("Text only.\n\n```sh\nmake\n```\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("no example found", result.stdout)

    def test_without_the_python_package_the_sessions_are_left_out_and_said_so(self):
        result = self.run_runner(self.source, "--no-python", "docs/page.md")
        stale_session = self.lines["a Python session with a stale output"]
        self.assertNotIn(f"FAILED docs/page.md:{stale_session}:", result.stdout)
        self.assertIn("Python blocks were left out", result.stdout)


if __name__ == "__main__":
    unittest.main()
