#!/usr/bin/env python3
"""The platform's layers and the door kit above them: every library compiles with only its
own folder and those of the layers below on its include path, so a header of a higher
layer cannot be found from a lower one. For each layer, every one of its own headers must
compile alone on that path, and every header of a higher layer must not be found.

Usage: layers_test.py CXX NAME=DIR:INCLUDES... (bottom layer first; INCLUDES ';'-separated)
"""
import pathlib
import subprocess
import sys
import tempfile


def compiles(cxx, includes, header, work):
    probe = work / "probe.cpp"
    probe.write_text(f'#include "{header}"\n')
    flags = ["-std=c++20", "-fsyntax-only"] + [f"-I{d}" for d in includes]
    run = subprocess.run([cxx, *flags, str(probe)], capture_output=True, text=True)
    return run.returncode == 0, run.stderr


def main():
    cxx = sys.argv[1]
    layers = []
    for arg in sys.argv[2:]:
        name, rest = arg.split("=", 1)
        folder, includes = rest.split(":", 1)
        headers = sorted(p.name for p in pathlib.Path(folder).glob("*.h"))
        layers.append((name, [d for d in includes.split(";") if d], headers))
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for i, (name, includes, own) in enumerate(layers):
            for header in own:
                ok, err = compiles(cxx, includes, header, work)
                if not ok:
                    faults.append(f"{name}: its own {header} does not compile: {err.strip()[:300]}")
            for upper, _, headers in layers[i + 1:]:
                for header in headers:
                    ok, err = compiles(cxx, includes, header, work)
                    if ok or "No such file" not in err and "not found" not in err:
                        faults.append(f"{name} can reach {upper}'s {header}")
    for fault in faults:
        print(fault)
    print(f"{len(layers)} layers checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
