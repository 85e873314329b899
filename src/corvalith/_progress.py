"""Progress reports for long work: the `progress=` callback the public functions accept.

A callback is called with (work done, total work): once when the work starts and once when it is
complete, whatever the duration, so a caller can always close its display.
"""

from __future__ import annotations

from collections.abc import Callable, Iterator
from contextlib import contextmanager

Progress = Callable[[int, int], object]


def callback(value: object, parameter: str = "progress") -> Progress | None:
    if value is not None and not callable(value):
        raise TypeError(f"{parameter} must be a function taking (done, total), or None, not {type(value).__name__}")
    return value


@contextmanager
def reporting(progress: Progress | None, total: int) -> Iterator[None]:
    """Reports (0, total) on entry and (total, total) when the block completes; a block that fails
    reports no completion. Nothing happens without a callback."""
    if progress is None:
        yield
        return
    progress(0, total)
    yield
    progress(total, total)
