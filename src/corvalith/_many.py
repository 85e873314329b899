"""One export per entry, run as independent pieces of work on the current Dask scheduler (see
_scheduling): a failing entry is reported by name and the others go on."""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import Any, Callable, SupportsFloat

from corvalith import _checks, _progress, _scheduling
from corvalith._checks import BoundsLike, PathLike
from corvalith._progress import Progress


@dataclass
class ExportReport:
    """What :func:`export_many` wrote, by entry name (what each writer returned), and what
    failed, by entry name (the exception)."""

    written: dict[str, Any] = field(default_factory=dict)
    failed: dict[str, BaseException] = field(default_factory=dict)


@dataclass(frozen=True)
class _OneExport:
    write: Callable[..., Any]
    folder: str
    suffix: str
    bounds: Any
    voxel_size: Any
    options: dict[str, Any]

    def __call__(self, name: str) -> tuple[str, Any, BaseException | None]:
        try:
            path = os.path.join(self.folder, _checks.file_stem(name) + self.suffix)
            # This export is already one piece of the batch: its own chunks run here.
            with _scheduling.serially():
                return name, self.write(name, path, self.bounds, self.voxel_size, **self.options), None
        except Exception as error:
            return name, None, error


def export_each(
    write: Callable[..., Any],
    names: Any,
    folder: PathLike,
    suffix: str,
    bounds: BoundsLike | None,
    voxel_size: SupportsFloat | None,
    progress: Progress | None,
    options: dict[str, Any],
) -> ExportReport:
    """Runs ``write(name, <folder>/<name><suffix>, bounds, voxel_size, **options)`` for each entry
    of `names` as one piece of work on the current scheduler; the body of ``export.export_many``."""
    wanted = [_checks.entry_name(name) for name in ([names] if isinstance(names, str) else list(names))]
    target = _checks.path(folder, "folder")
    if not isinstance(suffix, str) or not suffix.startswith("."):
        raise ValueError(f"suffix must be a file suffix such as '.zarr', got {suffix!r}")
    report = _progress.callback(progress)
    os.makedirs(target, exist_ok=True)
    entries = list(dict.fromkeys(wanted))

    def finished(done: int) -> None:
        if report is not None:
            report(done, len(entries))

    with _progress.reporting(report, len(entries), from_engine=False):
        outcomes = _scheduling.run_all(_OneExport(write, target, suffix, bounds, voxel_size, options), entries, finished)
    result = ExportReport()
    for name, written, error in outcomes:
        if error is None:
            result.written[name] = written
        else:
            result.failed[name] = error
    return result
