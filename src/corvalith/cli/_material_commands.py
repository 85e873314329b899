"""Commands over materials: sample, export, bake and alloy."""

from __future__ import annotations

import argparse
import json
import sys
import warnings
from pathlib import Path
from typing import Any

from corvalith.cli import _dask_commands, _parsing
from corvalith.cli._output import Output, ProgressBar, table
from corvalith.export import WRITERS, export
from corvalith.fourier import bake_fourier, save_bake
from corvalith.optimize import optimize_alloy
from corvalith.sample import sample

# The export options and the file suffixes whose writers take them.
EXPORT_OPTIONS = {
    "ascii": (".stl", ".ply"),
    "per_phase": (".stl",),
    "no_merge": (".glb", ".ply", ".stl"),
    "properties": (".vtk", ".vti", ".zarr", ".hlsl"),
    "mode": (".raw",),
    "chunks": (".zarr",),
}


def sample_value(args: argparse.Namespace) -> Output:
    value = sample(args.name, args.property, at=args.at, scale_m=args.scale_m)
    data = {"name": args.name, "property": args.property, "at": args.at, "scale_m": args.scale_m, "value": value}
    return Output(data, repr(value))


def _export_options(args: argparse.Namespace, suffix: str) -> dict[str, Any]:
    given = {"ascii": args.ascii, "properties": args.properties, "mode": args.mode, "per_phase": args.per_phase,
             "no_merge": args.no_merge, "chunks": args.chunks}
    options: dict[str, Any] = {}
    for option, value in given.items():
        if value is None or value is False:
            continue
        if suffix not in EXPORT_OPTIONS[option]:
            takers = " and ".join(EXPORT_OPTIONS[option])
            flag = "--" + option.replace("_", "-")
            raise _parsing.UsageError(f"{flag} applies to {takers} files, not to {suffix or 'a path without a suffix'}")
        if option == "ascii":
            options["binary"] = False
        elif option == "no_merge":
            options["merge_faces"] = False
        else:
            options[option] = value
    if "merge_faces" in options and suffix == ".stl" and not options.get("per_phase"):
        raise _parsing.UsageError("--no-merge applies to .glb and .ply files and to .stl files with --per-phase")
    return options


def export_file(args: argparse.Namespace) -> Output:
    suffix = Path(args.out).suffix.lower()
    options = _export_options(args, suffix)
    if args.scale_m is not None:
        options["scale_m"] = args.scale_m
    with _dask_commands.scheduler(args.scheduler), ProgressBar(f"writing {args.out}") as bar:
        written = export(args.name, args.out, args.bounds, args.voxel, progress=bar, **options)
    paths = list(written) if isinstance(written, (tuple, list)) else [written]
    return Output({"written": paths}, "\n".join(f"wrote {path}" for path in paths))


def bake(args: argparse.Namespace) -> Output:
    with ProgressBar("baking") as bar:
        terms = bake_fourier(args.name, args.property, args.bounds, args.grid, args.threshold, progress=bar)
    if args.out is not None:
        save_bake(terms, args.out)
        count = len(terms["coefficients"])
        return Output({"written": [args.out]}, f"wrote {args.out}: base value {terms['base_value']!r}, {count} terms")
    x, y, z = terms["domain_size_m"]
    rows = [(term["n"], term["m"], term["l"], repr(term["amplitude"]), repr(term["phase"]))
            for term in terms["coefficients"]]
    text = "\n".join([
        f"{terms['property_name']} of {args.name} over {x!r} x {y!r} x {z!r} m ({terms['boundary_condition']})",
        f"base value {terms['base_value']!r}, {len(rows)} terms",
        table(["n", "m", "l", "amplitude", "phase_rad"], rows, right=[True] * 5),
    ])
    return Output(terms, text)


def _percent(share: float) -> str:
    return f"{share * 100:.2f} %"


def alloy(args: argparse.Namespace) -> Output:
    with ProgressBar("searching") as bar, warnings.catch_warnings(record=True) as heard:
        warnings.simplefilter("always", UserWarning)
        found = optimize_alloy(args.target, base=args.base, alloying_pool=args.pool, n_candidates=args.n,
                               top_k=args.top, seed=args.seed, progress=bar)
    notes = [str(warning.message) for warning in heard]
    # An empty search warns last, with its reason, which becomes the answer.
    reason = notes.pop() if not found and notes else None
    for note in notes:
        print(f"corvalith: warning: {note}", file=sys.stderr)
    properties = list(dict.fromkeys(target["property"] for target in args.target))
    rows = [
        [str(rank), f"{candidate['score']:.6g}",
         ", ".join(f"{element} {_percent(share)}"
                   for element, share in sorted(candidate["composition"].items(), key=lambda item: -item[1])),
         *(f"{candidate['estimated_properties'].get(name, float('nan')):.6g}" for name in properties)]
        for rank, candidate in enumerate(found, start=1)
    ]
    text = table(["rank", "score", "composition", *properties], rows, right=[True, True, False, *[True] * len(properties)])
    if not found:
        text = reason or "no candidate met every target; widen the targets or draw more candidates with -n"
    return Output(found, text)


def register(commands: Any, common: argparse.ArgumentParser) -> None:
    box_help = "the box in metres, two corners X0,Y0,Z0,X1,Y1,Z1"
    command = commands.add_parser("sample", parents=[common], help="one property value of a material")
    command.add_argument("name", help="the entry's exact name, such as Fe")
    command.add_argument("property", help="a numeric property, such as Density_kg_m3")
    command.add_argument("--at", type=_parsing.point, metavar="X,Y,Z", help="a point in metres (default: the bulk value)")
    command.add_argument("--scale-m", type=_parsing.number, metavar="S", help="the observation scale in metres")
    command.set_defaults(run=sample_value)

    suffixes = " ".join(WRITERS)
    command = commands.add_parser(
        "export", parents=[common], help=f"write a material as a mesh, volume or shader, by OUT's suffix ({suffixes})")
    command.add_argument("name", help="the entry's exact name")
    command.add_argument("out", metavar="OUT", help=f"the file to write: {suffixes}")
    command.add_argument("--bounds", type=_parsing.box, metavar="X0,Y0,Z0,X1,Y1,Z1", help=box_help)
    command.add_argument("--voxel", type=_parsing.number, metavar="S", help="the voxel edge in metres")
    command.add_argument("--scale-m", type=_parsing.number, metavar="S", help="the observation scale in metres")
    command.add_argument("--ascii", action="store_true", help="ASCII instead of binary STL or PLY")
    command.add_argument("--per-phase", action="store_true", help="one closed STL surface per phase, <stem>.<phase>.stl")
    command.add_argument("--no-merge", action="store_true",
                         help="two triangles per voxel face instead of merged faces (.glb, .ply, .stl with --per-phase)")
    command.add_argument("--properties", type=_parsing.names, metavar="A,B", help="properties to write (.vtk, .vti, .zarr, .hlsl)")
    command.add_argument("--mode", choices=["phase", "occupancy"], help="what a .raw volume stores (default phase)")
    command.add_argument("--chunks", type=_parsing.whole, metavar="N", help="voxels per chunk edge (.zarr, default 64)")
    _dask_commands.add_scheduler_option(command)
    command.set_defaults(run=export_file)

    command = commands.add_parser("bake", parents=[common], help="the Fourier terms of a property field over a box")
    command.add_argument("name", help="the entry's exact name")
    command.add_argument("property", help="a numeric property, such as Density_kg_m3")
    command.add_argument("--bounds", type=_parsing.box, required=True, metavar="X0,Y0,Z0,X1,Y1,Z1", help=box_help)
    command.add_argument("--grid", type=_parsing.grid, required=True, metavar="NX,NY,NZ", help="sample cells per axis")
    command.add_argument("--threshold", type=_parsing.number, default=0.01, metavar="T",
                         help="keep terms at least T times the largest amplitude (default 0.01)")
    command.add_argument("--out", metavar="FILE", help="write the terms to this JSON file instead of printing them")
    command.set_defaults(run=bake)

    command = commands.add_parser("alloy", parents=[common], help="search alloy compositions that meet property targets")
    command.add_argument("--target", type=_parsing.target, action="append", required=True,
                         metavar="'PROPERTY>=MIN'",
                         help="PROPERTY>=MIN, PROPERTY<=MAX or MIN<=PROPERTY<=MAX, with an optional :WEIGHT; repeatable")
    command.add_argument("--base", default="Fe", help="the base element (default Fe)")
    command.add_argument("--pool", type=_parsing.names, metavar="Cr,Ni,...",
                         help="alloying elements to draw from (default Cr,Ni,Mn,Si,Cu,Mo)")
    command.add_argument("-n", type=_parsing.whole, default=1000, metavar="N", help="candidates to draw (default 1000)")
    command.add_argument("--top", type=_parsing.whole, default=5, metavar="K", help="how many to show (default 5)")
    command.add_argument("--seed", type=_parsing.whole, metavar="S", help="a seed, for a repeatable search")
    command.set_defaults(run=alloy)
