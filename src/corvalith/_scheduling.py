"""Running many independent pieces of work on the current Dask scheduler (a distributed `Client`
when one is the default, else dask's configured local scheduler), or one after another in this
thread when Dask is not installed or the work already runs inside a piece of a larger job."""

from __future__ import annotations

import importlib
import sys
import threading
from collections.abc import Callable, Iterator, Sequence
from contextlib import contextmanager
from typing import Any, TypeVar

Item = TypeVar("Item")
Outcome = TypeVar("Outcome")

_inside = threading.local()


@contextmanager
def serially() -> Iterator[None]:
    """Work started in this thread within the block runs in the thread itself: it is already one
    piece of a job spread over the scheduler, which would otherwise wait on itself."""
    previous = getattr(_inside, "serial", False)
    _inside.serial = True
    try:
        yield
    finally:
        _inside.serial = previous


def _default_client() -> Any:
    """The distributed client dask uses by default, if distributed is in use at all."""
    if "distributed" not in sys.modules:
        return None
    distributed: Any = importlib.import_module("distributed")  # untyped
    try:
        return distributed.default_client()
    except ValueError:  # no client
        return None


def run_all(
    work: Callable[[Item], Outcome], items: Sequence[Item], done: Callable[[int], None]
) -> list[Outcome]:
    """work(item) for every item, in the items' order, computed in any order and on any worker;
    `done` hears the count of finished items after each, in this thread. The first failure is
    raised, and the pieces not yet started are dropped."""
    if getattr(_inside, "serial", False):
        return _in_this_thread(work, items, done)
    try:
        import dask
    except ImportError:
        return _in_this_thread(work, items, done)
    client = _default_client()
    if client is not None:
        return _on_client(client, work, items, done)
    return _on_local_scheduler(dask, work, items, done)


def _in_this_thread(
    work: Callable[[Item], Outcome], items: Sequence[Item], done: Callable[[int], None]
) -> list[Outcome]:
    outcomes = []
    for count, item in enumerate(items, 1):
        outcomes.append(work(item))
        done(count)
    return outcomes


def _on_client(
    client: Any, work: Callable[[Item], Outcome], items: Sequence[Item], done: Callable[[int], None]
) -> list[Outcome]:
    distributed: Any = importlib.import_module("distributed")  # untyped
    futures = client.map(work, list(items), pure=False)
    try:
        for count, future in enumerate(distributed.as_completed(futures), 1):
            future.result()
            done(count)
        return [future.result() for future in futures]
    finally:
        client.cancel(futures)


def _on_local_scheduler(
    dask: Any, work: Callable[[Item], Outcome], items: Sequence[Item], done: Callable[[int], None]
) -> list[Outcome]:
    callbacks: Any = importlib.import_module("dask.callbacks")  # untyped
    tasks = [dask.delayed(work, pure=False)(item) for item in items]
    finished = [0]

    def posttask(key: object, result: object, dsk: object, state: object, worker_id: object) -> None:
        finished[0] = min(finished[0] + 1, len(tasks))
        done(finished[0])

    with callbacks.Callback(posttask=posttask):
        return list(dask.compute(*tasks))
