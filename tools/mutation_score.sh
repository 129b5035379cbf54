#!/bin/bash
# tools/mutation_score.sh [-n N] [-s SEED] [-j JOBS] [-k KNOWN] [--list]
#
# How many small faults in src/ the quick suite catches. It picks N mutants
# at random (seeded, so a run can be repeated): each changes one operator in
# one line of a src/ .cpp or .h, outside comments, strings and preprocessor
# lines (< for <=, == for !=, && for ||, true for false, a ! dropped, + 1 for
# - 1 and the like). Each is applied in a scratch copy of the tree
# (build-mutation/tree, brought up to date with the working tree at the
# start), built incrementally in build-mutation/build, and the tests of
# make quick are run; a mutant that makes one fail is killed, one that does
# not build is not counted. It prints each result as it comes, then
# killed/total and the survivors (file:line and the change).
#
# Some changes alter nothing a person or a file could see (equivalent
# mutants). Those a developer has looked at are listed in KNOWN
# (tools/mutation_equivalents.txt by default), one a line as
#   path|the line's text, trimmed|old->new
# and counted apart: the score is killed / (total - equivalent).
#
# A tool for developers, not for CI: it needs python3, which a fresh Debian
# does not have, and takes some seconds a mutant. Only one run at a time:
# it owns build-mutation/.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PYTHON'
import argparse, os, random, re, shutil, subprocess, sys, time

parser = argparse.ArgumentParser(prog="tools/mutation_score.sh")
parser.add_argument("-n", type=int, default=60, help="mutants to try")
parser.add_argument("-s", "--seed", type=int, default=1)
parser.add_argument("-j", "--jobs", type=int, default=8)
parser.add_argument("-k", "--known", default="tools/mutation_equivalents.txt")
parser.add_argument("--list", action="store_true", help="print the chosen mutants and stop")
args = parser.parse_args()

ROOT = os.getcwd()
SCRATCH = os.path.join(ROOT, "build-mutation")
TREE = os.path.join(SCRATCH, "tree")
BUILD = os.path.join(SCRATCH, "build")

# Each operator and what it becomes. Binary operators are matched with a
# space on each side, as the formatting writes them, which leaves template
# brackets, ->, << and >> alone.
SWAPS = [
    (" <= ", " < "), (" < ", " <= "), (" >= ", " > "), (" > ", " >= "),
    (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
    (" += ", " -= "), (" -= ", " += "),
]
# Matched as patterns: a word, a 1 that is a whole number, a ! that is no !=.
PATTERNS = [
    (r"\btrue\b", "true", "false"), (r"\bfalse\b", "false", "true"),
    (r" \+ 1(?![\w.])", " + 1", " - 1"), (r" - 1(?![\w.])", " - 1", " + 1"),
    (r"!(?!=)", "!", ""),
]


def masked(lines):
    """The lines with comments, string and character literals blanked out,
    and preprocessor lines blanked whole; same lengths as the lines."""
    out, in_block = [], False
    for line in lines:
        chars, i, quote = list(line), 0, None
        if not in_block and line.lstrip().startswith("#"):
            out.append(" " * len(line))
            continue
        while i < len(line):
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    chars[i] = chars[i + 1] = " "
                    in_block = False
                    i += 2
                    continue
                chars[i] = " "
            elif quote:
                if c == "\\":
                    chars[i] = " "
                    if i + 1 < len(line):
                        chars[i + 1] = " "
                    i += 2
                    continue
                if c == quote:
                    quote = None
                else:
                    chars[i] = " "
            elif line.startswith("//", i):
                for k in range(i, len(line)):
                    chars[k] = " "
                break
            elif line.startswith("/*", i):
                chars[i] = chars[i + 1] = " "
                in_block = True
                i += 2
                continue
            elif c in "\"'":
                # A raw string R"(...)" is rare here and left out whole.
                if c == '"' and i > 0 and line[i - 1] == "R":
                    for k in range(i, len(line)):
                        chars[k] = " "
                    break
                quote = c
            i += 1
        out.append("".join(chars))
    return out


def sites():
    """Every (path, line number, column, old, new, the line trimmed) in src/."""
    found = []
    for folder, _, files in sorted(os.walk("src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for number, text in enumerate(masked(lines), 1):
                line = lines[number - 1].strip()
                for old, new in SWAPS:
                    for m in re.finditer(re.escape(old), text):
                        found.append((path, number, m.start(), old, new, line))
                for pattern, old, new in PATTERNS:
                    for m in re.finditer(pattern, text):
                        found.append((path, number, m.start(), old, new, line))
    return found


def known_equivalents():
    known = set()
    if os.path.exists(args.known):
        with open(args.known, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    known.add(line)
    return known


def describe(site):
    path, number, at, old, new, line = site
    return "%s:%d  %r -> %r  in: %s" % (path, number, old.strip(), new.strip(), line)


def key(site):
    path, number, at, old, new, line = site
    return "%s|%s|%s->%s" % (path, line, old.strip(), new.strip())


def refresh_tree():
    """Brings the scratch copy up to the working tree, copying only files
    whose bytes differ so that the build there stays incremental."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], check=True,
                            capture_output=True).stdout.decode().split("\0")
    wanted = {p for p in listed if p and os.path.isfile(p)}
    for path in wanted:
        target = os.path.join(TREE, path)
        with open(path, "rb") as f:
            data = f.read()
        if os.path.exists(target):
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # A new time, never the working tree's: an object built since from
        # the copy's old bytes (a mutant's rebuild) must be rebuilt.
        shutil.copyfile(path, target)
        shutil.copymode(path, target)
    for folder, _, files in os.walk(TREE):
        for name in files:
            path = os.path.relpath(os.path.join(folder, name), TREE)
            if path not in wanted:
                os.remove(os.path.join(folder, name))


def build():
    return subprocess.run(["cmake", "--build", BUILD, "-j", str(args.jobs)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def quick_suite():
    return subprocess.run(["ctest", "-L", "^(core|gui|program)$", "-j", str(args.jobs), "--timeout", "60",
                           "--stop-on-failure"], cwd=BUILD, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


all_sites = sites()
chosen = random.Random(args.seed).sample(all_sites, min(args.n, len(all_sites)))
print("%d mutation sites in src/; %d chosen with seed %d" % (len(all_sites), len(chosen), args.seed), flush=True)
if args.list:
    for site in chosen:
        print(describe(site))
    sys.exit(0)

os.makedirs(TREE, exist_ok=True)
refresh_tree()
if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
    subprocess.run(["cmake", "-S", TREE, "-B", BUILD, "-DDAYSPUR_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
if not build() or not quick_suite():
    sys.exit("the tree does not build or its quick suite fails without any mutant")

known = known_equivalents()
killed, survived, equivalent, broken = [], [], [], []
started = time.time()
for index, site in enumerate(chosen, 1):
    path, number, at, old, new, _ = site
    target = os.path.join(TREE, path)
    with open(target, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    line = lines[number - 1]
    assert line[at:at + len(old)] == old, (path, number)
    lines[number - 1] = line[:at] + new + line[at + len(old):]
    try:
        with open(target, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        if not build():
            outcome, bucket = "does not build", broken
        elif not quick_suite():
            outcome, bucket = "killed", killed
        elif key(site) in known:
            outcome, bucket = "survived (equivalent)", equivalent
        else:
            outcome, bucket = "SURVIVED", survived
    finally:
        with open(target, "w", encoding="utf-8") as f:
            f.write(original)
    bucket.append(site)
    print("[%d/%d] %s: %s" % (index, len(chosen), outcome, describe(site)), flush=True)
build()

counted = len(killed) + len(survived)
print()
print("seed %d, %d mutants: %d killed, %d survived, %d equivalent, %d did not build (%.0f s)"
      % (args.seed, len(chosen), len(killed), len(survived), len(equivalent), len(broken), time.time() - started))
if counted:
    print("score: %d/%d = %.0f%% of the mutants that build and are not known equivalents"
          % (len(killed), counted, 100.0 * len(killed) / counted))
for title, bucket in (("equivalent", equivalent), ("survivors", survived)):
    if bucket:
        print("%s:" % title)
        for site in bucket:
            print("  " + describe(site))
PYTHON
