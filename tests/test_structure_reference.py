"""read_structure against Biopython's PDB and mmCIF parsers (and gemmi's reader) on the reference
structures, as PDB files, as mmCIF files Biopython writes from them, and gzipped."""

from __future__ import annotations

import gzip
import math
from pathlib import Path
from typing import Any

import numpy as np
import pytest
from shared_data import SHARED_DATA

from corvalith.protein import PdbChain, datasheet_from_pdb, read_chains, read_structure

PDB_DIR = SHARED_DATA / "pdb"
REFERENCE_IDS = ["1bni", "1crn", "1ejg", "1pwc", "1ubi", "1ubq", "3enl", "3hsy", "7pbl"]
BACKBONE = ("N", "CA", "C")
# A peptide C-N bond is about 1.33 Å; the reader takes a longer one for missing residues.
BREAK_DISTANCE = 2.0
TORSION_TOLERANCE_DEG = 1e-3

pytestmark = pytest.mark.shared_data("pdb")


def torsion(p0: Any, p1: Any, p2: Any, p3: Any) -> float:
    """A dihedral angle in degrees from float64 positions, written independently of the reader."""
    b0, b1, b2 = np.subtract(p0, p1), np.subtract(p2, p1), np.subtract(p3, p2)
    b1 = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1) * b1
    w = b2 - np.dot(b2, b1) * b1
    return math.degrees(math.atan2(np.dot(np.cross(b1, v), w), np.dot(v, w)))


def biopython_chains(structure: Any) -> dict[str, list[dict[str, Any]]]:
    """Per chain of the first model, the standard residues with N, CA and C as Biopython selects
    them (the atom of highest occupancy), positions as the file writes them (Biopython keeps
    float32), and the torsions measured from those atoms."""
    chains = {}
    for chain in next(iter(structure)):
        residues = []
        for residue in chain:
            if residue.id[0] != " " or not all(name in residue for name in BACKBONE):
                continue
            atoms = [tuple(round(float(value), 3) for value in residue[name].coord) for name in BACKBONE]
            residues.append({"name": residue.get_resname(), "number": residue.id[1], "insertion": residue.id[2].strip(),
                             "atoms": atoms})
        for before, after in zip(residues, residues[1:]):
            if math.dist(before["atoms"][2], after["atoms"][0]) <= BREAK_DISTANCE:
                before["psi"] = torsion(*before["atoms"], after["atoms"][0])
                after["phi"] = torsion(before["atoms"][2], *after["atoms"])
                after["omega"] = torsion(*before["atoms"][1:], *after["atoms"][:2])
        if residues:
            chains[chain.id] = residues
    return chains


def assert_agrees(ours: dict[str, PdbChain], theirs: dict[str, list[dict[str, Any]]]) -> None:
    assert list(ours) == list(theirs)
    for chain_id, chain in ours.items():
        expected = theirs[chain_id]
        assert [(r.name, r.number, r.insertion) for r in chain.residues] == [
            (r["name"], r["number"], r["insertion"]) for r in expected], chain_id
        for residue, reference in zip(chain.residues, expected):
            assert (residue.n, residue.ca, residue.c) == tuple(reference["atoms"]), (chain_id, residue.label)
            for angle in ("phi", "psi", "omega"):
                value, wanted = getattr(residue, angle), reference.get(angle)
                assert (value is None) == (wanted is None), (chain_id, residue.label, angle)
                if value is not None:
                    difference = (value - wanted + 180.0) % 360.0 - 180.0
                    assert abs(difference) < TORSION_TOLERANCE_DEG, (chain_id, residue.label, angle, value, wanted)


@pytest.fixture(scope="module")
def bio() -> Any:
    import Bio.PDB  # in the test extra, so CI runs these checks

    return Bio.PDB


def write_mmcif(bio: Any, pdb_id: str, target: Path) -> Path:
    structure = bio.PDBParser(QUIET=True).get_structure(pdb_id.upper(), str(PDB_DIR / f"{pdb_id}.pdb"))
    writer = bio.MMCIFIO()
    writer.set_structure(structure)
    writer.save(str(target))
    return target


@pytest.mark.parametrize("pdb_id", REFERENCE_IDS)
def test_every_format_reads_as_biopython_reads_the_pdb_file(bio: Any, tmp_path: Path, pdb_id: str) -> None:
    source = PDB_DIR / f"{pdb_id}.pdb"
    expected = biopython_chains(bio.PDBParser(QUIET=True).get_structure(pdb_id, str(source)))
    from_pdb = read_chains(source)
    assert_agrees(from_pdb, expected)

    cif = write_mmcif(bio, pdb_id, tmp_path / f"{pdb_id}.cif")
    assert_agrees(read_chains(cif), biopython_chains(bio.MMCIFParser(QUIET=True).get_structure(pdb_id, str(cif))))
    assert read_chains(cif) == from_pdb
    # The datasheet is the same but for the primary citation, which only the PDB file's JRNL records give.
    sheets = [datasheet_from_pdb(path, "Test protein") for path in (source, cif)]
    assert [sheet.pop("References")[0] for sheet in sheets] == [f"Protein Data Bank entry {pdb_id.upper()}, "
                                                                 f"doi:10.2210/pdb{pdb_id}/pdb"] * 2
    assert sheets[0] == sheets[1]

    # Packed files are told by their content: the names here say nothing, or the wrong thing.
    (tmp_path / "packed.pdb").write_bytes(gzip.compress(source.read_bytes()))
    (tmp_path / "packed-cif").write_bytes(gzip.compress(cif.read_bytes()))
    for packed in ("packed.pdb", "packed-cif"):
        assert {name: (c.chain, c.residues, c.breaks) for name, c in read_chains(tmp_path / packed).items()} == {
            name: (c.chain, c.residues, c.breaks) for name, c in from_pdb.items()}, packed


@pytest.mark.parametrize(("altloc", "atom_altloc", "phi", "psi"),
                         [("occupancy", "B", -151.3, 115.6), ("B", "B", -151.3, 115.6),
                          ("first", "A", -148.7, 119.3), ("A", "A", -148.7, 119.3)])
def test_alternate_locations_of_3hsy_his101(bio: Any, altloc: str, atom_altloc: str, phi: float, psi: float) -> None:
    """Chain B His101 is held at occupancy 0.41 (A) and 0.59 (B)."""
    chain = read_structure(PDB_DIR / "3hsy.pdb", chain="B", altloc=altloc)
    his = next(residue for residue in chain.residues if residue.number == 101)
    assert (his.name, round(his.phi, 1), round(his.psi, 1)) == ("HIS", phi, psi)
    structure = bio.PDBParser(QUIET=True).get_structure("3hsy", str(PDB_DIR / "3hsy.pdb"))
    disordered = structure[0]["B"][101]["CA"]
    assert disordered.get_altloc() == "B"  # Biopython's own choice, by occupancy
    chosen = disordered.child_dict[atom_altloc]
    assert his.ca == tuple(round(float(value), 3) for value in chosen.coord)


def gemmi_chains(path: Path) -> dict[str, list[tuple[str, int, str, tuple[Any, ...]]]]:
    """Per chain of the first model, as gemmi reads the file: the standard residues with N, CA and
    C, each atom the one of highest occupancy among its alternate locations (the first on a tie)
    and the residue named as its chosen CA's record; sites that hold different residues in
    alternate locations come from gemmi as one residue per name and are taken together here."""
    import gemmi  # in the test extra, so CI runs this check

    chains = {}
    for chain in gemmi.read_structure(str(path))[0]:
        sites: dict[tuple[int, str], dict[str, Any]] = {}
        for residue in chain:
            if residue.het_flag != "A":
                continue
            atoms = sites.setdefault((residue.seqid.num, residue.seqid.icode.strip()), {})
            for atom in residue:
                if atom.name in BACKBONE:
                    best = atoms.get(atom.name)
                    if best is None or atom.occ > best[0]:
                        atoms[atom.name] = (atom.occ, residue.name, (atom.pos.x, atom.pos.y, atom.pos.z))
        residues = [(atoms["CA"][1], number, insertion, tuple(atoms[name][2] for name in BACKBONE))
                    for (number, insertion), atoms in sites.items() if all(name in atoms for name in BACKBONE)]
        if residues:
            chains[chain.name] = residues
    return chains


@pytest.mark.parametrize("pdb_id", REFERENCE_IDS)
def test_gemmi_reads_the_same_atoms(bio: Any, tmp_path: Path, pdb_id: str) -> None:
    for path in (PDB_DIR / f"{pdb_id}.pdb", write_mmcif(bio, pdb_id, tmp_path / f"{pdb_id}.cif")):
        ours = {chain_id: [(r.name, r.number, r.insertion, (r.n, r.ca, r.c)) for r in chain.residues]
                for chain_id, chain in read_chains(path).items()}
        assert ours == gemmi_chains(path), path.name
