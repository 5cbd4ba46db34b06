#!/usr/bin/env python3
"""docs/CODEMAP.md names every source file of the repository (by its path, or by a
pattern such as tests/platform/*_test.cpp) and nothing that is not there.
  code_map_test.py SOURCE_DIR"""
import fnmatch
import os
import re
import sys

root = os.path.realpath(sys.argv[1])
SOURCE = re.compile(r"\.(cpp|h|inc|in|py|sh|cmake)$|^CMakeLists\.txt$|^kit$|^run$")

entries = []
for line in open(os.path.join(root, "docs", "CODEMAP.md"), encoding="utf-8"):
    m = re.match(r"- ((?:`[^`]+`(?:, )?)+):", line)
    if not m:
        continue
    names = re.findall(r"`([^`]+)`", m.group(1))
    folder = os.path.dirname(names[0])
    # Later names on a line without a folder are beside the first.
    entries += [n if "/" in n or not folder else folder + "/" + n for n in names]

files, everything = [], []
for top, dirs, names in os.walk(root):
    rel = os.path.relpath(top, root)
    dirs[:] = [d for d in dirs if not d.startswith(".git") and d != "__pycache__"
               and not (rel == "." and d.startswith("build"))]
    paths = [os.path.normpath(os.path.join(rel, n)) for n in names]
    everything += paths
    files += [p for p in paths if SOURCE.search(os.path.basename(p)) and (p == ".ci/run" or not p.endswith("run"))]

bad = 0
for f in sorted(files):
    if not any(fnmatch.fnmatch(f, e) for e in entries):
        print("docs/CODEMAP.md has no line for %s" % f)
        bad += 1
for e in entries:
    if not any(fnmatch.fnmatch(f, e) for f in everything):
        print("docs/CODEMAP.md names %s, which is not there" % e)
        bad += 1
print("%d source files, %d problems" % (len(files), bad))
sys.exit(1 if bad else 0)
