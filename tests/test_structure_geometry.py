"""Superposition, residue pairing and rebuilds from internal coordinates, on the reference
structures and on small cases whose answer is known."""

from __future__ import annotations

from typing import Any

import numpy as np
import pytest
from shared_data import SHARED_DATA

import corvalith._corvalith_core as core
from corvalith.protein import (ResidueGeometry, align_residues, build_backbone, coordinates, internal_coordinates,
                               kabsch_rmsd, read_chains, read_structure, rebuild_backbone, superpose)

PDB_DIR = SHARED_DATA / "pdb"
REFERENCE_IDS = ["1bni", "1crn", "1ejg", "1pwc", "1ubi", "1ubq", "3enl", "3hsy", "7pbl"]
needs_pdb = pytest.mark.shared_data("pdb")
CHIRAL = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 2.0, 0.0], [0.0, 0.0, 3.0], [1.0, 1.0, 1.0]])


def turn(angle_deg: float, axis: tuple[float, float, float]) -> np.ndarray:
    """A rotation matrix about an axis (Rodrigues)."""
    k = np.array(axis) / np.linalg.norm(axis)
    cross = np.array([[0.0, -k[2], k[1]], [k[2], 0.0, -k[0]], [-k[1], k[0], 0.0]])
    angle = np.radians(angle_deg)
    return np.eye(3) + np.sin(angle) * cross + (1.0 - np.cos(angle)) * cross @ cross


def test_superpose_recovers_a_known_motion() -> None:
    rotation = turn(73.0, (1.0, -2.0, 0.5))
    target = CHIRAL @ rotation.T + np.array([3.0, -1.0, 2.0])
    fit = superpose(CHIRAL, target)
    assert fit.rmsd == pytest.approx(0.0, abs=1e-12)
    assert fit.rotation == pytest.approx(rotation, abs=1e-12)
    assert fit.translation == pytest.approx([3.0, -1.0, 2.0], abs=1e-12)
    assert fit.moved == pytest.approx(target, abs=1e-12)


def test_a_mirror_image_gets_a_proper_rotation_and_the_rmsd_kabsch_gives() -> None:
    mirrored = CHIRAL * np.array([1.0, 1.0, -1.0])
    fit = superpose(mirrored, CHIRAL)
    assert np.linalg.det(fit.rotation) == pytest.approx(1.0)
    assert fit.rmsd == pytest.approx(kabsch_rmsd(CHIRAL, mirrored), rel=1e-12) and fit.rmsd > 0.1
    assert fit.moved == pytest.approx(mirrored @ fit.rotation.T + fit.translation)


@needs_pdb
@pytest.mark.parametrize(("first", "second"), [("1ubq", "1ubi"), ("1crn", "1ejg")])
def test_superpose_agrees_with_kabsch_on_crystals(first: str, second: str) -> None:
    alignment = align_residues(read_structure(PDB_DIR / f"{first}.pdb"), read_structure(PDB_DIR / f"{second}.pdb"))
    mobile = np.array([b.ca for _, b in alignment.pairs])
    target = np.array([a.ca for a, _ in alignment.pairs])
    fit = superpose(mobile, target)
    assert fit.rmsd == pytest.approx(kabsch_rmsd(target, mobile), rel=1e-9)
    assert fit.rmsd == pytest.approx(float(np.sqrt(np.mean(np.sum((fit.moved - target) ** 2, axis=1)))), rel=1e-12)


@pytest.mark.parametrize(("mobile", "target", "error", "message"), [
    (CHIRAL, CHIRAL[:3], ValueError, "mobile and target must hold the same number of points, got 5 and 3"),
    (np.zeros((0, 3)), np.zeros((0, 3)), ValueError, "mobile and target must hold at least one point each"),
    (np.zeros((4, 2)), np.zeros((4, 2)), ValueError, "mobile must be an (N, 3) array of points, got shape (4, 2)"),
    (CHIRAL, "abc", TypeError, "target must be an (N, 3) array or a list of (x, y, z) points, not str"),
    ([[0.0, 0.0, float("nan")]], [[0.0, 0.0, 0.0]], ValueError, "mobile must hold finite coordinates only"),
])
def test_superpose_failures(mobile: Any, target: Any, error: type[Exception], message: str) -> None:
    with pytest.raises(error) as caught:
        superpose(mobile, target)
    assert str(caught.value) == message


@needs_pdb
def test_align_residues_by_number_and_by_sequence() -> None:
    ubiquitin, synthetic = read_structure(PDB_DIR / "1ubq.pdb"), read_structure(PDB_DIR / "1ubi.pdb")
    crambin = read_structure(PDB_DIR / "1crn.pdb")
    same = align_residues(ubiquitin, synthetic, by="sequence")
    assert (len(same.pairs), same.identity, same.by) == (76, 1.0, "sequence")
    assert all(a.number == b.number for a, b in same.pairs)
    different = align_residues(crambin, ubiquitin)
    assert len(different.pairs) == 46 and different.identity < 0.2
    # Residues 5-20 of ubiquitin, renumbered from 101, still align by sequence onto their places.
    shifted = type(ubiquitin)("CUT", "A", tuple(r.__class__(**{**r.__dict__, "number": r.number + 96})
                                                for r in ubiquitin.residues[4:20]))
    assert align_residues(shifted, ubiquitin).pairs == ()
    found = align_residues(shifted, ubiquitin, by="sequence")
    assert [(a.number, b.number) for a, b in found.pairs] == [(n + 96, n) for n in range(5, 21)]
    assert found.identity == 1.0


def test_the_sequence_alignment_opens_gaps_where_residues_are_missing() -> None:
    atoms = [(0.0, 0.0, 0.0)] * 3
    from corvalith.protein import PdbChain, PdbResidue

    def chain(names: list[str]) -> PdbChain:
        return PdbChain("T", "A", tuple(PdbResidue(name, i + 1, "", *atoms) for i, name in enumerate(names)))

    long = chain(["MET", "GLN", "ILE", "PHE", "VAL", "LYS", "THR", "LEU"])
    short = chain(["MET", "GLN", "PHE", "VAL", "LYS", "SER", "LEU"])  # I deleted, T changed to S
    found = align_residues(long, short, by="sequence")
    assert [(a.code, b.code) for a, b in found.pairs] == [("M", "M"), ("Q", "Q"), ("F", "F"), ("V", "V"), ("K", "K"),
                                                          ("T", "S"), ("L", "L")]
    assert found.identity == pytest.approx(6 / 7)
    with pytest.raises(ValueError, match=r"^by must be 'number' or 'sequence', got 'name'$"):
        align_residues(long, short, by="name")
    with pytest.raises(TypeError, match=r"^b must be a chain read with read_structure, not str$"):
        align_residues(long, "MQ")  # type: ignore[arg-type]


@needs_pdb
@pytest.mark.parametrize("pdb_id", REFERENCE_IDS)
def test_rebuilding_from_internal_coordinates_reproduces_every_segment(pdb_id: str) -> None:
    for chain in read_chains(PDB_DIR / f"{pdb_id}.pdb").values():
        geometry = internal_coordinates(chain)
        bounds = [0, *chain.breaks, len(chain.residues)]
        for start, end in zip(bounds, bounds[1:]):
            crystal = np.array([xyz for r in chain.residues[start:end] for xyz in (r.n, r.ca, r.c)])
            rebuilt = coordinates(rebuild_backbone(geometry[start:end], chain.sequence[start:end]))
            fit = superpose(rebuilt, crystal)
            assert np.abs(fit.moved - crystal).max() < 0.01, (pdb_id, chain.chain, start)


def test_ideal_internal_coordinates_rebuild_what_the_builder_builds() -> None:
    pairs = [(-57.0, -47.0), (-120.0, 130.0), (60.0, 45.0), (-75.0, 145.0)]
    ideal = [ResidueGeometry(None, None, None, None, None, None, phi, psi, None)  # type: ignore[arg-type]
             for phi, psi in pairs]
    rebuilt = rebuild_backbone(ideal, "GAVL")
    built = build_backbone("GAVL", pairs)
    assert [(a["name"], a["res_idx"]) for a in rebuilt] == [(a["name"], a["res_idx"]) for a in built]
    assert coordinates(rebuilt) == pytest.approx(coordinates(built), abs=1e-12)
    assert core.py_build_backbone("G", [(0.0, 0.0)]) == rebuild_backbone(ideal[:1], "G")


@pytest.mark.parametrize(("internal", "sequence", "error", "message"), [
    ([], "", ValueError, "sequence must not be empty: pass a name such as 'GAVL'"),
    ([], "GA", ValueError, "internal must hold one ResidueGeometry per residue: 2 residues, 0 given"),
    ("GA", "GA", TypeError, "internal must be a list of ResidueGeometry, not str"),
    ([{"phi": 0.0}], "G", TypeError, "internal[0] must be a ResidueGeometry, not dict"),
    ([ResidueGeometry(None, 1.458, 1.525, None, None, 111.2, None, 0.0, None),
      ResidueGeometry(None, 1.458, 1.525, None, None, 111.2, float("nan"), None, None)], "GA", ValueError,
     "internal[1].phi must be a finite number, got nan"),
])
def test_rebuild_failures(internal: Any, sequence: str, error: type[Exception], message: str) -> None:
    with pytest.raises(error) as caught:
        rebuild_backbone(internal, sequence)
    assert str(caught.value) == message
