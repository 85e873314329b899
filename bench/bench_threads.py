"""Threads and progress.

- Progress: an OBJ export of a two-phase material with a callback that sleeps 5 ms on every
  report, beside the same export without a callback (anchor). The engine waits many times as
  long as the callback took before it reports again, so the ratio stays near 1 (the goal is at
  most 1.10), and the processor time of the work is unchanged.
- Two threads, each computing property_grid of the same size, beside computing both grids one
  after the other on one thread (anchor): the companion module releases the interpreter lock
  for the engine's work, so on two free cores the ratio is about 0.5.
"""

from __future__ import annotations

import sys
import tempfile
import threading
import time
from pathlib import Path

from corvalith import export, sample
from timing import median_time

NAME = "Boral (65% Al-35% B4C)"
CUBE = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
RUNS = 5


def line(label: str, ours: float, anchor: float) -> None:
    print(f"{label}: ours {ours * 1e3:8.1f} ms | anchor {anchor * 1e3:8.1f} ms | ratio {ours / anchor:5.2f}")


def progress_cost(directory: Path) -> float:
    def slow(done: int, total: int) -> None:
        time.sleep(0.005)

    target = directory / "boral.obj"
    cpu_before = time.process_time()
    plain, _ = median_time(lambda: export.export_obj(NAME, target, CUBE, 1 / 160), RUNS)
    cpu_middle = time.process_time()
    with_callback, _ = median_time(lambda: export.export_obj(NAME, target, CUBE, 1 / 160, progress=slow), RUNS)
    cpu_after = time.process_time()
    line("OBJ export 160^3 with a 5 ms callback vs none", with_callback, plain)
    # The processor time of the work alone, which a busy machine does not blur: the sleeping
    # callback should leave it unchanged.
    line("  processor time of the same", (cpu_after - cpu_middle) / RUNS, (cpu_middle - cpu_before) / RUNS)
    return with_callback / plain


def two_threads() -> float:
    def grid() -> None:
        sample.property_grid(NAME, "Density_kg_m3", CUBE, 1 / 300)

    def both_at_once() -> None:
        threads = [threading.Thread(target=grid) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    cpu_before = time.process_time()
    serial, _ = median_time(lambda: (grid(), grid()), RUNS)
    cpu_middle = time.process_time()
    parallel, _ = median_time(both_at_once, RUNS)
    cpu_after = time.process_time()
    line("two property_grid 300^3 on two threads vs one after the other", parallel, serial)
    # On a busy machine the wall times say little; processor time per wall second above 1 shows
    # the two threads computing at the same time.
    print(f"processor seconds per wall second: two threads {(cpu_after - cpu_middle) / (RUNS * parallel):.2f} | "
          f"one after the other {(cpu_middle - cpu_before) / (RUNS * serial):.2f}")
    return parallel / serial


def main() -> int:
    with tempfile.TemporaryDirectory() as directory:
        cost = progress_cost(Path(directory))
    share = two_threads()
    return 0 if cost <= 1.10 and share <= 0.6 else 1


if __name__ == "__main__":
    sys.exit(main())
