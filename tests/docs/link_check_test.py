"""The link check on two small pages: it must report exactly the links that
lead nowhere."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_links.py")

OTHER_PAGE = """# Other page

## The commands' series

## Repeated

## Repeated

## `--events` and **bold**
"""

# (link as written in the page, whether the check must report it)
CASES = [
    ("[there](other.md)", False),
    ("[no page](missing.md)", True),
    ("![a figure](figure.png)", False),
    ("![a missing figure](missing.png)", True),
    ("[up and back](../docs/other.md)", False),
    ("[a source file](../tools/run.sh)", False),
    ("[a heading with an apostrophe](other.md#the-commands-series)", False),
    ("[the second of two headings](other.md#repeated-1)", False),
    ("[a third that is not there](other.md#repeated-2)", True),
    ("[code and bold dropped](other.md#--events-and-bold)", False),
    ("[a heading of this page](#local-heading)", False),
    ("[no such heading here](#elsewhere)", True),
    ("[another site](https://example.org/missing.md)", False),
]


class LinkCheckTest(unittest.TestCase):
    def test_reports_exactly_the_links_that_lead_nowhere(self):
        with tempfile.TemporaryDirectory() as source:
            os.makedirs(os.path.join(source, "docs"))
            os.makedirs(os.path.join(source, "tools"))
            for name in ("docs/figure.png", "tools/run.sh"):
                open(os.path.join(source, name), "w").close()
            with open(os.path.join(source, "docs", "other.md"), "w") as f:
                f.write(OTHER_PAGE)
            page = ["# Page", "", "## Local heading", ""]
            lines = {}
            for link, _ in CASES:
                lines[link] = len(page) + 1
                page += [f"See {link}.", ""]
            # Links in code are examples, not links.
            page += ["```", "[in a fence](nowhere.md)", "```", "", "Inline `[code](nowhere.md)`.", ""]
            with open(os.path.join(source, "docs", "page.md"), "w") as f:
                f.write("\n".join(page))
            result = subprocess.run([sys.executable, CHECKER, "--source", source],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        reported = {int(n) for n in re.findall(r"^BROKEN docs/page\.md:(\d+):", result.stdout, re.M)}
        for link, broken in CASES:
            with self.subTest(link):
                self.assertEqual(lines[link] in reported, broken, result.stdout)
        self.assertEqual(len(reported), sum(broken for _, broken in CASES), result.stdout)
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
