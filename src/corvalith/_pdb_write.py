"""Writing backbone atoms as the ATOM records of a PDB file."""

from __future__ import annotations

from collections.abc import Iterable, Mapping
from typing import Any

from corvalith import _checks, _files
from corvalith._checks import PathLike
from corvalith._pdb_model import BACKBONE, THREE_LETTER


def _coordinate(value: object, what: str) -> str:
    number = _checks.finite_number(value, what)
    text = f"{number:8.3f}"
    if len(text) > 8:
        raise ValueError(f"{what} = {number!r} Å does not fit the PDB coordinate columns (-999.999 to 9999.999)")
    return text


def write_pdb(
    atoms: Iterable[Mapping[str, Any]], path: PathLike, sequence: str | None = None, chain: str = "A"
) -> str:
    """Writes backbone atoms (the dicts the backbone builders return: "name", "res_idx", "x",
    "y", "z") as ATOM records of one chain, then TER and END; returns the path.

    Residue i is numbered i + 1 and named after letter i of `sequence` (one-letter codes; UNK
    without a sequence).

    >>> atoms = build_backbone("GA", [(-60.0, -45.0), (-60.0, -45.0)])
    >>> write_pdb(atoms, "ga.pdb", sequence="GA")
    'ga.pdb'
    >>> read_pdb("ga.pdb").sequence
    'GA'
    """
    target = _checks.path(path)
    if not (isinstance(chain, str) and len(chain) == 1 and chain.isprintable() and chain != " "):
        raise ValueError(f"chain must be one printable character such as 'A', got {chain!r}")
    lines = []
    serial, residue_name, number = 0, "UNK", 0
    for serial, atom in enumerate(atoms, start=1):
        name = atom["name"]
        if name not in BACKBONE:
            raise ValueError(f"atom {serial} is named {name!r}; backbone atoms are named N, CA or C")
        index = _checks.count(atom["res_idx"], f"atom {serial} res_idx")
        if sequence is None:
            residue_name = "UNK"
        elif index < len(sequence):
            residue_name = THREE_LETTER.get(sequence[index], "UNK")
        else:
            raise ValueError(f"atom {serial} is in residue {index}, beyond the {len(sequence)}-letter sequence")
        number = index + 1
        if serial > 99999 or number > 9999:
            raise ValueError("a PDB file holds at most 99999 atoms and 9999 residues per chain")
        xyz = "".join(_coordinate(atom[axis], f"atom {serial} {axis}") for axis in ("x", "y", "z"))
        lines.append(f"ATOM  {serial:5d}  {name:<3} {residue_name:>3} {chain}{number:4d}    {xyz}"
                     f"{1.0:6.2f}{0.0:6.2f}          {name[0]:>2}  ")
    if serial:
        lines.append(f"TER   {serial + 1:5d}      {residue_name:>3} {chain}{number:4d}" + " " * 54)
    lines.append("END" + " " * 77)
    return _files.write_text(target, "\n".join(lines) + "\n")
