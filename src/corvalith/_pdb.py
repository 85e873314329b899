"""Protein Data Bank files: reading a chain's backbone, writing backbone atoms, and the protein
datasheet built from a structure."""

from __future__ import annotations

import math
import os
from collections.abc import Iterable, Mapping
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any

import numpy as np
import numpy.typing as npt

from corvalith import _checks, _files
from corvalith._checks import PathLike

Vec = tuple[float, float, float]

ONE_LETTER = {
    "ALA": "A", "ARG": "R", "ASN": "N", "ASP": "D", "CYS": "C", "GLN": "Q", "GLU": "E", "GLY": "G",
    "HIS": "H", "ILE": "I", "LEU": "L", "LYS": "K", "MET": "M", "PHE": "F", "PRO": "P", "SER": "S",
    "THR": "T", "TRP": "W", "TYR": "Y", "VAL": "V", "SEC": "U", "PYL": "O", "MSE": "M",
}
# MSE reads as M, but an M is written back as the standard MET.
THREE_LETTER = {code: name for name, code in ONE_LETTER.items() if name != "MSE"} | {"X": "UNK"}
BACKBONE = ("N", "CA", "C")
# A peptide C-N bond is about 1.33 Å; anything this long means residues are missing in between.
MAX_PEPTIDE_BOND = 2.0
# Two decimals of a degree move a rebuilt atom by far less than the crystal's own precision.
ANGLE_DECIMALS = 2


@dataclass(frozen=True)
class PdbResidue:
    """One residue with a complete backbone: its N, CA and C positions (Å) and torsions (degrees;
    0.0 where the neighbour a torsion needs is missing, at a chain end or a break)."""

    name: str  # three-letter residue name as in the file
    number: int  # residue sequence number as in the file
    insertion: str  # insertion code, "" when none
    n: Vec
    ca: Vec
    c: Vec
    phi: float = 0.0
    psi: float = 0.0

    @property
    def code(self) -> str:
        """The one-letter code, "X" for a residue name without one."""
        return ONE_LETTER.get(self.name, "X")


@dataclass(frozen=True)
class PdbChain:
    """The backbone of one chain of the first model of a structure."""

    pdb_id: str
    chain: str
    residues: tuple[PdbResidue, ...]
    # Index of each residue that starts a new segment after a gap in the chain.
    breaks: tuple[int, ...] = field(default=())

    @property
    def sequence(self) -> str:
        return "".join(residue.code for residue in self.residues)

    @property
    def phi_psi(self) -> list[tuple[float, float]]:
        return [(residue.phi, residue.psi) for residue in self.residues]

    def atoms(self) -> list[dict[str, Any]]:
        """The backbone atoms in the form the backbone builders return: dicts with "name",
        "res_idx", "x", "y", "z", three per residue (N, CA, C)."""
        return [
            {"name": atom, "res_idx": index, "x": xyz[0], "y": xyz[1], "z": xyz[2]}
            for index, residue in enumerate(self.residues)
            for atom, xyz in zip(BACKBONE, (residue.n, residue.ca, residue.c))
        ]

    def coordinates(self) -> npt.NDArray[np.float64]:
        """The N, CA, C positions as a (3 × residues, 3) array."""
        return np.array([xyz for r in self.residues for xyz in (r.n, r.ca, r.c)], dtype=np.float64).reshape(-1, 3)


# ---------------------------------------------------------------------------------------------
# Reading


def _sub(a: Vec, b: Vec) -> Vec:
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a: Vec, b: Vec) -> Vec:
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a: Vec, b: Vec) -> float:
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _dihedral(p0: Vec, p1: Vec, p2: Vec, p3: Vec) -> float:
    """The torsion p0-p1-p2-p3 in degrees, (-180, 180], positive for a clockwise turn."""
    b1, b2, b3 = _sub(p1, p0), _sub(p2, p1), _sub(p3, p2)
    n1, n2 = _cross(b1, b2), _cross(b2, b3)
    # |b2| b1 . (b2 x b3) is |n1| |n2| sin(angle), as n1 . n2 is |n1| |n2| cos(angle).
    return math.degrees(math.atan2(math.sqrt(_dot(b2, b2)) * _dot(b1, n2), _dot(n1, n2)))


@dataclass
class _Partial:
    name: str
    number: int
    insertion: str
    atoms: dict[str, Vec] = field(default_factory=dict)


def _first_model_chains(text: str) -> dict[str, list[_Partial]]:
    """Backbone atoms of the ATOM records of the first model, by chain in file order. Hetero
    groups and waters (HETATM) are skipped; of alternate locations the first one listed is kept."""
    chains: dict[str, dict[tuple[str, str], _Partial]] = {}
    for number, line in enumerate(text.splitlines(), start=1):
        record = line[:6]
        if record == "ENDMDL":
            break
        if record != "ATOM  ":
            continue
        residues = chains.setdefault(line[21:22] or " ", {})
        atom_name = line[12:16].strip()
        if atom_name not in BACKBONE:
            continue
        try:
            key = (line[22:26], line[26:27].strip())
            residue = residues.get(key)
            if residue is None:
                residue = residues[key] = _Partial(line[17:20].strip(), int(line[22:26]), key[1])
            if atom_name not in residue.atoms:
                residue.atoms[atom_name] = (float(line[30:38]), float(line[38:46]), float(line[46:54]))
        except ValueError:
            raise ValueError(f"line {number} is not a valid ATOM record: {line!r}") from None
    return {chain: list(residues.values()) for chain, residues in chains.items()}


def _backbone(partials: list[_Partial]) -> tuple[list[PdbResidue], list[int]]:
    """The residues with all of N, CA and C, their torsions, and where the chain is broken."""
    complete = [p for p in partials if all(atom in p.atoms for atom in BACKBONE)]
    breaks = [i for i in range(1, len(complete))
              if math.dist(complete[i - 1].atoms["C"], complete[i].atoms["N"]) > MAX_PEPTIDE_BOND]
    starts = {0, *breaks}
    residues = []
    for i, p in enumerate(complete):
        n, ca, c = (p.atoms[atom] for atom in BACKBONE)
        phi = 0.0 if i in starts else _dihedral(complete[i - 1].atoms["C"], n, ca, c)
        psi = 0.0 if i + 1 in starts or i + 1 == len(complete) else _dihedral(n, ca, c, complete[i + 1].atoms["N"])
        residues.append(PdbResidue(p.name, p.number, p.insertion, n, ca, c, phi, psi))
    return residues, breaks


def _pdb_id(text: str, path: Path) -> str:
    for line in text.splitlines():
        if line.startswith("HEADER") and line[62:66].strip():
            return line[62:66].strip().upper()
    return path.stem.upper()


def read_pdb(path: PathLike, chain: str | None = None) -> PdbChain:
    """The backbone of one chain of a PDB file: by default the first chain with protein backbone
    atoms, in the first model.

    Only N, CA and C of ATOM records are read; ligands and waters are skipped, of alternate
    locations the first is kept, and residues missing a backbone atom are left out. A gap in the
    chain (a C-N distance above 2 Å) does not stop the reading: it starts a new segment, listed
    in `breaks`, and the torsions across it are 0.0.

    >>> crambin = read_pdb(pdb_folder / "1crn.pdb")
    >>> crambin.pdb_id, crambin.chain, crambin.sequence[:8], len(crambin.residues)
    ('1CRN', 'A', 'TTCCPSIV', 46)
    >>> round(crambin.residues[1].phi, 2)
    -107.83
    """
    source = Path(_checks.path(path))
    text = source.read_text(encoding="ascii", errors="replace")
    chains = {name: _backbone(partials) for name, partials in _first_model_chains(text).items()}
    proteins = [name for name, (residues, _) in chains.items() if residues]
    if chain is None:
        if not proteins:
            raise ValueError(f"{os.fspath(source)!r} holds no protein chain (no ATOM records with N, CA and C)")
        chain = proteins[0]
    elif chain not in proteins:
        listing = ", ".join(repr(name) for name in proteins) or "none"
        raise ValueError(f"{os.fspath(source)!r} has no protein chain {chain!r}; its protein chains are: {listing}")
    residues, breaks = chains[chain]
    return PdbChain(_pdb_id(text, source), chain, tuple(residues), tuple(breaks))


# ---------------------------------------------------------------------------------------------
# Writing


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


# ---------------------------------------------------------------------------------------------
# Datasheets


def _journal_citation(text: str) -> str | None:
    """The primary citation of the file's JRNL records, as one line."""
    parts: dict[str, list[str]] = {}
    for line in text.splitlines():
        if line.startswith("JRNL  "):
            parts.setdefault(line[12:16].strip(), []).append(line[19:79].strip())
    if "AUTH" not in parts or "TITL" not in parts:
        return None
    authors = "".join(parts["AUTH"]).replace(",", ", ")
    title = " ".join(parts["TITL"])
    if not title.endswith((".", "?", "!")):
        title += "."
    citation = f"{authors}: {title}"
    reference = parts.get("REF", [""])[0]
    if reference and not reference.startswith("TO BE PUBLISHED"):
        journal, volume, page, year = reference[:28].strip(), reference[32:36].strip(), reference[37:42].strip(), reference[43:47].strip()
        citation += f" {journal} {volume}, {page} ({year})."
    if "DOI" in parts:
        citation += f" doi:{parts['DOI'][0].lower()}"
    elif "PMID" in parts:
        citation += f" PMID:{parts['PMID'][0]}"
    return citation


def datasheet_from_pdb(path: PathLike, name: str, chain: str | None = None) -> dict[str, Any]:
    """A protein datasheet for the chain `read_pdb` reads: "residues" (one {"phi", "psi",
    "residue"} per residue, angles to two decimals), "sequence", "ResidueCount_count", "chain",
    "chain_breaks", the PDB id as "Symbol" and alias, "Source" (naming the protein as `name`) and
    "References" (the PDB entry and the structure's primary citation). Save it with
    ``corvalith.get.Save(name, sheet, "protein")``.

    >>> sheet = datasheet_from_pdb(pdb_folder / "1crn.pdb", "Crambin")
    >>> sheet["Symbol"], sheet["ResidueCount_count"], sheet["residues"][1]
    ('1CRN', 46, {'phi': -107.83, 'psi': 144.35, 'residue': 'T'})
    """
    _checks.entry_name(name)
    source = Path(_checks.path(path))
    text = source.read_text(encoding="ascii", errors="replace")
    read = read_pdb(source, chain)
    pdb_id = read.pdb_id
    references = [f"Protein Data Bank entry {pdb_id}, doi:10.2210/pdb{pdb_id.lower()}/pdb"]
    citation = _journal_citation(text)
    if citation:
        references.append(citation)
    return {
        "Aliases": [pdb_id],
        "References": references,
        "Source": f"{name}: Protein Data Bank entry {pdb_id}, chain {read.chain}; "
                  f"torsions from the N, CA and C atoms of the first model",
        "Symbol": pdb_id,
        "chain": read.chain,
        "chain_breaks": list(read.breaks),
        "ResidueCount_count": len(read.residues),
        "residues": [
            {"phi": round(r.phi, ANGLE_DECIMALS) + 0.0, "psi": round(r.psi, ANGLE_DECIMALS) + 0.0, "residue": r.code}
            for r in read.residues
        ],
        "sequence": read.sequence,
    }
