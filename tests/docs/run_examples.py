#!/usr/bin/python3
"""Runs the examples of the documentation pages and compares their outputs
with what the pages show.

Usage: run_examples.py --source DIR --build DIR [--no-python] [PAGE ...]

Without PAGE it reads README.md and every docs/*.md of the source tree. The
conventions it reads (docs/development.md describes them for writers):

- A fenced block whose first line starts with "$ " is a terminal transcript:
  each "$ " line is a command, the "> " lines right after it continue that
  command (the shell's second prompt), and the lines up to the next "$ " are
  what the terminal shows. The command runs in bash on a pseudo-terminal, so
  it sees a terminal as a reader typing it would, and standard output and
  standard error appear in the order they were written. Each command has a
  shell of its own, where "$?" is the exit status of the command before it
  in the block. A command that would change the machine (an install) or run
  the test suite fails the block unless the block is marked norun.
- A fenced python block with ">>>" prompts is a doctest session. The sessions
  of one page share one interpreter and its names, in page order.
- Every other block is text: a list of commands without their output, a
  Python fragment without prompts, a C program. Nothing of it runs, so a
  block that must never run (an install as root) is written that way.
- In an expected output, a line "..." stands for any number of lines (in a
  Python session, "..." matches any text, as doctest's ELLIPSIS option does).
- "norun" after the fence's language (```sh norun), or the comment
  <!-- norun --> on the line before the fence, leaves a block out.
- The comment <!-- file: NAME --> on the line before a fence writes the
  block's text to NAME in the page's scratch folder before the blocks after
  it run (a batch file, a C program that a later command compiles).

Each page runs in a scratch folder of its own, which holds links to the
build ("build/bin/marlux" is the build's command) and to the source folders
that examples read (examples/, scripts/, include/, tests/), and a docs/
holding only links to the weather files of docs/ (*.epw), so that an example
that writes a plot there leaves the sources alone.
Python runs as /usr/bin/python3 with the build's package on PYTHONPATH.
"""

import argparse
import concurrent.futures
import difflib
import doctest
import errno
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import traceback

PYTHON = "/usr/bin/python3"
COMMAND_TIMEOUT = 60.0
SHELL_LANGUAGES = {"sh", "bash", "shell", "console"}
SOURCE_LINKS = ("examples", "scripts", "include", "tests", "bench", "cmake")
FENCE = re.compile(r"^(```+|~~~+)\s*(.*)$")
MARKER = re.compile(r"^<!--\s*(norun|file:\s*(\S+))\s*-->\s*$")


class Block:
    def __init__(self, page, line, language, flags, lines, marker):
        self.page = page
        self.line = line          # line number of the opening fence, from 1
        self.language = language
        self.flags = flags
        self.lines = lines
        self.marker = marker      # "norun", ("file", NAME) or None

    def where(self):
        return f"{self.page}:{self.line}"

    def kind(self):
        if self.marker == "norun" or "norun" in self.flags:
            return "skip"
        if isinstance(self.marker, tuple):
            return "file"
        first = next((l for l in self.lines if l.strip()), "")
        if first.startswith("$ ") and self.language in SHELL_LANGUAGES | {"", "text"}:
            return "transcript"
        if self.language in ("python", "py", "pycon") and any(
                l.lstrip().startswith(">>>") for l in self.lines):
            return "session"
        return "text"


def read_blocks(path, name):
    """The fenced blocks of one page, with the marker comment before each."""
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    blocks = []
    i = 0
    while i < len(text):
        m = FENCE.match(text[i])
        if not m:
            i += 1
            continue
        fence, info = m.group(1), m.group(2).split()
        start = i
        i += 1
        body = []
        closing = re.compile(re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$")
        while i < len(text) and not closing.match(text[i]):
            body.append(text[i])
            i += 1
        i += 1
        marker = None
        before = start - 1
        if before >= 0:
            mm = MARKER.match(text[before].strip())
            if mm:
                marker = ("file", mm.group(2)) if mm.group(2) else "norun"
        language = info[0].lower() if info else ""
        blocks.append(Block(name, start + 1, language, info[1:], body, marker))
    return blocks


def parse_transcript(lines):
    """[(command, expected lines)] of a transcript block."""
    steps = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("$ "):
            raise ValueError(f"output before the first command: {line!r}")
        command = [line[2:]]
        i += 1
        while i < len(lines) and (lines[i].startswith("> ") or lines[i] == ">"):
            command.append(lines[i][2:])
            i += 1
        expected = []
        while i < len(lines) and not lines[i].startswith("$ "):
            expected.append(lines[i])
            i += 1
        while expected and expected[-1] == "":
            expected.pop()
        steps.append(("\n".join(command), expected))
    return steps


# Commands that change the machine, or run the test suite (which runs this
# script): a transcript of them is shown, never run here.
MACHINE_CHANGING = re.compile(
    r"(^|[\s;&|(])(sudo|apt|apt-get|dpkg|ctest)\s|pip3? install|-m pip install|npm install -g|"
    r"cmake --install|scripts/test\.sh|\.ci/run")


def output_matches(expected, actual):
    """Whether the actual lines are the expected ones, a line "..." standing
    for any number of lines."""
    pattern = "".join(r"(?:[^\n]*\n)*?" if line == "..." else re.escape(line) + r"\n"
                      for line in expected)
    text = "".join(line + "\n" for line in actual)
    return re.fullmatch(pattern, text) is not None


def run_on_terminal(command, cwd, env):
    """Runs a bash command with a pseudo-terminal as its standard output and
    error; returns (exit status, text shown)."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST           # "\n" stays "\n"
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
    with open(os.devnull, "rb") as stdin:
        process = subprocess.Popen(["bash", "-c", command], cwd=cwd, env=env, stdin=stdin,
                                   stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    chunks = []
    deadline = time.monotonic() + COMMAND_TIMEOUT
    timed_out = False
    try:
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                timed_out = True
                os.killpg(process.pid, signal.SIGKILL)
                break
            ready, _, _ = select.select([master], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(master, 65536)
            except OSError as e:
                if e.errno == errno.EIO:      # every writer has closed the terminal
                    break
                raise
            if not data:
                break
            chunks.append(data)
    finally:
        os.close(master)
    status = process.wait()
    shown = b"".join(chunks).decode("utf-8", "replace")
    if timed_out:
        shown += f"\n[stopped after {COMMAND_TIMEOUT:.0f} s]\n"
        status = -signal.SIGKILL
    return status, shown


def difference(expected, actual):
    return "\n".join(difflib.unified_diff(expected, actual, "page", "today", lineterm="", n=2))


class PythonWorker:
    """One interpreter for the Python blocks of a page."""

    def __init__(self, cwd, env):
        # Its standard error is the runner's: a warning the package prints shows in the test's log.
        self.process = subprocess.Popen([PYTHON, os.path.abspath(__file__), "--python-worker"],
                                        cwd=cwd, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def run(self, block):
        request = {"kind": block.kind(), "text": "\n".join(block.lines) + "\n",
                   "name": block.where(), "line": block.line}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        # One reply line a request, so nothing is left in the pipe's buffer.
        ready, _, _ = select.select([self.process.stdout], [], [], COMMAND_TIMEOUT)
        if not ready:
            self.process.kill()
            return f"the session did not end within {COMMAND_TIMEOUT:.0f} s"
        reply = self.process.stdout.readline()
        if not reply:
            return "the interpreter ended"
        return json.loads(reply)["failure"]

    def close(self):
        try:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()


def python_worker():
    """The worker's side: one JSON request a line on standard input, one JSON
    reply a line on standard output. What the blocks print goes to a buffer."""
    import io
    # The replies get a descriptor of their own; whatever else writes to
    # descriptor 1 (an extension's printf) goes to standard error instead.
    replies = os.fdopen(os.dup(1), "w")
    os.dup2(2, 1)
    names = {"__name__": "__main__"}
    parser = doctest.DocTestParser()
    for line in sys.stdin:
        request = json.loads(line)
        failure = None
        captured = io.StringIO()
        test = parser.get_doctest(request["text"], names, request["name"], request["name"],
                                  request["line"])
        runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
        try:
            result = runner.run(test, out=captured.write, clear_globs=False)
            if result.failed:
                failure = captured.getvalue()
        except BaseException:
            failure = traceback.format_exc()
        names.update(test.globs)          # the test ran on a copy of the names
        replies.write(json.dumps({"failure": failure}) + "\n")
        replies.flush()


def scratch_folder(source, build, root):
    folder = tempfile.mkdtemp(prefix="page-", dir=root)
    os.symlink(build, os.path.join(folder, "build"))
    for name in SOURCE_LINKS:
        target = os.path.join(source, name)
        if os.path.isdir(target):
            os.symlink(target, os.path.join(folder, name))
    os.mkdir(os.path.join(folder, "docs"))
    # The weather files the pages' worked examples read, linked one by one.
    for name in sorted(os.listdir(os.path.join(source, "docs"))):
        if name.endswith(".epw"):
            os.symlink(os.path.join(source, "docs", name), os.path.join(folder, "docs", name))
    return folder


def run_page(path, name, args, root):
    """Runs one page's blocks in order; returns (counts, failures)."""
    counts = {"commands": 0, "python": 0, "skipped": 0}
    failures = []
    blocks = read_blocks(path, name)
    if not any(b.kind() in ("transcript", "session") for b in blocks):
        return counts, failures
    folder = scratch_folder(args.source, args.build, root)
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "TZ": "UTC", "COLUMNS": "120", "PYTHONDONTWRITEBYTECODE": "1",
                "PYTHONPATH": os.path.join(args.build, "python")})
    env["MPLBACKEND"] = "Agg"
    worker = None
    try:
        for block in blocks:
            kind = block.kind()
            if kind == "file":
                name = block.marker[1]
                if os.path.isabs(name) or ".." in name.split("/"):
                    failures.append(f"{block.where()}: {name}: a file must stay in the scratch folder")
                    continue
                target = os.path.join(folder, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as f:
                    f.write("\n".join(block.lines) + "\n")
            elif kind == "skip":
                counts["skipped"] += 1
            elif kind == "transcript":
                try:
                    steps = parse_transcript(block.lines)
                except ValueError as e:
                    failures.append(f"{block.where()}: not a transcript: {e}")
                    continue
                unsafe = [c for c, _ in steps if MACHINE_CHANGING.search(c)]
                if unsafe:
                    failures.append(f"{block.where()}: $ {unsafe[0]}\n  would change this machine or "
                                    "run the test suite: mark the block norun")
                    continue
                status = 0
                for command, expected in steps:
                    counts["commands"] += 1
                    # Each command has a shell of its own; "$?" is the status of the one before.
                    previous = status if 0 <= status < 256 else 128 + (-status % 128)
                    status, shown = run_on_terminal(f"(exit {previous}); {command}", folder, env)
                    actual = shown.split("\n")
                    if actual and actual[-1] == "":
                        actual.pop()
                    if not output_matches(expected, actual):
                        failures.append(f"{block.where()}: $ {command}\n  (exit status {status})\n"
                                        + difference(expected, actual))
            elif kind == "session":
                if args.no_python:
                    counts["skipped"] += 1
                    continue
                counts["python"] += 1
                if worker is None:
                    worker = PythonWorker(folder, env)
                failure = worker.run(block)
                if failure:
                    failures.append(f"{block.where()}: python block:\n{failure}")
    finally:
        if worker is not None:
            worker.close()
        shutil.rmtree(folder, ignore_errors=True)
    return counts, failures


def main():
    if sys.argv[1:] == ["--python-worker"]:
        python_worker()
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--no-python", action="store_true",
                        help="leave the Python blocks out (a build without the Python package)")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    args.source = os.path.abspath(args.source)
    args.build = os.path.abspath(args.build)
    pages = args.pages or ([p for p in ["README.md"] if os.path.exists(os.path.join(args.source, p))] + sorted(
        os.path.join("docs", n) for n in os.listdir(os.path.join(args.source, "docs")) if n.endswith(".md")))
    root = tempfile.mkdtemp(prefix="doc-examples-")
    total = {"commands": 0, "python": 0, "skipped": 0}
    failures = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, len(pages))) as pool:
            jobs = {page: pool.submit(run_page, os.path.join(args.source, page), page, args, root)
                    for page in pages}
            for page in pages:
                counts, page_failures = jobs[page].result()
                if any(counts.values()):
                    print(f"{page}: {counts['commands']} commands, "
                          f"{counts['python']} Python blocks, {counts['skipped']} left out")
                for key in total:
                    total[key] += counts[key]
                failures += page_failures
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("\nFAILED " + failure)
    if args.no_python:
        print("The Python blocks were left out: this build has no Python package.")
    ran = total["commands"] + total["python"]
    if ran == 0:
        print("no example found")
        return 1
    print(f"{len(failures)} failed of {ran} examples run")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
