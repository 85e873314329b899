"""The ``corvalith`` command line: a short demo and quick looks at the registry."""

from __future__ import annotations

import argparse
import json
import sys
from pathlib import Path
from typing import Sequence

from corvalith import _corvalith_core as core

# Tier order, for display; the registry's own listing order carries no meaning.
TIER_ORDER = (
    "subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
    "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial",
)
DATA_ROOT = Path(__file__).resolve().parent / "data" / "active"


def _bundled_count(tier: str) -> int:
    directory = DATA_ROOT / tier
    return sum(1 for _ in directory.glob("*.json")) if directory.is_dir() else 0


def demo() -> int:
    print(f"corvalith {core.__version__} (native backend: {core.is_native_backend()})")
    tiers = set(core.py_list_tiers())
    print("tiers and bundled datasheets:")
    for tier in TIER_ORDER:
        if tier in tiers:
            print(f"  {tier:<15} {_bundled_count(tier)}")
    print("py_data_sheet('Fe'):")
    print(json.dumps(core.py_data_sheet("Fe"), indent=2))
    return 0


def show(name: str) -> int:
    try:
        print(json.dumps(core.py_data_sheet(name), indent=2))
    except KeyError as error:
        print(f"error: {error.args[0]}", file=sys.stderr)
        return 1
    return 0


def main(argv: Sequence[str] | None = None) -> int:
    parser = argparse.ArgumentParser(prog="corvalith", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("demo", help="version, tiers, bundled datasheets and one lookup")
    commands.add_parser("tiers", help="list the tier names in tier order")
    sheet = commands.add_parser("sheet", help="print one datasheet by its exact name")
    sheet.add_argument("name")
    args = parser.parse_args(argv)
    if args.command == "demo":
        return demo()
    if args.command == "tiers":
        print("\n".join(TIER_ORDER))
        return 0
    return show(args.name)
