"""Commands over the registry: tiers, list, search, get, load and the demo."""

from __future__ import annotations

import argparse
from pathlib import Path
from typing import Any

import corvalith
from corvalith import get
from corvalith.cli._output import Output, ProgressBar, as_json, table
from corvalith.cli._parsing import UsageError


def version_text() -> str:
    return f"corvalith {corvalith.__version__} (native module {corvalith.version_native()})"


def tier_counts() -> dict[str, int]:
    return {tier: len(get.entries(tier)) for tier in get.TIERS}


def tiers(args: argparse.Namespace) -> Output:
    counts = tier_counts()
    return Output(counts, table(["tier", "entries"], list(counts.items()), right=[False, True]))


def _names(found: list[str]) -> Output:
    return Output(found, "\n".join(found))


def list_names(args: argparse.Namespace) -> Output:
    if args.csv and not args.table:
        raise UsageError("--csv applies to --table")
    if not args.table:
        return _names(get.entries(args.tier))
    frame = get.table(args.tier)
    text = frame.to_csv().rstrip("\n") if args.csv else frame.to_string()
    # One object per row, so that entries of the same name in two tiers both stay.
    return Output(frame.reset_index().to_dict(orient="records"), text)


def search(args: argparse.Namespace) -> Output:
    return _names(get.search(args.text, args.tier))


def get_entry(args: argparse.Namespace) -> Output:
    view = get.show(args.spec, args.tier)
    return Output(view.sheet, str(view))


def load(args: argparse.Namespace) -> Output:
    with ProgressBar("loading") as bar:
        report = get.load(args.directory, progress=bar)
    loaded = [{"tier": entry.tier, "name": entry.name, "replaced": entry.replaced} for entry in report.loaded]
    skipped = [{"path": entry.path, "reason": entry.reason} for entry in report.skipped]
    lines = [f"{args.directory}: loaded {len(loaded)}, skipped {len(skipped)}"]
    lines += [f"  {entry['tier']}/{entry['name']}" + (" (replaces a bundled one)" if entry["replaced"] else "")
              for entry in loaded]
    lines += [f"skipped {entry['path']}: {entry['reason']}" for entry in skipped]
    problem = f"{args.directory}: skipped {len(skipped)} of its datasheet files, see the report" if skipped else None
    return Output({"loaded": loaded, "skipped": skipped}, "\n".join(lines), problem)


def demo(args: argparse.Namespace) -> Output:
    counts = tiers(args)
    iron = get.Get("Fe")
    text = "\n".join([version_text(), "", counts.text, "", "corvalith get Fe --json:", as_json(iron)])
    return Output({"version": corvalith.__version__, "tiers": counts.data, "Fe": iron}, text)


def register(commands: Any, common: argparse.ArgumentParser) -> None:
    tier_help = "one tier, such as atom or alloy (any case, plural accepted)"
    command = commands.add_parser("tiers", parents=[common], help="the twelve tiers with their entry counts")
    command.set_defaults(run=tiers)

    command = commands.add_parser("list", parents=[common], help="entry names, sorted, of one tier or of all")
    command.add_argument("tier", nargs="?", help=tier_help)
    command.add_argument("--table", action="store_true",
                         help="one row per entry with its numeric properties and their units")
    command.add_argument("--csv", action="store_true", help="with --table: print it as CSV")
    command.set_defaults(run=list_names)

    command = commands.add_parser("search", parents=[common], help="entry names whose name, symbol or alias contains TEXT (any case)")
    command.add_argument("text")
    command.add_argument("--tier", help=tier_help)
    command.set_defaults(run=search)

    command = commands.add_parser(
        "get", aliases=["sheet"], parents=[common],
        help="one datasheet, by name (any case), symbol, alias or braced formula such as '{Fe=2, O=3}'")
    command.add_argument("spec")
    command.add_argument("--tier", help="look only in this tier")
    command.set_defaults(run=get_entry)

    command = commands.add_parser(
        "load", parents=[common],
        help="check a folder of your own datasheets (DIR/<tier>/<name>.json) and report each file's problem")
    command.add_argument("directory", type=Path, metavar="DIR")
    command.set_defaults(run=load)

    command = commands.add_parser("demo", parents=[common], help="the version, the tiers and one datasheet")
    command.set_defaults(run=demo)

