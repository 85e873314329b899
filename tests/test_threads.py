"""Calls on several threads: each call's progress reaches only its own callback, and the
companion module's long calls let other Python threads run meanwhile."""

from __future__ import annotations

import threading
import time
from collections.abc import Callable
from pathlib import Path

import pytest

from corvalith import _corvalith_ext as ext
from corvalith import _progress, export, fourier, sample

BOX = ((0.0, 0.0, 0.0), (0.004, 0.004, 0.004))
CUBE = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
TWO_PHASES = "Boral (65% Al-35% B4C)"  # sampled voxel by voxel, unlike a one-phase entry


def run_together(*actions: Callable[[], object]) -> None:
    """Runs the actions on threads of their own, started together; re-raises the first failure."""
    start = threading.Barrier(len(actions))
    failures: list[BaseException] = []

    def run(action: Callable[[], object]) -> None:
        start.wait()
        try:
            action()
        except BaseException as error:  # noqa: BLE001 - handed to the test's thread
            failures.append(error)

    threads = [threading.Thread(target=run, args=(action,)) for action in actions]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]


def test_each_thread_reports_only_into_its_own_callback(tmp_path: Path) -> None:
    seen: dict[str, set[int]] = {"export": set(), "bake": set()}
    runs: dict[str, int] = {}

    def recorder(label: str) -> Callable[[int, int], None]:
        def record(done: int, total: int) -> None:
            seen[label].add(threading.get_ident())

        return record

    def exporting() -> None:
        runs["export"] = threading.get_ident()
        for _ in range(5):
            export.export_obj("Fe", tmp_path / "fe.obj", BOX, 0.0001, progress=recorder("export"))

    def baking() -> None:
        runs["bake"] = threading.get_ident()
        for _ in range(5):
            fourier.bake_fourier("Fe", "Density_kg_m3", BOX, (48, 48, 48), progress=recorder("bake"))
            sample.property_grid(TWO_PHASES, "Density_kg_m3", CUBE, 1 / 100)  # no callback of its own

    run_together(exporting, baking)
    assert seen == {"export": {runs["export"]}, "bake": {runs["bake"]}}


def test_leaving_a_call_puts_back_the_callback_set_before() -> None:
    def outer(done: int, total: int) -> None: ...
    def inner(done: int, total: int) -> None: ...

    assert ext.set_progress(outer) is None
    try:
        with _progress.reporting(inner, 1):
            forwarder = ext.set_progress(None)  # what passes the engine's reports on to `inner`
            assert forwarder not in (None, outer)
            ext.set_progress(forwarder)
        assert ext.set_progress(None) is outer
    finally:
        ext.set_progress(None)


def wakeups_while(action: Callable[[], object]) -> int:
    """How often a thread that sleeps 1 ms at a time woke up and ran Python code while `action`
    ran on the calling thread."""
    wakeups = [0]
    stop = threading.Event()

    def tick() -> None:
        while not stop.is_set():
            time.sleep(0.001)
            wakeups[0] += 1

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        time.sleep(0.01)
        before = wakeups[0]
        action()
        return wakeups[0] - before
    finally:
        stop.set()
        ticker.join()


@pytest.mark.parametrize(
    "action",
    [
        lambda: sample.property_grid(TWO_PHASES, "Density_kg_m3", CUBE, 1 / 300),
        lambda: sample.phase_grid(TWO_PHASES, CUBE, 1 / 300),
    ],
    ids=["property_grid", "phase_grid"],
)
def test_other_threads_run_while_a_grid_is_computed(action: Callable[[], object]) -> None:
    # Held throughout, the lock would let the ticker wake about once in the grid's 0.3 s;
    # released, it wakes every few milliseconds even on a busy machine.
    assert wakeups_while(action) >= 10


def test_a_callback_raising_stops_a_grid_computed_without_the_lock() -> None:
    class Stop(Exception):
        pass

    def stop(done: int, total: int) -> None:
        if done:
            raise Stop(threading.get_ident())

    previous = ext.set_progress(stop)
    try:
        with pytest.raises(Stop) as caught:
            ext.property_grid(TWO_PHASES, "Density_kg_m3", CUBE, 1 / 300)
    finally:
        ext.set_progress(previous)
    assert caught.value.args == (threading.get_ident(),)
