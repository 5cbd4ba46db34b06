#!/usr/bin/env python3
"""Every relative link of the README and docs/ leads to a file or folder inside the
repository, so that a fresh clone reads them whole.
  doc_links_test.py SOURCE_DIR"""
import glob
import os
import re
import sys

root = os.path.realpath(sys.argv[1])
bad = 0
pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
for page in pages:
    for target in re.findall(r"\]\(([^)\s]+)\)", open(page, encoding="utf-8").read()):
        if re.match(r"[a-z]+:", target) or target.startswith("#"):
            continue
        path = os.path.realpath(os.path.join(os.path.dirname(page), target.split("#")[0]))
        if not path.startswith(root + os.sep) or not os.path.exists(path):
            print("%s: %s does not lead inside the repository" % (os.path.relpath(page, root), target))
            bad += 1
print("%d broken links in %d pages" % (bad, len(pages)))
sys.exit(1 if bad else 0)
