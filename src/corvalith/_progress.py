"""Progress reports for long work: the `progress=` callback the public functions accept.

A callback is called with (work done, total work): when the work starts, as the engine's long
loops advance (at most every few milliseconds, with the total of the loop under way, so a call
with several stages reports each in turn), and once when the work is complete, whatever the
duration, so a caller can always close its display. An exception it raises stops the work.
"""

from __future__ import annotations

from collections.abc import Callable, Iterator
from contextlib import contextmanager

from corvalith import _corvalith_ext as ext

Progress = Callable[[int, int], object]


def callback(value: object, parameter: str = "progress") -> Progress | None:
    if value is not None and not callable(value):
        raise TypeError(f"{parameter} must be a function taking (done, total), or None, not {type(value).__name__}")
    return value


@contextmanager
def reporting(progress: Progress | None, total: int, *, from_engine: bool = True) -> Iterator[None]:
    """Reports (0, total) on entry, passes on the engine's reports within the block unless
    `from_engine` is False, and reports completion when the block completes (with the total of
    the engine's last report, if there was one); a block that fails reports no completion."""
    if progress is None:
        yield
        return
    latest_total = [total]

    def forward(done: int, whole: int) -> None:
        latest_total[0] = whole
        progress(done, whole)

    progress(0, total)
    # The engine's slot is the calling thread's own; whatever an enclosing call set there is put
    # back on the way out.
    previous = ext.set_progress(forward) if from_engine else None
    try:
        yield
    finally:
        if from_engine:
            ext.set_progress(previous)
    progress(latest_total[0], latest_total[0])
