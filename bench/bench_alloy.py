"""Alloy candidate search: 10**6 candidates against the bundled element datasheets.

Prints candidates per second of `py_optimize_alloy` beside a plain-Python implementation of the
same algorithm (tests/reference/alloy.py, which the tests compare the engine against too). The
Python run is shorter and extrapolated; before timing, both run the same seed and must return
identical lists.
"""

from __future__ import annotations

import argparse
import sys
import time
from collections.abc import Callable
from pathlib import Path
from typing import Any

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from reference.alloy import DEFAULT_POOL, reference_optimize_alloy  # noqa: E402

TARGETS = [
    {"property": "Density_kg_m3", "min_value": 7000.0, "max_value": 8600.0, "weight": 0.001},
    {"property": "SpecificHeat_J_kgK", "min_value": 440.0, "max_value": None, "weight": 0.01},
    {"property": "MeltingPoint_K", "min_value": 1750.0, "max_value": None, "weight": 0.001},
]


def sheet_from_registry(core: Any) -> Callable[[str], Any]:
    def sheet_of(name: str) -> Any:
        try:
            return core.py_data_sheet(name)
        except KeyError:
            return None
    return sheet_of


def main() -> None:
    import corvalith._corvalith_core as core

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--candidates", type=int, default=1_000_000)
    parser.add_argument("--python-candidates", type=int, default=20_000)
    parser.add_argument("--seed", type=int, default=2024)
    options = parser.parse_args()

    sheet_of = sheet_from_registry(core)
    for name in ("Fe", *DEFAULT_POOL):
        if sheet_of(name) is None:
            raise SystemExit(f"the bundled datasheet of {name} is missing")

    check = 2_000
    ours = core.py_optimize_alloy(TARGETS, "Fe", None, check, check, options.seed)
    theirs = reference_optimize_alloy(TARGETS, "Fe", None, check, check, options.seed, sheet_of)
    if ours != theirs:
        raise SystemExit("the engine and the plain-Python search disagree")
    print(f"first {check} candidates: engine and plain Python agree ({len(ours)} kept, identical lists)")

    start = time.perf_counter()
    best = core.py_optimize_alloy(TARGETS, "Fe", None, options.candidates, 5, options.seed)
    engine_seconds = time.perf_counter() - start
    start = time.perf_counter()
    reference_optimize_alloy(TARGETS, "Fe", None, options.python_candidates, 5, options.seed, sheet_of)
    python_seconds = time.perf_counter() - start

    engine_rate = options.candidates / engine_seconds
    python_rate = options.python_candidates / python_seconds
    print(f"best score of {options.candidates} candidates: {best[0]['score']:.6f}" if best else "no candidate kept")
    print(f"py_optimize_alloy : {engine_rate:14,.0f} candidates/s  ({options.candidates} in {engine_seconds:.3f} s)")
    print(f"plain Python      : {python_rate:14,.0f} candidates/s  ({options.python_candidates} in "
          f"{python_seconds:.3f} s; {options.candidates} would take {options.candidates / python_rate:.1f} s)")
    print(f"ratio             : {engine_rate / python_rate:14,.1f}x")


if __name__ == "__main__":
    main()
