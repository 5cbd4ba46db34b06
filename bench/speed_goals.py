#!/usr/bin/env python3
"""Prints the speed goals' ratios from the benchmarks' JSON results, each against its goal."""
import json
import sys
from pathlib import Path

# (file, benchmark name prefix, counter, what it is, goal, at least?): one row a goal, each
# measured on art the benchmarks make, so that a fresh clone measures every one. A
# subsystem's benchmark adds its own row here.
GOALS = [
    ("console_bench", "BM_ConsoleBoardArt", "speed_vs_libvterm",
     "ANSI console against libvterm, board art (small files, dense in colour)", 10.0, True),
    ("console_bench", "BM_ConsoleConvertedArt", "speed_vs_libvterm",
     "ANSI console against libvterm, art converted to LF line ends", 10.0, True),
    ("console_bench", "BM_ConsoleShortRows", "speed_vs_libvterm",
     "ANSI console against libvterm, tall art of short rows", 10.0, True),
    ("console_bench", "BM_ConsoleWideAgainstNarrow", "speed_160_vs_80",
     "ANSI console at 160 columns, its speed per byte against 80 columns'", 0.9, True),
    ("platform_bench", "anstypeAgainstIconvOnAPty", "ratio",
     "anstype into a pty, its time against iconv -f CP437 -t UTF-8's", 1.5, False),
    ("packview_bench", "BM_DecompileAgainstCat", "speed_vs_cat",
     "packview /decompile, its speed against cat's", 0.9, True),
    ("packview_bench", "BM_JunkPackAgainstCat", "time_vs_cat",
     "packview refusing 50 MB of junk, its time against cat reading it", 1.0, False),
    ("picture_bench", "BM_PngAgainstTheUsualRenderer", "speed_vs_ansilove",
     "anstype --png against ansilove, one process per file of board art", 3.0, True),
    ("picture_bench", "BM_PngPeakMemoryTallAgainstShort", "tall_vs_short_rss",
     "anstype --png's peak memory on 10,000 rows against 25 rows", 2.0, False),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "rate_vs_nominal",
     "ansidoor --baud 2400 on a screen of real art, the caller's mean rate against 240 B/s", 0.98, True),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "largest_gap_vs_20ms",
     "ansidoor --baud 2400, the largest gap between two of the caller's bytes against 20 ms", 1.0, False),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "cpu_vs_2pct",
     "ansidoor --baud 2400, the door's CPU while it paces against 2% of a core", 1.0, False),
    ("pace_bench", "BM_PaceAnstype/2400/", "rate_vs_nominal",
     "anstype --baud 2400 on a pty, the rate its run reached against 240 B/s", 0.98, True),
    ("pace_bench", "BM_PaceAnstype/2400/", "cpu_vs_2pct",
     "anstype --baud 2400, its CPU against 2% of a core", 1.0, False),
]
# Shown beside the goals: what they are read against, and the shared art where it is there.
CONTEXT = [
    ("console_bench", "BM_ConsoleSharedArt/", "speed_vs_libvterm", "ANSI console against libvterm, the shared art as it is"),
    ("console_bench", "BM_ConsoleSharedArtConverted", "speed_vs_libvterm",
     "ANSI console against libvterm, the shared art converted to LF line ends"),
    ("platform_bench", "anstypeAgainstIconvOnSharedArt", "ratio", "anstype into a pty on the shared art, against iconv"),
    ("picture_bench", "BM_PngSharedArtAgainstTheUsualRenderer", "speed_vs_ansilove",
     "anstype --png against ansilove, one process per file of the shared art"),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "floor_cpu_vs_2pct",
     "a bare paced sender at 2400 on the same socket (the door's floor), its CPU against 2% of a core"),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "wakes_cpu_vs_2pct",
     "240 timed wakes a second and nothing else, their CPU against 2% of a core"),
    ("pace_bench", "BM_PaceDoorCaller/2400/", "cpu_vs_floor", "ansidoor --baud 2400, its CPU against the bare sender's"),
    ("packview_bench", "BM_DecompileAgainstCat", "speed_vs_dd", "packview /decompile, its speed against dd bs=1M's"),
    ("packview_bench", "BM_DecompileAgainstCat", "dd_speed_vs_cat", "dd bs=1M, its speed against cat's"),
] + [
    # The pace above 2400, beside its goals at 2400.
    row
    for rate in (9600, 38400)
    for row in (
        ("pace_bench", f"BM_PaceDoorCaller/{rate}/", "rate_vs_nominal",
         f"ansidoor --baud {rate}, the caller's mean rate against the nominal"),
        ("pace_bench", f"BM_PaceDoorCaller/{rate}/", "largest_gap_vs_20ms",
         f"ansidoor --baud {rate}, the caller's largest gap against 20 ms"),
        ("pace_bench", f"BM_PaceDoorCaller/{rate}/", "cpu_vs_2pct",
         f"ansidoor --baud {rate}, the door's CPU against 2% of a core"),
        ("pace_bench", f"BM_PaceAnstype/{rate}/", "rate_vs_nominal",
         f"anstype --baud {rate}, the rate reached against the nominal"),
        ("pace_bench", f"BM_PaceAnstype/{rate}/", "cpu_vs_2pct", f"anstype --baud {rate}, its CPU against 2% of a core"),
    )
]


def counter(results, file, prefix, name):
    path = results / f"{file}.json"
    if not path.exists():
        return None
    for b in json.loads(path.read_text()).get("benchmarks", []):
        if b.get("name", "").startswith(prefix) and name in b and not b.get("error_occurred"):
            return float(b[name])
    return None


def main():
    results = Path(sys.argv[1])
    print("\nspeed goals, each a ratio measured side by side in this run:")
    for file, prefix, name, what, goal, atLeast in GOALS:
        v = counter(results, file, prefix, name)
        if v is None:
            print(f"  {what}: not measured (its benchmark says why)")
            continue
        met = v >= goal if atLeast else v <= goal
        print(f"  {what}: {v:.2f}x, goal {'at least' if atLeast else 'at most'} {goal:g}x"
              f" ({'met' if met else 'NOT met'})")
    for file, prefix, name, what in CONTEXT:
        v = counter(results, file, prefix, name)
        if v is not None:
            print(f"  {what}: {v:.2f}x")


if __name__ == "__main__":
    main()
