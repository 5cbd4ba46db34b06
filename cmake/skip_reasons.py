#!/usr/bin/env python3
"""Prints each skipped test of a ctest run with the reason its output gives: the text after
GoogleTest's "Skipped" line, else the last line that speaks of a skip, else its last line.
  skip_reasons.py CTEST_JUNIT_XML"""
import sys
import xml.etree.ElementTree as ET


def reason(output):
    lines = [l.strip() for l in output.splitlines() if l.strip()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines) and not lines[i + 1].startswith("["):
            return lines[i + 1]
    told = [l for l in lines if "skip" in l.lower() or "missing" in l.lower() or "not installed" in l.lower()]
    return (told or lines or ["(it said nothing)"])[-1]


try:
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ET.ParseError) as e:
    print("kit: no test results to read the skips from (%s)" % e)
    sys.exit(0)
skipped = [(c.get("name"), reason(c.findtext("system-out") or "")) for c in cases if c.find("skipped") is not None]
if skipped:
    print("\nSkipped, and why:")
    for name, why in skipped:
        print("  %s: %s" % (name, why))
