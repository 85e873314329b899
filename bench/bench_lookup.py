"""Lenient py_get lookups (key without case, symbol, alias) against an exact-key py_get.

For 1,000 and 100,000 saved entries (each size in a fresh interpreter, since the registry cannot
be cleared) prints the time per py_get of each kind of match, the same lookup done by a
plain-Python linear scan through the same stages (tests/reference/lookup.py, the baseline),
their ratio, and our time relative to the exact-key lookup. The lenient kinds should cost about what the exact key costs,
at either size.

    python bench/bench_lookup.py            # both sizes
    python bench/bench_lookup.py 20000      # other sizes
"""

from __future__ import annotations

import json
import subprocess
import sys
import timeit
from pathlib import Path
from typing import Any, Callable

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from reference.lookup import TIERS, LinearScan  # noqa: E402

SIZES = [1_000, 100_000]
OUR_CALLS = 2_000
OUR_REPEATS = 9
BASELINE_SECONDS = 0.3  # per measurement, at least one call
BASELINE_REPEATS = 3


def entry(index: int) -> dict[str, Any]:
    sheet: dict[str, Any] = {f"Property{p}_unit": index * 0.5 + p for p in range(8)}
    sheet.update(Symbol=f"Sy{index}", Aliases=[f"Alias{index}", f"Other name {index}"], Phase="solid")
    return sheet


def queries(count: int) -> dict[str, str]:
    # An entry of the last tier, half-way through, so a scan visits every tier before it.
    target = (count // 2) // len(TIERS) * len(TIERS) + len(TIERS) - 1
    return {
        "exact key": f"Bench{target}",
        "key without case": f"BENCH{target}",
        "symbol": f"Sy{target}",
        "symbol without case": f"SY{target}",
        "alias": f"Alias{target}",
        "alias without case": f"ALIAS{target}",
        "no match (KeyError)": "NoSuchEntry",
    }


def best_per_call_us(calls: dict[str, Callable[[], Any]], number: dict[str, int], repeats: int) -> dict[str, float]:
    """The best of several rounds; each round times every kind once, so load from other processes on
    the machine spreads over all kinds instead of skewing one of them."""
    best = dict.fromkeys(calls, float("inf"))
    for _ in range(repeats):
        for kind, call in calls.items():
            best[kind] = min(best[kind], timeit.timeit(call, number=number[kind]) / number[kind] * 1e6)
    return best


def measure(count: int) -> dict[str, tuple[float, float]]:
    """Runs in the worker interpreter: fills the registry, times every query both ways."""
    import corvalith._corvalith_core as core

    scan = LinearScan()
    for index in range(count):
        sheet = entry(index)
        tier = index % len(TIERS)
        core.py_save(f"Bench{index}", json.dumps(sheet), TIERS[tier])
        scan.save(f"Bench{index}", sheet, TIERS[tier])

    def swallow(function: Callable[[str], Any], spec: str) -> Callable[[], None]:
        def call() -> None:
            try:
                function(spec)
            except KeyError:
                pass
        return call

    ours = {kind: swallow(core.py_get, spec) for kind, spec in queries(count).items()}
    baseline = {kind: swallow(scan.resolve, spec) for kind, spec in queries(count).items()}
    for kind, spec in queries(count).items():
        if kind != "no match (KeyError)":
            assert core.py_get(spec) == scan.resolve(spec), kind
    # A scan that takes longer than BASELINE_SECONDS is timed once: it is far too slow to be skewed.
    first_call_us = {kind: timeit.timeit(call, number=1) * 1e6 for kind, call in baseline.items()}
    quick = {kind: call for kind, call in baseline.items() if first_call_us[kind] < BASELINE_SECONDS * 1e6}
    number = {kind: min(OUR_CALLS, int(BASELINE_SECONDS * 1e6 / max(first_call_us[kind], 1.0))) for kind in quick}
    baseline_times = first_call_us | best_per_call_us(quick, number, BASELINE_REPEATS)
    our_times = best_per_call_us(ours, dict.fromkeys(ours, OUR_CALLS), OUR_REPEATS)
    return {kind: (our_times[kind], baseline_times[kind]) for kind in ours}


def run_worker(count: int) -> dict[str, tuple[float, float]]:
    done = subprocess.run([sys.executable, __file__, "--worker", str(count)], capture_output=True, text=True,
                          check=True)
    return {kind: tuple(pair) for kind, pair in json.loads(done.stdout).items()}


def main() -> None:
    if len(sys.argv) == 3 and sys.argv[1] == "--worker":
        print(json.dumps(measure(int(sys.argv[2]))))
        return
    sizes = [int(arg) for arg in sys.argv[1:]] or SIZES
    by_size = {count: run_worker(count) for count in sizes}

    print("py_get per call (µs); baseline = plain-Python linear scan through the same stages")
    header = f"{'entries':>8}  {'match':<20} {'ours':>8} {'baseline':>11} {'baseline/ours':>14} {'ours/exact':>11}"
    print(header)
    for count, results in by_size.items():
        exact = results["exact key"][0]
        for kind, (ours, baseline) in results.items():
            print(f"{count:>8}  {kind:<20} {ours:>8.2f} {baseline:>11.2f} {baseline / ours:>13.1f}x "
                  f"{ours / exact:>10.2f}x")
    if len(sizes) > 1:
        small, large = sizes[0], sizes[-1]
        print(f"\ngrowth of our time from {small} to {large} entries:")
        for kind in by_size[small]:
            print(f"  {kind:<20} {by_size[large][kind][0] / by_size[small][kind][0]:.2f}x")


if __name__ == "__main__":
    main()
