#!/usr/bin/env python3
"""Write protein datasheets from Protein Data Bank files.

Reads the first chain of a PDB file (first model only), takes each residue's backbone N, CA and C
atoms, computes the residue's phi and psi torsions from them (phi of the first and psi of the last
residue are 0.0, having no neighbour) and writes a datasheet for the `protein` tier: "residues"
(one {"residue", "phi", "psi"} per residue), "Symbol" and "Aliases" (the PDB id), the sequence,
the residue count, the chain and the source.

Regenerate the bundled datasheets from the project root with:

    python tools/pdb_to_datasheet.py --all ../shared/data/pdb

or convert one file:

    python tools/pdb_to_datasheet.py PATH/1crn.pdb --name Crambin --out Crambin.json
"""

from __future__ import annotations

import argparse
import json
import math
from dataclasses import dataclass
from pathlib import Path

Vec = tuple[float, float, float]

# Bundled datasheets: entry name -> PDB id (file <id>.pdb).
BUNDLED = {"Crambin": "1crn", "Ubiquitin": "1ubq", "Barnase": "1bni"}
DEFAULT_OUT_DIR = Path(__file__).resolve().parents[1] / "src" / "corvalith" / "data" / "active" / "protein"

ONE_LETTER = {
    "ALA": "A", "ARG": "R", "ASN": "N", "ASP": "D", "CYS": "C", "GLN": "Q", "GLU": "E", "GLY": "G",
    "HIS": "H", "ILE": "I", "LEU": "L", "LYS": "K", "MET": "M", "PHE": "F", "PRO": "P", "SER": "S",
    "THR": "T", "TRP": "W", "TYR": "Y", "VAL": "V", "SEC": "U", "PYL": "O", "MSE": "M",
}
BACKBONE = ("N", "CA", "C")
# A peptide C-N bond is about 1.33 Å; anything this long means residues are missing in between.
MAX_PEPTIDE_BOND = 2.0
# Two decimals of a degree move a rebuilt atom by far less than the crystal's own precision.
ANGLE_DECIMALS = 2


@dataclass
class Residue:
    name: str  # three-letter residue name
    atoms: dict[str, Vec]  # backbone atom name -> position (Å)

    @property
    def code(self) -> str:
        return ONE_LETTER.get(self.name, "X")


def first_chain(pdb_text: str) -> tuple[str, list[Residue]]:
    """The chain id and the complete-backbone residues of the first chain of the first model."""
    chain_id: str | None = None
    residues: dict[tuple[str, str], Residue] = {}
    for line in pdb_text.splitlines():
        record = line[:6]
        if record == "ENDMDL":
            break
        if record != "ATOM  ":
            continue
        atom_name = line[12:16].strip()
        alt_loc = line[16]
        chain = line[21]
        if chain_id is None:
            chain_id = chain
        if chain != chain_id or atom_name not in BACKBONE or alt_loc not in (" ", "A"):
            continue
        key = (line[22:26], line[26])  # sequence number and insertion code
        residue = residues.setdefault(key, Residue(line[17:20].strip(), {}))
        residue.atoms.setdefault(atom_name, (float(line[30:38]), float(line[38:46]), float(line[46:54])))
    if chain_id is None:
        raise ValueError("no ATOM records")
    complete = [r for r in residues.values() if all(a in r.atoms for a in BACKBONE)]
    for before, after in zip(complete, complete[1:]):
        gap = math.dist(before.atoms["C"], after.atoms["N"])
        if gap > MAX_PEPTIDE_BOND:
            raise ValueError(f"chain {chain_id} is broken: C-N distance {gap:.2f} Å")
    return chain_id, complete


def _sub(a: Vec, b: Vec) -> Vec:
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a: Vec, b: Vec) -> Vec:
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a: Vec, b: Vec) -> float:
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def dihedral(p0: Vec, p1: Vec, p2: Vec, p3: Vec) -> float:
    """The torsion p0-p1-p2-p3 in degrees, (-180, 180], positive for a clockwise turn."""
    b1, b2, b3 = _sub(p1, p0), _sub(p2, p1), _sub(p3, p2)
    n1, n2 = _cross(b1, b2), _cross(b2, b3)
    # |b2| b1 . (b2 x b3) is |n1| |n2| sin(angle), as n1 . n2 is |n1| |n2| cos(angle).
    return math.degrees(math.atan2(math.sqrt(_dot(b2, b2)) * _dot(b1, n2), _dot(n1, n2)))


def torsions(residues: list[Residue]) -> list[tuple[float, float]]:
    """(phi, psi) per residue; the ends, which lack a neighbour, get 0.0."""
    pairs = []
    for i, residue in enumerate(residues):
        n, ca, c = (residue.atoms[a] for a in BACKBONE)
        phi = dihedral(residues[i - 1].atoms["C"], n, ca, c) if i > 0 else 0.0
        psi = dihedral(n, ca, c, residues[i + 1].atoms["N"]) if i + 1 < len(residues) else 0.0
        pairs.append((phi, psi))
    return pairs


def datasheet(pdb_text: str, pdb_id: str) -> dict:
    chain_id, residues = first_chain(pdb_text)
    pdb_id = pdb_id.upper()
    entries = [
        {"residue": r.code, "phi": round(phi, ANGLE_DECIMALS) + 0.0, "psi": round(psi, ANGLE_DECIMALS) + 0.0}
        for r, (phi, psi) in zip(residues, torsions(residues))
    ]
    return {
        "Aliases": [pdb_id],
        "Symbol": pdb_id,
        "chain": chain_id,
        "residue_count": len(entries),
        "residues": entries,
        "sequence": "".join(r.code for r in residues),
        "source": f"Protein Data Bank entry {pdb_id}, chain {chain_id}: torsions from the N, CA and C atoms",
    }


def datasheet_text(sheet: dict) -> str:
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


def convert(pdb_path: Path, out_path: Path) -> dict:
    sheet = datasheet(pdb_path.read_text(encoding="ascii", errors="replace"), pdb_path.stem)
    out_path.parent.mkdir(parents=True, exist_ok=True)
    out_path.write_text(datasheet_text(sheet), encoding="utf-8", newline="\n")
    return sheet


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", type=Path, help="a .pdb file, or with --all the folder holding the bundled ids")
    parser.add_argument("--all", action="store_true", help="write every bundled datasheet from the folder")
    parser.add_argument("--name", help="entry name (file name of the datasheet) for a single file")
    parser.add_argument("--out", type=Path, help="output path for a single file")
    parser.add_argument("--out-dir", type=Path, default=DEFAULT_OUT_DIR, help="output folder for --all")
    args = parser.parse_args()
    if args.all:
        jobs = [(args.source / f"{pdb_id}.pdb", args.out_dir / f"{name}.json") for name, pdb_id in BUNDLED.items()]
    else:
        if args.out is None and args.name is None:
            parser.error("give --out or --name for a single file")
        jobs = [(args.source, args.out or args.out_dir / f"{args.name}.json")]
    for pdb_path, out_path in jobs:
        sheet = convert(pdb_path, out_path)
        print(f"{out_path}: {sheet['Symbol']} chain {sheet['chain']}, {sheet['residue_count']} residues")


if __name__ == "__main__":
    main()
