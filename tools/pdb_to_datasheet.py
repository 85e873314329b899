#!/usr/bin/env python3
"""Write protein datasheets from Protein Data Bank files.

A thin command over corvalith.protein.datasheet_from_pdb: it writes the datasheet of one chain (by
default the first protein chain of the first model) in the layout of the bundled files. A single
file may be PDB or mmCIF, plain or gzipped.

Regenerate the bundled datasheets from the project root with:

    python tools/pdb_to_datasheet.py --all ../shared/data/pdb

or convert one file:

    python tools/pdb_to_datasheet.py PATH/1crn.pdb --name Crambin --out Crambin.json
"""

from __future__ import annotations

import argparse
import json
from pathlib import Path
from typing import Any

from corvalith.protein import datasheet_from_pdb

# Bundled datasheets: entry name (the protein's common name) -> PDB id (file <id>.pdb).
BUNDLED = {
    "Barnase": "1bni",
    "Crambin": "1crn",
    "Crambin (ultra-high resolution)": "1ejg",
    "DD-peptidase R61": "1pwc",
    "Enolase": "3enl",
    "GluA2 N-terminal domain": "3hsy",
    "RuvB": "7pbl",
    "Ubiquitin": "1ubq",
    "Ubiquitin (synthetic)": "1ubi",
}
DEFAULT_OUT_DIR = Path(__file__).resolve().parents[1] / "src" / "corvalith" / "data" / "active" / "protein"


def datasheet_text(sheet: dict[str, Any]) -> str:
    """Keys sorted as the registry keeps them; one residue per line so diffs stay readable."""
    lines = ["{"]
    keys = sorted(sheet)
    for index, key in enumerate(keys):
        comma = "," if index + 1 < len(keys) else ""
        value = sheet[key]
        if key == "residues":
            lines.append(f"  {json.dumps(key)}: [")
            for r_index, residue in enumerate(value):
                r_comma = "," if r_index + 1 < len(value) else ""
                lines.append("    " + json.dumps(residue, sort_keys=True, ensure_ascii=False) + r_comma)
            lines.append("  ]" + comma)
        else:
            lines.append(f"  {json.dumps(key)}: {json.dumps(value, ensure_ascii=False)}{comma}")
    lines.append("}")
    return "\n".join(lines) + "\n"


def convert(pdb_path: Path, name: str, out_path: Path, chain: str | None = None) -> dict[str, Any]:
    sheet = datasheet_from_pdb(pdb_path, name, chain)
    out_path.parent.mkdir(parents=True, exist_ok=True)
    out_path.write_text(datasheet_text(sheet), encoding="utf-8", newline="\n")
    return sheet


def main() -> None:
    parser = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    parser.add_argument("source", type=Path, help="a PDB or mmCIF file, or with --all the folder holding the bundled .pdb files")
    parser.add_argument("--all", action="store_true", help="write every bundled datasheet from the folder")
    parser.add_argument("--name", help="entry name (and file name) of the datasheet for a single file")
    parser.add_argument("--chain", help="chain id for a single file (default: the first protein chain)")
    parser.add_argument("--out", type=Path, help="output path for a single file")
    parser.add_argument("--out-dir", type=Path, default=DEFAULT_OUT_DIR, help="output folder for --all")
    args = parser.parse_args()
    if args.all:
        jobs = [(args.source / f"{pdb_id}.pdb", name, args.out_dir / f"{name}.json", None)
                for name, pdb_id in BUNDLED.items()]
    else:
        if args.name is None:
            parser.error("give --name for a single file")
        jobs = [(args.source, args.name, args.out or args.out_dir / f"{args.name}.json", args.chain)]
    for pdb_path, name, out_path, chain in jobs:
        sheet = convert(pdb_path, name, out_path, chain)
        breaks = f", breaks before residues {sheet['chain_breaks']}" if sheet["chain_breaks"] else ""
        print(f"{out_path}: {sheet['Symbol']} chain {sheet['chain']}, {sheet['ResidueCount_count']} residues{breaks}")


if __name__ == "__main__":
    main()
