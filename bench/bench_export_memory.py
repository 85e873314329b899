"""Peak memory of a large text export: a two-phase 256 x 256 x 256 voxel grid written as ASCII STL.

Each export runs in a fresh interpreter and its peak resident set is read from getrusage. Prints
that peak beside what the process holds without exporting (interpreter, module and registry) plus
the phase map, the floor of any export, and their difference. With --pythonpath the same export
runs against another build of the package, e.g. one that keeps the whole text in memory.
"""

from __future__ import annotations

import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

NAME = "BenchMemoryDuo"
ENTRY = {"phase_volume_fractions": {"a": 1.0, "b": 1.0}}
SIDE = 256
# Phase cells of four voxels by default: a text of about 2.25 GB.
SCALE_M = 4.0

SETUP = f"""
import json, sys
import corvalith._corvalith_core as core
core.py_save({NAME!r}, {json.dumps(ENTRY)!r}, 'alloy')
"""


def export_code(scale_m: float) -> str:
    box = f"((0, 0, 0), ({SIDE}, {SIDE}, {SIDE}))"
    return f"core.py_export_stl({NAME!r}, sys.argv[1], {box}, 1.0, {scale_m}, False)"


def peak_mib(code: str, out: Path, pythonpath: str | None) -> tuple[float, float]:
    """Peak resident set of a fresh interpreter running `code`, in MiB, and its wall time."""
    env = dict(os.environ)
    if pythonpath:
        env["PYTHONPATH"] = pythonpath
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:  # getrusage of one child, not the sum over every child so far
        os.execve(sys.executable, [sys.executable, "-c", code, str(out)], env)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"the export failed with status {status}")
    return usage.ru_maxrss / 1024, elapsed


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pythonpath", help="PYTHONPATH of another build to measure instead")
    parser.add_argument("--out", help="file to write (default: a temporary file, removed afterwards)")
    parser.add_argument("--scale-m", type=float, default=SCALE_M, help="phase cell size, in voxels")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        out = Path(args.out) if args.out else Path(folder) / "mesh.stl"
        idle, _ = peak_mib(SETUP, out, args.pythonpath)
        peak, elapsed = peak_mib(SETUP + export_code(args.scale_m), out, args.pythonpath)
        size = out.stat().st_size if out.exists() and out.is_file() else 0
    phase_map = SIDE**3 * 4 / 2**20
    floor = idle + phase_map
    print(f"ASCII STL {SIDE}^3, two phases, cells of {args.scale_m:g} voxels: {size / 2**30:.2f} GiB in {elapsed:.1f} s")
    print(f"  peak resident set  {peak:8.0f} MiB")
    print(f"  floor              {floor:8.0f} MiB  (interpreter and module {idle:.0f} + phase map {phase_map:.0f})")
    print(f"  above the floor    {peak - floor:8.0f} MiB")


if __name__ == "__main__":
    main()
