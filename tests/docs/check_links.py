#!/usr/bin/python3
"""Checks the links of the documentation pages: every relative link of
README.md and docs/*.md names a file of the source tree, and every anchor
(page.md#heading, or #heading within the page) a heading of that page.

Usage: check_links.py --source DIR [PAGE ...]

Anchors are made from headings as the usual Markdown renderers make them:
lower case, punctuation dropped except hyphens and underscores, spaces turned
into hyphens, and a repeated heading numbered -1, -2 and so on. Links to other
sites (http:, https:, mailto:) are not followed.
"""

import argparse
import os
import re
import sys

FENCE = re.compile(r"^(```+|~~~+)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
# [text](target) and ![alt](target), the target up to a space or ")".
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
INLINE_CODE = re.compile(r"`+[^`]*`+")
EXPLICIT_ANCHOR = re.compile(r"\{#([\w-]+)\}\s*$")


def prose_lines(path):
    """(line number, text, text without its inline code) of the lines outside
    fenced blocks."""
    fence = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            m = FENCE.match(line)
            if fence is None and m:
                fence = m.group(1)[0] * len(m.group(1))
                continue
            if fence is not None:
                if line.strip().startswith(fence) and line.strip().strip(fence[0]) == "":
                    fence = None
                continue
            yield number, line, INLINE_CODE.sub("", line)


def slug(heading):
    text = EXPLICIT_ANCHOR.sub("", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)      # a link's text
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(path):
    found = set()
    seen = {}
    for _, line, _ in prose_lines(path):
        m = HEADING.match(line)
        if not m:
            continue
        explicit = EXPLICIT_ANCHOR.search(m.group(1))
        if explicit:
            found.add(explicit.group(1))
        name = slug(m.group(1))
        count = seen.get(name, 0)
        seen[name] = count + 1
        found.add(name if count == 0 else f"{name}-{count}")
    return found


def check_page(source, page, cache):
    broken = []
    path = os.path.join(source, page)
    for number, _, line in prose_lines(path):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            where = f"{page}:{number}: {target}"
            if not os.path.exists(linked):
                broken.append(f"{where}: no such file")
                continue
            if anchor and linked.endswith(".md"):
                if linked not in cache:
                    cache[linked] = anchors(linked)
                if anchor not in cache[linked]:
                    broken.append(f"{where}: no heading with that anchor")
    return broken


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    pages = args.pages or ([p for p in ["README.md"] if os.path.exists(os.path.join(source, p))] + sorted(
        os.path.join("docs", n) for n in os.listdir(os.path.join(source, "docs")) if n.endswith(".md")))
    cache = {}
    broken = []
    for page in pages:
        broken += check_page(source, page, cache)
    for line in broken:
        print("BROKEN " + line)
    print(f"{len(pages)} pages read, {len(broken)} broken links")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
