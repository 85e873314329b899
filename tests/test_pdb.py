"""corvalith.protein's PDB reader and writer, the protein datasheets built from the reference
structures, and tools/pdb_to_datasheet.py over them."""

from __future__ import annotations

import importlib.util
import sys
from pathlib import Path
from types import ModuleType
from typing import Any

import pytest
from shared_data import SHARED_DATA

import corvalith._corvalith_core as core
from corvalith.protein import (PdbChain, build_backbone, build_backbone_from_entry, coordinates,
                               datasheet_from_pdb, kabsch_rmsd, read_pdb, write_pdb)

ROOT = Path(__file__).resolve().parents[1]
DATASHEETS = ROOT / "src" / "corvalith" / "data" / "active" / "protein"
PDB_DIR = SHARED_DATA / "pdb"
needs_pdb = pytest.mark.shared_data("pdb")


@pytest.fixture(scope="module")
def tool() -> ModuleType:
    """tools/pdb_to_datasheet.py, which is a script rather than part of the package."""
    found = importlib.util.spec_from_file_location("pdb_to_datasheet", ROOT / "tools" / "pdb_to_datasheet.py")
    assert found is not None and found.loader is not None
    module = importlib.util.module_from_spec(found)
    sys.modules[found.name] = module
    found.loader.exec_module(module)
    return module


def pdb_atom(name: str, residue: str, chain: str, number: int, xyz: tuple[float, float, float], alt: str = " ",
             record: str = "ATOM  ") -> str:
    return f"{record}{1:5d} {name:<4}{alt}{residue:>3} {chain}{number:4d}    {xyz[0]:8.3f}{xyz[1]:8.3f}{xyz[2]:8.3f}"


def residue_lines(residue: str, chain: str, number: int, x: float, **kwargs: Any) -> list[str]:
    """N, CA and C zig-zagging along x (so torsions are not degenerate); residues 4.2 Å apart are bonded."""
    return [pdb_atom(atom, residue, chain, number, (x + 1.4 * i, float(i == 1), float(i == 2)), **kwargs)
            for i, atom in enumerate(("N", "CA", "C"))]


def write(tmp_path: Path, lines: list[str]) -> Path:
    path = tmp_path / "small.pdb"
    path.write_text("\n".join(lines) + "\n", encoding="ascii")
    return path


# ---------------------------------------------------------------------------------------------
# Reading the reference structures

# file, chain asked for, chain read, residues, breaks, sequence start
STRUCTURES = [
    ("1bni", None, "A", 108, (), "VINTFDGVAD"),
    ("1bni", "C", "C", 107, (), "INTFDGVADY"),  # several chains; the first residue of C lacks its N
    ("1crn", None, "A", 46, (), "TTCCPSIVAR"),
    ("1ejg", None, "A", 46, (), "TTCCPSIVAR"),  # alternate locations with different residues
    ("1pwc", None, "A", 345, (), "LPAPDDTGLQ"),  # a ligand bound to the chain
    ("1ubi", None, "A", 76, (), "MQIFVKTLTG"),
    ("1ubq", None, "A", 76, (), "MQIFVKTLTG"),
    ("3enl", None, "A", 436, (), "AVSKVYARSV"),
    ("3hsy", None, "A", 354, (160,), "NSIQIGGLFP"),  # a chain with a gap
    ("3hsy", "B", "B", 376, (), "NSIQIGGLFP"),
    ("7pbl", None, "A", 312, (), "TLRPQYFKEY"),  # large, with DNA chains
    ("7pbl", "G", "G", 48, (), "SEDAEQEAVA"),
]


@needs_pdb
@pytest.mark.parametrize(("pdb_id", "asked", "chain", "count", "breaks", "start"), STRUCTURES)
def test_read_pdb_reads_every_reference_structure(
    pdb_id: str, asked: str | None, chain: str, count: int, breaks: tuple[int, ...], start: str
) -> None:
    read = read_pdb(PDB_DIR / f"{pdb_id}.pdb", chain=asked)
    assert (read.pdb_id, read.chain, len(read.residues), read.breaks) == (pdb_id.upper(), chain, count, breaks)
    assert read.sequence.startswith(start) and len(read.sequence) == count
    starts = {0, *breaks}
    for index, residue in enumerate(read.residues):
        assert (residue.phi is None, residue.omega is None) == (index in starts, index in starts)
        assert (residue.psi is None) == (index + 1 in starts or index + 1 == count)
        assert residue.chain == chain
    assert read.coordinates().shape == (3 * count, 3)
    assert coordinates(read.atoms()).tolist() == read.coordinates().tolist()


@needs_pdb
def test_read_pdb_names_the_protein_chains_when_asked_for_another() -> None:
    with pytest.raises(ValueError) as caught:
        read_pdb(str(PDB_DIR / "7pbl.pdb"), chain="U")  # DNA
    assert str(caught.value) == (f"{str(PDB_DIR / '7pbl.pdb')!r} has no protein chain 'U'; "
                                 "its protein chains are: 'A', 'B', 'C', 'D', 'E', 'F', 'G'")


@needs_pdb
def test_a_gap_starts_a_new_segment_whose_torsions_match_a_separate_read(tmp_path: Path) -> None:
    """3HSY chain A after its gap, written alone and read back, has the torsions the whole chain gave."""
    whole = read_pdb(PDB_DIR / "3hsy.pdb")
    gap = whole.breaks[0]
    segment = [dict(atom, res_idx=atom["res_idx"] - gap) for atom in whole.atoms() if atom["res_idx"] >= gap]
    alone = read_pdb(write_pdb(segment, tmp_path / "segment.pdb", sequence=whole.sequence[gap:]))
    assert alone.phi_psi == whole.phi_psi[gap:]
    assert whole.residues[gap - 1].psi is None


# ---------------------------------------------------------------------------------------------
# Small files for the reading rules


def test_first_chain_first_alternate_location_and_hetero_groups_skipped(tmp_path: Path) -> None:
    lines = [pdb_atom("O", "HOH", "W", 1, (9.0, 9.0, 9.0), record="HETATM")]  # waters come first here
    lines += residue_lines("GLY", "A", 1, 0.0)
    lines += [pdb_atom("N", "ALA", "A", 2, (4.2, 0.0, 0.0), alt="B"),
              pdb_atom("N", "SER", "A", 2, (9.0, 9.0, 9.0), alt="A")]
    lines += [pdb_atom(atom, "ALA", "A", 2, (5.6 + 1.4 * i, 0.0, 0.0)) for i, atom in enumerate(("CA", "C"))]
    lines += [pdb_atom("C1", "NAG", "A", 3, (8.0, 0.0, 0.0), record="HETATM")]
    lines += residue_lines("SER", "B", 3, 20.0)
    read = read_pdb(write(tmp_path, lines))
    assert (read.chain, read.sequence, read.breaks) == ("A", "GA", ())
    assert [(r.name, r.number) for r in read.residues] == [("GLY", 1), ("ALA", 2)]
    assert read.residues[1].n == (4.2, 0.0, 0.0)


def test_only_the_first_model_is_read(tmp_path: Path) -> None:
    lines = ["MODEL        1", *residue_lines("GLY", "A", 1, 0.0), "ENDMDL",
             "MODEL        2", *residue_lines("TRP", "A", 1, 0.0), *residue_lines("TRP", "A", 2, 4.2), "ENDMDL"]
    assert read_pdb(write(tmp_path, lines)).sequence == "G"


def test_a_chain_break_is_reported_not_refused(tmp_path: Path) -> None:
    lines = [*residue_lines("GLY", "A", 1, 0.0), *residue_lines("ALA", "A", 2, 4.2),
             *residue_lines("MSE", "A", 5, 20.0), *residue_lines("XYZ", "A", 6, 24.2)]
    read = read_pdb(write(tmp_path, lines))
    assert (read.sequence, read.breaks) == ("GAMX", (2,))
    torsions = read.phi_psi
    assert torsions[1][1] is None and torsions[2][0] is None  # nothing is measured across the gap
    assert None not in (torsions[1][0], torsions[2][1])


@pytest.mark.parametrize(
    ("lines", "message"),
    [
        ([pdb_atom("O", "HOH", "W", 1, (0.0, 0.0, 0.0), record="HETATM")],
         "{path!r} holds no protein chain (no ATOM records with N, CA and C)"),
        ([pdb_atom("N", "GLY", "A", 1, (0.0, 0.0, 0.0)), pdb_atom("CA", "GLY", "A", 1, (1.4, 0.0, 0.0))],
         "{path!r} holds no protein chain (no ATOM records with N, CA and C)"),
        (["ATOM      1  N   GLY A   1       1.000   x.000   0.000"],
         "line 1 is not a valid ATOM record: 'ATOM      1  N   GLY A   1       1.000   x.000   0.000'"),
    ],
)
def test_read_pdb_failures(tmp_path: Path, lines: list[str], message: str) -> None:
    path = write(tmp_path, lines)
    with pytest.raises(ValueError) as caught:
        read_pdb(path)
    assert str(caught.value) == message.format(path=str(path))


# ---------------------------------------------------------------------------------------------
# The bundled datasheets against their structures


@needs_pdb
def test_bundled_datasheets_are_what_the_tool_writes(tool: ModuleType) -> None:
    assert sorted(p.stem for p in DATASHEETS.glob("*.json")) == sorted(tool.BUNDLED)
    for name, pdb_id in tool.BUNDLED.items():
        sheet = datasheet_from_pdb(PDB_DIR / f"{pdb_id}.pdb", name)
        assert tool.datasheet_text(sheet) == (DATASHEETS / f"{name}.json").read_text(encoding="utf-8"), name
        assert core.py_data_sheet(name) == sheet, name


@needs_pdb
@pytest.mark.parametrize("name", ["Crambin", "Ubiquitin", "Barnase"])
def test_reading_the_structure_gives_the_stored_torsions(tool: ModuleType, name: str) -> None:
    read = read_pdb(PDB_DIR / f"{tool.BUNDLED[name]}.pdb")
    stored = core.py_data_sheet(name)
    assert [(round(phi or 0.0, 2), round(psi or 0.0, 2)) for phi, psi in read.phi_psi] == [
        (r["phi"], r["psi"]) for r in stored["residues"]]
    assert read.sequence == stored["sequence"]


# Whole-chain RMSD bound where one is asserted: ideal geometry and a strict 180° peptide bond let a
# long chain drift, so only the shortest chain is held to a global figure; every short window is.
@needs_pdb
@pytest.mark.parametrize(("name", "max_rmsd"), [("Crambin", 2.0), ("Ubiquitin", None), ("Barnase", None)])
def test_rebuilt_backbone_superposes_on_the_crystal(tool: ModuleType, name: str, max_rmsd: float | None) -> None:
    crystal = read_pdb(PDB_DIR / f"{tool.BUNDLED[name]}.pdb").coordinates()
    rebuilt = coordinates(build_backbone_from_entry(name))
    assert rebuilt.shape == crystal.shape
    windows = [kabsch_rmsd(rebuilt[3 * i : 3 * i + 15], crystal[3 * i : 3 * i + 15]) for i in range(len(crystal) // 3 - 4)]
    if max_rmsd is not None:
        assert kabsch_rmsd(rebuilt, crystal) < max_rmsd
    assert max(windows) < 0.6


def test_datasheet_from_pdb_records_the_gap_and_its_source(tmp_path: Path) -> None:
    lines = ["HEADER    TEST PROTEIN                            01-JAN-00   9ZZZ              ",
             "JRNL        AUTH   A.AUTHOR,B.AUTHOR                                            ",
             "JRNL        TITL   A SMALL                                                      ",
             "JRNL        TITL 2 TEST                                                         ",
             "JRNL        REF    J.TEST.                       V.  12   345 2001              ",
             "JRNL        DOI    10.1000/TEST.1                                               ",
             *residue_lines("GLY", "A", 1, 0.0), *residue_lines("ALA", "A", 2, 4.2), *residue_lines("SER", "A", 7, 30.0)]
    sheet = datasheet_from_pdb(write(tmp_path, lines), "Test protein")
    assert {key: sheet[key] for key in sheet if key != "residues"} == {
        "Aliases": ["9ZZZ"],
        "References": ["Protein Data Bank entry 9ZZZ, doi:10.2210/pdb9zzz/pdb",
                       "A.AUTHOR, B.AUTHOR: A SMALL TEST. J.TEST. 12, 345 (2001). doi:10.1000/test.1"],
        "Source": "Test protein: Protein Data Bank entry 9ZZZ, chain A; torsions from the N, CA and C atoms of the first model",
        "Symbol": "9ZZZ",
        "chain": "A",
        "chain_breaks": [2],
        "ResidueCount_count": 3,
        "sequence": "GAS",
    }
    assert [r["residue"] for r in sheet["residues"]] == ["G", "A", "S"]
    assert sheet["residues"][1]["psi"] == 0.0 and sheet["residues"][2]["phi"] == 0.0


# ---------------------------------------------------------------------------------------------
# Writing


def test_write_pdb_writes_standard_atom_records(tmp_path: Path) -> None:
    atoms = build_backbone("GW", [(-60.0, -45.0), (-60.0, -45.0)])
    target = tmp_path / "out" / "gw.pdb"
    assert write_pdb(atoms, target, sequence="GW", chain="B") == str(target)
    lines = target.read_text(encoding="ascii").splitlines()
    assert lines[:3] == [
        "ATOM      1  N   GLY B   1       0.000   0.000   0.000  1.00  0.00           N  ",
        "ATOM      2  CA  GLY B   1       1.458   0.000   0.000  1.00  0.00           C  ",
        "ATOM      3  C   GLY B   1       2.009   1.422   0.000  1.00  0.00           C  ",
    ]
    assert lines[3].startswith("ATOM      4  N   TRP B   2 ")
    assert lines[-2:] == ["TER       7      TRP B   2" + " " * 54, "END" + " " * 77]
    assert {len(line) for line in lines} == {80}


@needs_pdb
@pytest.mark.parametrize("name", ["Crambin", "Ubiquitin", "Barnase"])
def test_write_pdb_of_a_rebuilt_backbone_reads_back(tmp_path: Path, name: str) -> None:
    atoms = build_backbone_from_entry(name)
    sequence = core.py_data_sheet(name)["sequence"]
    read = read_pdb(write_pdb(atoms, tmp_path / f"{name}.pdb", sequence=sequence))
    assert isinstance(read, PdbChain)
    assert (read.sequence, read.breaks) == (sequence, ())
    assert abs(read.coordinates() - coordinates(atoms)).max() <= 0.0005


def test_write_pdb_without_a_sequence_writes_unknown_residues(tmp_path: Path) -> None:
    path = write_pdb(build_backbone("AA", [(-60.0, -45.0)] * 2), tmp_path / "unk.pdb")
    assert read_pdb(path).sequence == "XX"


@pytest.mark.parametrize(
    ("atoms", "kwargs", "message"),
    [
        ([{"name": "N", "res_idx": 0, "x": 10000.0, "y": 0.0, "z": 0.0}], {},
         "atom 1 x = 10000.0 Å does not fit the PDB coordinate columns (-999.999 to 9999.999)"),
        ([{"name": "N", "res_idx": 0, "x": 0.0, "y": -1000.0, "z": 0.0}], {},
         "atom 1 y = -1000.0 Å does not fit the PDB coordinate columns (-999.999 to 9999.999)"),
        ([{"name": "N", "res_idx": 0, "x": 0.0, "y": 0.0, "z": float("nan")}], {}, "atom 1 z must be a finite number, got nan"),
        ([{"name": "O", "res_idx": 0, "x": 0.0, "y": 0.0, "z": 0.0}], {},
         "atom 1 is named 'O'; backbone atoms are named N, CA or C"),
        ([{"name": "N", "res_idx": 2, "x": 0.0, "y": 0.0, "z": 0.0}], {"sequence": "AG"},
         "atom 1 is in residue 2, beyond the 2-letter sequence"),
        ([], {"chain": "AB"}, "chain must be one printable character such as 'A', got 'AB'"),
        ([{"name": "N", "res_idx": 9999, "x": 0.0, "y": 0.0, "z": 0.0}], {},
         "a PDB file holds at most 99999 atoms and 9999 residues per chain"),
    ],
)
def test_write_pdb_failures_write_nothing(tmp_path: Path, atoms: list[dict[str, Any]], kwargs: dict[str, Any],
                                          message: str) -> None:
    with pytest.raises(ValueError) as caught:
        write_pdb(atoms, tmp_path / "bad.pdb", **kwargs)
    assert str(caught.value) == message
    assert list(tmp_path.iterdir()) == []
