"""Timing helpers shared by the benchmarks (run as scripts from this folder)."""

from __future__ import annotations

import statistics
import time
from pathlib import Path
from typing import Callable, TypeVar

T = TypeVar("T")


def median_time(action: Callable[[], T], runs: int) -> tuple[float, T]:
    """The median of `runs` timings of `action`, in seconds, and its last result."""
    samples = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = action()
        samples.append(time.perf_counter() - start)
    return statistics.median(samples), result  # type: ignore[return-value]


def write_only(path: Path, size: int) -> Callable[[], None]:
    """The baseline of merely writing `size` bytes to `path`."""
    payload = b"\0" * size
    return lambda: path.write_bytes(payload)
