"""The Dask scheduler a command's chunks and entries run on, and the export-many command."""

from __future__ import annotations

import argparse
import importlib
from collections.abc import Iterator
from contextlib import contextmanager
from typing import Any

from corvalith.cli import _parsing
from corvalith.cli._output import Output, ProgressBar, error_message
from corvalith.export import export_many

LOCAL_SCHEDULERS = ("threads", "processes")
SCHEDULER_HELP = "run on Dask: threads, processes, or a distributed scheduler's ADDRESS such as tcp://host:8786"


def add_scheduler_option(command: argparse.ArgumentParser) -> None:
    command.add_argument("--scheduler", metavar="threads|processes|ADDRESS", help=SCHEDULER_HELP)


@contextmanager
def scheduler(choice: str | None) -> Iterator[None]:
    """Makes `choice` dask's scheduler within the block; a distributed address gets a client that
    is closed at the end. Without a choice, dask's own default holds (or no Dask at all)."""
    if choice is None:
        yield
        return
    try:
        import dask
    except ImportError:
        raise _parsing.UsageError("--scheduler needs Dask: pip install 'corvalith[dask]'") from None
    if choice in LOCAL_SCHEDULERS:
        with dask.config.set(scheduler=choice):
            yield
        return
    if "://" not in choice:
        raise _parsing.UsageError(
            f"--scheduler must be threads, processes or an address such as tcp://host:8786, got {choice!r}")
    try:
        distributed: Any = importlib.import_module("distributed")  # untyped
    except ImportError:
        raise _parsing.UsageError("--scheduler ADDRESS needs dask.distributed: pip install distributed") from None
    with distributed.Client(choice, set_as_default=True):
        yield


def export_entries(args: argparse.Namespace) -> Output:
    options: dict[str, Any] = {}
    if args.scale_m is not None:
        options["scale_m"] = args.scale_m
    if args.properties is not None:
        options["properties"] = args.properties
    if args.chunks is not None:
        options["chunks"] = args.chunks
    with scheduler(args.scheduler), ProgressBar(f"writing to {args.folder}") as bar:
        report = export_many(args.names, args.folder, args.suffix, args.bounds, args.voxel, progress=bar, **options)
    lines = [f"wrote {path}" for path in report.written.values()]
    failed = {name: error_message(error) for name, error in report.failed.items()}
    lines += [f"failed {name}: {message}" for name, message in failed.items()]
    data = {"written": report.written, "failed": failed}
    problem = f"{len(report.failed)} of {len(report.written) + len(report.failed)} entries failed" if report.failed else None
    return Output(data, "\n".join(lines), problem)


def register(commands: Any, common: argparse.ArgumentParser) -> None:
    command = commands.add_parser(
        "export-many", parents=[common], help="export several entries at once, one file or store per entry")
    command.add_argument("names", nargs="+", metavar="NAME", help="the entries' exact names")
    command.add_argument("--folder", required=True, help="the folder to write <NAME><SUFFIX> into")
    command.add_argument("--suffix", required=True, help="the format, by file suffix, such as .zarr or .vti")
    command.add_argument("--bounds", type=_parsing.box, metavar="X0,Y0,Z0,X1,Y1,Z1",
                         help="the box in metres, two corners X0,Y0,Z0,X1,Y1,Z1")
    command.add_argument("--voxel", type=_parsing.number, metavar="S", help="the voxel edge in metres")
    command.add_argument("--scale-m", type=_parsing.number, metavar="S", help="the observation scale in metres")
    command.add_argument("--properties", type=_parsing.names, metavar="A,B", help="properties to write (volumes)")
    command.add_argument("--chunks", type=_parsing.whole, metavar="N", help="voxels per chunk edge (.zarr)")
    add_scheduler_option(command)
    command.set_defaults(run=export_entries)
