#!/usr/bin/python3
"""Writes the API reference page, docs/api.md, from the documentation
comments of the public headers include/kestrum.h and include/marlux.h: each
header's summary and example, its constants in tables, and each function with
its prototype, its parameters, what it returns and its notes.

    scripts/api_reference.py [--source DIR] [--check]

--check writes nothing and fails, naming the first difference, when the page
in the tree is not the one the headers give (the test docs.api_reference_current
runs it). The comments are read as the headers write them: a block
"/** ... */" before a declaration, "@name ... @{ ... @}" groups of
"#define NAME VALUE /**< text */" lines, "@param[in] name text" (continued
on the lines indented below), "@return", "@note", "@code ... @endcode",
"@ref NAME" and "@ref NAME "text"".
"""

import argparse
import difflib
import os
import re
import sys
import textwrap

HEADERS = ("kestrum.h", "marlux.h")
PAGE = os.path.join("docs", "api.md")
WIDTH = 104

INTRO = """\
# API reference

<!-- Written by scripts/api_reference.py from the comments of include/kestrum.h and
include/marlux.h; edit the headers, then run the script (the test docs.api_reference_current
fails while this page differs from what the headers give). -->

Each library exports one C function, declared in its header with every argument, unit, range and
status; this page gives those comments in full. Link with `-lkestrum`, or `-lmarlux -lkestrum`; the
CMake package (`find_package(kestrum)`, targets `kestrum::kestrum` and `kestrum::marlux`) and
`pkg-config --cflags --libs marlux` give the flags. [Calling the libraries from C](c_api.md) builds
and runs a program for each; [the method](method.md) tells what they compute. The same reference as
HTML pages: `cmake --build build --target docs`, then `build/docs/api/html/index.html`.

"""


def comment_lines(block):
    """The text lines of a /** ... */ block, without the leading " * "."""
    body = block[3:-2]
    lines = []
    for line in body.split("\n"):
        line = re.sub(r"^\s*\* ?", "", line, count=1) if line.strip().startswith("*") else line.strip()
        lines.append(line.rstrip())
    while lines and not lines[0].strip():
        lines.pop(0)
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


def inline(text):
    """Doxygen's inline commands as Markdown."""
    text = re.sub(r'@ref\s+(\w+)\s+"([^"]*)"', r"`\2`", text)
    text = re.sub(r"@ref\s+(\w+)", r"`\1`", text)
    text = re.sub(r"(?<![\w`])(\w+\(\))", r"`\1`", text)
    return text


def join(lines):
    return inline(" ".join(line.strip() for line in lines if line.strip()))


def wrapped(text):
    """A paragraph as lines of the pages' width."""
    return textwrap.wrap(text, WIDTH, break_long_words=False, break_on_hyphens=False)


def paragraphs(lines):
    """Split lines into paragraphs at blank lines; a @code block stays whole."""
    result, current, code = [], [], None
    for line in lines:
        if code is not None:
            if line.strip() == "@endcode":
                result.append(("code", code))
                code = None
            else:
                code.append(line)
        elif line.strip().startswith("@code"):
            if current:
                result.append(("text", current))
                current = []
            code = []
        elif not line.strip():
            if current:
                result.append(("text", current))
                current = []
        else:
            current.append(line)
    if current:
        result.append(("text", current))
    return result


def dedent(lines):
    width = min((len(line) - len(line.lstrip()) for line in lines if line.strip()), default=0)
    return [line[width:] for line in lines]


def cell(text):
    return text.replace("|", "\\|")


class Header:
    def __init__(self, name, text):
        self.name = name
        self.text = text

    def render(self):
        out = []
        pieces = re.split(r"(/\*\*(?:(?!\*/).)*\*/)", self.text, flags=re.S)
        i = 1
        while i < len(pieces):
            comment = pieces[i]
            rest = pieces[i + 1] if i + 1 < len(pieces) else ""
            lines = comment_lines(comment)
            if comment.startswith("/**<"):
                i += 2
                continue
            first = lines[0].strip() if lines else ""
            if first.startswith("@file"):
                out += self.file_section(lines)
            elif first.startswith("@name"):
                # The group runs up to its "@}"; its members are the defines
                # with trailing comments in the pieces that follow.
                members, j = [], i + 1
                group_text = ""
                while j < len(pieces):
                    group_text += pieces[j]
                    if "@}" in pieces[j]:
                        break
                    j += 1
                for name, value, doc in re.findall(
                        r"#define\s+(\w+)\s+(\S+)\s*/\*\*<\s*(.*?)\s*\*/", group_text, flags=re.S):
                    members.append((name, value, " ".join(doc.split())))
                out += self.group_section(lines, members)
                i = j + 2 if j % 2 else j + 1  # the next comment after the group's end
                continue
            elif first.startswith("@def"):
                out += self.macro_section(lines)
            elif first.startswith("@brief") and "(" in rest.split(";")[0]:
                out += self.function_section(lines, rest.split(";")[0].strip() + ";")
            else:
                define = re.match(r"\s*#define\s+(\w+)\s+(\S+)", rest)
                if define:
                    out += [f"### {define.group(1)}", ""] + wrapped(
                        f"`#define {define.group(1)} {define.group(2)}`: " + join(lines)) + [""]
            i += 2
        return out

    def file_section(self, lines):
        brief = next(line for line in lines if line.strip().startswith("@brief"))
        out = [f"## {self.name}", ""] + wrapped(inline(brief.strip()[len("@brief"):].strip())) + [""]
        body = [line for line in lines if not line.strip().startswith(("@file", "@brief"))]
        for kind, para in paragraphs(body):
            if kind == "code":
                out += ["```c"] + dedent(para) + ["```", ""]
            else:
                out += wrapped(join(para)) + [""]
        return out

    def group_section(self, lines, members):
        title = lines[0].strip()[len("@name"):].strip()
        text = [line for line in lines[1:] if line.strip() != "@{"]
        out = [f"### {title}", ""]
        if join(text):
            out += wrapped(join(text)) + [""]
        out += ["| Name | Value | Meaning |", "|---|---|---|"]
        out += [f"| `{name}` | `{value}` | {cell(inline(doc))} |" for name, value, doc in members]
        return out + [""]

    def macro_section(self, lines):
        name = lines[0].strip()[len("@def"):].strip()
        out = [f"### {name}", ""]
        body = []
        for line in lines[1:]:
            if line.strip().startswith("@brief"):
                out += wrapped(inline(line.strip()[len("@brief"):].strip())) + [""]
            else:
                body.append(line)
        for _, para in paragraphs(body):
            out += wrapped(join(para)) + [""]
        return out

    def function_section(self, lines, prototype):
        export = re.match(r"\w+_API\s+", prototype)
        if export:  # the export macro left out, the continuation lines moved left with it
            width = len(export.group(0))
            prototype = "\n".join([prototype.split("\n")[0][width:]] + [
                line[width:] if line[:width].strip() == "" else line for line in prototype.split("\n")[1:]])
        name = re.match(r"[\w\s\*]*?(\w+)\s*\(", prototype).group(1)
        out = [f"### {name}()", "", "```c"] + dedent(prototype.split("\n")) + ["```", ""]
        # Tags with their continuation lines.
        tagged, current = [], None
        for line in lines:
            stripped = line.strip()
            tag = re.match(r"@(brief|param|return|note)\b(\[[^\]]*\])?\s*(.*)", stripped)
            if tag:
                current = [tag.group(1), tag.group(2) or "", [tag.group(3)]]
                tagged.append(current)
            elif not stripped:
                if current is not None:
                    tagged.append(["gap", "", []])
                current = None
            elif current is not None:
                current[2].append(stripped)
            else:
                current = ["text", "", [stripped]]
                tagged.append(current)
        params = [t for t in tagged if t[0] == "param"]
        for kind, _, text in tagged:
            if kind == "brief":
                out += wrapped(join(text)) + [""]
        if params:
            out += ["| Parameter | Direction | Meaning |", "|---|---|---|"]
            for _, direction, text in params:
                words = " ".join(text).split(None, 1)
                out.append(f"| `{words[0]}` | {direction.strip('[]')} | {cell(inline(words[1] if len(words) > 1 else ''))} |")
            out.append("")
        for kind, _, text in tagged:
            if kind == "return":
                out += wrapped("**Returns** " + join(text)) + [""]
            elif kind == "text":
                out += wrapped(join(text)) + [""]
            elif kind == "note":
                out += wrapped("**Note.** " + join(text)) + [""]
        return out


def page(source):
    out = INTRO.rstrip("\n").split("\n") + [""]
    out.append("Headers: " + ", ".join(f"[{name}](#{name.replace('.', '')})" for name in HEADERS) + ".")
    out.append("")
    for name in HEADERS:
        with open(os.path.join(source, "include", name), encoding="utf-8") as header:
            out += Header(name, header.read()).render()
    while out and not out[-1]:
        out.pop()
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--check", action="store_true", help="compare with the page in the tree, write nothing")
    args = parser.parse_args()
    text = page(args.source)
    path = os.path.join(args.source, PAGE)
    # Nothing the headers declare is lost on the way: every macro but the
    # include guards, every parameter, every function.
    for name in HEADERS:
        with open(os.path.join(args.source, "include", name), encoding="utf-8") as header:
            declared = header.read()
        guard = name.replace(".", "_").upper()
        names = set(re.findall(r"#\s*define\s+(\w+)", declared)) - {guard}
        names |= set(re.findall(r"@param\[\w+(?:,\w+)?\]\s+(\w+)", declared))
        names |= {f + "()" for f in re.findall(r"_API\s+\w+\s+(\w+)\s*\(", declared)}
        missing = sorted(n for n in names if f"`{n}`" not in text and f"### {n}" not in text)
        if missing:
            sys.exit(f"api_reference: {name} declares what the page leaves out: {', '.join(missing)}")
    if args.check:
        with open(path, encoding="utf-8") as current:
            old = current.read()
        if old != text:
            diff = difflib.unified_diff(old.splitlines(), text.splitlines(), PAGE, "from the headers", lineterm="", n=1)
            print("\n".join(list(diff)[:40]))
            sys.exit(f"{PAGE} is not what the headers give: run scripts/api_reference.py")
        return
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
