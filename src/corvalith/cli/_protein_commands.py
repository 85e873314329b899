"""Commands over protein backbones: backbone, rmsd and rama."""

from __future__ import annotations

import argparse
import re
from pathlib import Path
from typing import Any

from corvalith import protein
from corvalith.cli import _parsing
from corvalith.cli._output import Output, table
from corvalith.sample import data_sheet

ATOM_SETS = {"CA": ("CA",), "backbone": ("N", "CA", "C")}


def read_phi_psi(path: str) -> list[tuple[float, float]]:
    """(φ, ψ) pairs from a text file: two numbers per line, separated by spaces or a comma;
    blank lines and text after # are ignored."""
    pairs = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, start=1):
            fields = [field for field in re.split(r"[\s,]+", line.split("#", 1)[0]) if field]
            if not fields:
                continue
            try:
                if len(fields) != 2:
                    raise ValueError
                pairs.append((_parsing.number(fields[0]), _parsing.number(fields[1])))
            except (ValueError, argparse.ArgumentTypeError):
                raise ValueError(f"{path}, line {number}: expected two numbers, phi and psi in degrees, "
                                 f"got {line.strip()!r}") from None
    return pairs


def _residues(name: str) -> list[dict[str, Any]]:
    """The "residues" of a protein datasheet: one dict per residue with "residue", "phi", "psi"."""
    sheet = data_sheet(name)
    residues = sheet.get("residues", sheet.get("Residues")) if isinstance(sheet, dict) else None
    if not isinstance(residues, list) or not all(isinstance(residue, dict) for residue in residues):
        raise ValueError(f"{name!r} has no residues with phi and psi; pass a protein datasheet or a PDB file")
    return residues


def _sequence_of(name: str) -> str | None:
    """The one-letter residue codes of a protein datasheet, for naming the written residues."""
    codes = [residue.get("residue") for residue in _residues(name)]
    letters = [code for code in codes if isinstance(code, str) and len(code) == 1]
    return "".join(letters) if letters and len(letters) == len(codes) else None


def backbone(args: argparse.Namespace) -> Output:
    if (args.name is None) == (args.sequence is None):
        raise _parsing.UsageError("give either NAME or --sequence SEQ with --phi-psi FILE")
    if args.sequence is not None and args.phi_psi is None:
        raise _parsing.UsageError("--sequence needs --phi-psi FILE, one 'phi psi' pair per line")
    if args.name is not None:
        atoms = protein.build_backbone_from_entry(args.name)
        sequence = _sequence_of(args.name)
    else:
        atoms = protein.build_backbone(args.sequence, read_phi_psi(args.phi_psi))
        sequence = args.sequence
    protein.write_pdb(atoms, args.pdb, sequence=sequence)
    residues = len({atom["res_idx"] for atom in atoms})
    data = {"written": [args.pdb], "residues": residues, "atoms": len(atoms)}
    return Output(data, f"wrote {args.pdb}: {residues} residues, {len(atoms)} atoms")


def rmsd(args: argparse.Namespace) -> Output:
    first, second = protein.read_pdb(args.a), protein.read_pdb(args.b)
    names = ATOM_SETS[args.atoms]
    by_key = {(residue.number, residue.insertion): residue for residue in second.residues}
    pairs = [(residue, by_key[(residue.number, residue.insertion)])
             for residue in first.residues if (residue.number, residue.insertion) in by_key]
    if not pairs:
        raise ValueError(f"{args.a} and {args.b} have no residue numbers in common")
    positions = {"N": lambda r: r.n, "CA": lambda r: r.ca, "C": lambda r: r.c}
    a = [positions[name](mine) for mine, _ in pairs for name in names]
    b = [positions[name](theirs) for _, theirs in pairs for name in names]
    value = protein.kabsch_rmsd(a, b)
    data = {"rmsd": value, "residues": len(pairs), "atoms": args.atoms}
    return Output(data, f"RMSD {value:.4f} Å over {len(pairs)} matching residues ({args.atoms} atoms)")


def _torsions(source: str) -> tuple[list[str], list[tuple[float, float]]]:
    """Residue codes and (φ, ψ) of a PDB file (a path ending in .pdb, or any existing file) or of
    a protein datasheet."""
    if source.lower().endswith(".pdb") or Path(source).is_file():
        chain = protein.read_pdb(source)
        return list(chain.sequence), chain.phi_psi
    residues = _residues(source)
    return ([str(residue.get("residue", "X")) for residue in residues],
            [(residue.get("phi", 0.0), residue.get("psi", 0.0)) for residue in residues])


def rama(args: argparse.Namespace) -> Output:
    codes, angles = _torsions(args.source)
    rows: list[dict[str, Any]] = [
        {"index": index, "residue": code, "phi": phi, "psi": psi, "region": protein.ramachandran_region(phi, psi)}
        for index, (code, (phi, psi)) in enumerate(zip(codes, angles), start=1)
    ]
    text = table(["#", "residue", "phi", "psi", "region"],
                 [(row["index"], row["residue"], f"{row['phi']:.2f}", f"{row['psi']:.2f}", row["region"]) for row in rows],
                 right=[True, False, True, True, False])
    if args.plot is not None:
        protein.ramachandran_plot(angles, args.plot)
        text += f"\nwrote {args.plot}"
        return Output({"residues": rows, "written": [args.plot]}, text)
    return Output({"residues": rows}, text)


def register(commands: Any, common: argparse.ArgumentParser) -> None:
    command = commands.add_parser(
        "backbone", parents=[common],
        help="write the N, CA and C atoms of a protein datasheet, or of a sequence and its torsions, as PDB")
    command.add_argument("name", nargs="?", help="a protein datasheet's exact name, such as Crambin")
    command.add_argument("--sequence", metavar="SEQ", help="one-letter residue codes, such as ACDEFG")
    command.add_argument("--phi-psi", metavar="FILE", help="a text file with one 'phi psi' pair (degrees) per residue")
    command.add_argument("--pdb", required=True, metavar="OUT", help="the PDB file to write")
    command.set_defaults(run=backbone)

    command = commands.add_parser(
        "rmsd", parents=[common], help="the RMSD after superposing two structures' residues of the same number")
    command.add_argument("a", metavar="A.pdb")
    command.add_argument("b", metavar="B.pdb")
    command.add_argument("--atoms", choices=list(ATOM_SETS), default="CA", help="which atoms to compare (default CA)")
    command.set_defaults(run=rmsd)

    command = commands.add_parser(
        "rama", parents=[common], help="each residue's phi, psi and Ramachandran region; --plot draws them")
    command.add_argument("source", metavar="NAME|FILE.pdb", help="a protein datasheet's exact name or a PDB file")
    command.add_argument("--plot", metavar="OUT.png", help="also write a Ramachandran plot (.png, .svg or .pdf)")
    command.set_defaults(run=rama)
