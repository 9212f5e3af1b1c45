#!/usr/bin/python3
"""Applies one-line mutations of the engine and the model, one at a time, to a
scratch copy of the source tree, rebuilds it incrementally, runs the tests,
and reports every mutation that survives (exits 1 if any does).

    scripts/mutation_check.py [--list FILE] [--ci] [--match TEXT] [--keep DIR]
                              [--jobs N] [--tests NAME,...]

The list (tests/exactness/mutations.txt by default) holds one block per
mutation:

    # why the rule matters (any number of comment lines)
    @ position/refraction.cpp [ci]
    - exact original text
    + replacement text

The original text must occur exactly once in the file; an entry whose text is
missing or ambiguous stops the check before anything is built, so that a
stale entry is noticed. "[ci]" marks the entries of the small fixed subset
that --ci runs.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_TESTS = ["exactness_test", "position_engine_test", "spectral_model_test", "marlux_export_test"]
TEST_TIMEOUT = 60


class Mutation:
    def __init__(self, path, original, replacement, ci, line):
        self.path, self.original, self.replacement, self.ci, self.line = path, original, replacement, ci, line

    def label(self):
        return "%s (list line %d)" % (self.path, self.line)


def parse(list_path):
    mutations, errors = [], []
    current = None
    with open(list_path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("@ "):
                words = line[2:].split()
                current = {"path": words[0], "ci": "[ci]" in words[1:], "line": number}
            elif line.startswith("- ") and current is not None and "original" not in current:
                current["original"] = line[2:]
            elif line.startswith("+ ") and current is not None and "original" in current:
                mutations.append(Mutation(current["path"], current["original"], line[2:], current["ci"],
                                          current["line"]))
                current = None
            else:
                errors.append("%s:%d: not understood: %s" % (list_path, number, line))
    if current is not None:
        errors.append("%s:%d: entry without its '- ' and '+ ' lines" % (list_path, current["line"]))
    return mutations, errors


def check_applicable(mutations, root):
    errors = []
    for m in mutations:
        path = os.path.join(root, m.path)
        if not os.path.isfile(path):
            errors.append("%s: no such file" % m.label())
            continue
        with open(path) as f:
            count = f.read().count(m.original)
        if count != 1:
            errors.append("%s: original text found %d times, not once:\n    %s" % (m.label(), count, m.original))
        if m.original == m.replacement:
            errors.append("%s: replacement is the original" % m.label())
    return errors


def copy_tree(root, scratch):
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True).stdout.decode().split("\0")
    for rel in filter(None, listed):
        source = os.path.join(root, rel)
        if not os.path.isfile(source):
            continue  # deleted in the work tree
        target = os.path.join(scratch, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # Only files that differ are written, so that a kept scratch build
        # rebuilds what changed and nothing else.
        with open(source, "rb") as f:
            content = f.read()
        if os.path.isfile(target):
            with open(target, "rb") as f:
                if f.read() == content:
                    continue
        with open(target, "wb") as f:
            f.write(content)
        shutil.copymode(source, target)


def run(command, cwd, timeout=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout)


def build(build_dir, tests, jobs):
    return run(["cmake", "--build", build_dir, "--parallel", str(jobs), "--target"] + tests, build_dir)


def run_sharded(program, cwd, shards):
    """Runs the program's tests as shards side by side; False when one fails or hangs."""
    processes = []
    for index in range(shards):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(index))
        processes.append(subprocess.Popen([program, "--gtest_fail_fast", "--gtest_brief=1"], cwd=cwd, env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    deadline = time.time() + TEST_TIMEOUT
    passed = True
    while processes and passed:
        for p in list(processes):
            code = p.poll()
            if code is None:
                continue
            processes.remove(p)
            passed = passed and code == 0
        if time.time() > deadline:
            passed = False
        time.sleep(0.02)
    for p in processes:  # the others, once one has failed
        p.kill()
        p.wait()
    return passed


def run_tests(build_dir, tests, shards):
    """The name of the first test program that fails (or hangs: a mutation can
    make a loop endless), or None."""
    for test in tests:
        if not run_sharded(os.path.join(build_dir, "bin", test), build_dir, shards):
            return test
    return None


def positive_jobs(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"a whole number of jobs, 1 or more, not {text!r}")
    return int(text)


def default_jobs():
    """KESTRUM_JOBS, the one setting of the scripts for build and test jobs,
    else every core this process may use."""
    setting = os.environ.get("KESTRUM_JOBS")
    if setting is None:
        return len(os.sched_getaffinity(0))
    try:
        return positive_jobs(setting)
    except argparse.ArgumentTypeError as error:
        sys.exit(f"mutation_check: KESTRUM_JOBS: {error}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", default=os.path.join(ROOT, "tests", "exactness", "mutations.txt"))
    parser.add_argument("--ci", action="store_true", help="only the entries marked [ci]")
    parser.add_argument("--match", default="", help="only the entries whose file or text contains TEXT")
    parser.add_argument("--keep", help="scratch directory to use and keep (reused when it exists)")
    parser.add_argument("--jobs", type=positive_jobs, default=default_jobs(),
                        help="build jobs, and test shards run side by side (default: KESTRUM_JOBS, else every core)")
    parser.add_argument("--tests", default=",".join(DEFAULT_TESTS), help="test programs, in the order run")
    args = parser.parse_args()
    tests = [t for t in args.tests.split(",") if t]

    # Without NumPy the exactness tables skip, and every mutation they alone
    # would kill would seem to survive.
    if subprocess.run(["/usr/bin/python3", "-c", "import numpy"], capture_output=True).returncode != 0:
        print("mutation check: the exactness tables need NumPy (scripts/setup.sh exactness)", file=sys.stderr)
        return 2

    mutations, errors = parse(args.list)
    errors += check_applicable(mutations, ROOT)
    if errors:
        print("mutation check: the list does not apply to this tree:", file=sys.stderr)
        for e in errors:
            print("  " + e, file=sys.stderr)
        return 2
    selected = [m for m in mutations if (m.ci or not args.ci) and
                (args.match in m.path or args.match in m.original or args.match in m.replacement)]
    if not selected:
        print("mutation check: no entry selected", file=sys.stderr)
        return 2

    start = time.time()
    scratch = args.keep or tempfile.mkdtemp(prefix="mutation-check-")
    os.makedirs(scratch, exist_ok=True)
    source = os.path.join(scratch, "source")
    build_dir = os.path.join(scratch, "build")
    try:
        copy_tree(ROOT, source)
        if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
            configured = run(["cmake", "-S", source, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                              "-DKESTRUM_BUILD_TOOLS=OFF", "-DKESTRUM_BUILD_BENCHMARKS=OFF"], scratch)
            if configured.returncode != 0:
                print(configured.stdout + configured.stderr, file=sys.stderr)
                return 2
        built = build(build_dir, tests, args.jobs)
        if built.returncode != 0:
            print("mutation check: the unmutated tree does not build\n" + built.stdout + built.stderr,
                  file=sys.stderr)
            return 2
        failing = run_tests(build_dir, tests, args.jobs)
        if failing:
            print("mutation check: %s fails on the unmutated tree" % failing, file=sys.stderr)
            return 2
        print("mutation check: %d mutations, tests %s (set-up %.0f s)" %
              (len(selected), ", ".join(tests), time.time() - start), flush=True)

        survivors, broken = [], []
        for n, m in enumerate(selected, 1):
            path = os.path.join(source, m.path)
            with open(path) as f:
                text = f.read()
            t0 = time.time()
            try:
                with open(path, "w") as f:
                    f.write(text.replace(m.original, m.replacement, 1))
                built = build(build_dir, tests, args.jobs)
                if built.returncode != 0:
                    broken.append(m)
                    verdict = "DOES NOT BUILD"
                else:
                    killer = run_tests(build_dir, tests, args.jobs)
                    verdict = "killed by " + killer if killer else "SURVIVED"
                    if not killer:
                        survivors.append(m)
            finally:
                with open(path, "w") as f:
                    f.write(text)
            print("[%3d/%d] %-14s %5.1f s  %s\n          - %s\n          + %s" %
                  (n, len(selected), verdict if verdict.startswith(("SURV", "DOES")) else "killed",
                   time.time() - t0, m.label() + ("" if not verdict.startswith("killed") else ": " + verdict),
                   m.original.strip(), m.replacement.strip()), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)

    print("mutation check: %d killed, %d survived, %d did not build, in %.0f s" %
          (len(selected) - len(survivors) - len(broken), len(survivors), len(broken), time.time() - start))
    for m in survivors:
        print("  SURVIVED: %s\n    - %s\n    + %s" % (m.label(), m.original.strip(), m.replacement.strip()))
    for m in broken:
        print("  DOES NOT BUILD: %s\n    + %s" % (m.label(), m.replacement.strip()))
    return 1 if survivors or broken else 0


if __name__ == "__main__":
    sys.exit(main())
