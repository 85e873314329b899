"""The command line over protein backbones: backbone (read back with our reader and with
Biopython's), rmsd and rama."""

from __future__ import annotations

import json
from pathlib import Path

import numpy as np
import pytest

from cli_run import corvalith as run
from cli_run import json_line, succeeded
from corvalith import protein
from corvalith.sample import data_sheet
from shared_data import SHARED_DATA

CRAMBIN_PDB = SHARED_DATA / "pdb" / "1crn.pdb"


def biopython_backbone(path: Path) -> tuple[str, list[tuple[float, float, float]]]:
    """Residue names and N, CA, C positions as Biopython's PDB parser reads the file."""
    pdb = pytest.importorskip("Bio.PDB", reason="Biopython is not installed")
    from Bio.SeqUtils import seq1

    structure = pdb.PDBParser(QUIET=True).get_structure("written", str(path))
    residues = list(structure[0].get_residues())
    codes = seq1("".join(residue.get_resname() for residue in residues))
    positions = [tuple(float(v) for v in residue[atom].coord) for residue in residues for atom in ("N", "CA", "C")]
    return codes, positions  # type: ignore[return-value]


def test_backbone_of_a_datasheet_reads_back_in_both_readers(tmp_path: Path) -> None:
    result = run("backbone", "Crambin", "--pdb", "crambin.pdb", "--json", cwd=tmp_path)
    residues = len(data_sheet("Crambin")["residues"])
    assert succeeded(result) == json_line({"written": ["crambin.pdb"], "residues": residues, "atoms": 3 * residues})
    built = protein.coordinates(protein.build_backbone_from_entry("Crambin")).round(3).tolist()

    ours = protein.read_pdb(tmp_path / "crambin.pdb")
    assert ours.sequence == data_sheet("Crambin")["sequence"]
    assert protein.coordinates(ours.atoms()).tolist() == built

    codes, positions = biopython_backbone(tmp_path / "crambin.pdb")
    assert codes == ours.sequence
    assert np.array(positions) == pytest.approx(np.array(built), abs=5e-4)  # float32 inside Biopython


def test_backbone_from_a_sequence_and_a_torsion_file(tmp_path: Path) -> None:
    (tmp_path / "helix.txt").write_text("# phi psi\n-57 -47\n\n-57.0, -47.0  # comma works too\n-57 -47\n")
    result = run("backbone", "--sequence", "GAW", "--phi-psi", "helix.txt", "--pdb", "helix.pdb", cwd=tmp_path)
    assert succeeded(result) == "wrote helix.pdb: 3 residues, 9 atoms\n"
    expected = protein.build_backbone("GAW", [(-57.0, -47.0)] * 3)
    read = protein.read_pdb(tmp_path / "helix.pdb")
    assert read.sequence == "GAW"
    assert protein.coordinates(read.atoms()).tolist() == protein.coordinates(expected).round(3).tolist()


@pytest.mark.parametrize("content, message", [
    ("-57 -47\n-57\n", "corvalith: error: angles.txt, line 2: expected two numbers, phi and psi in degrees, got '-57'"),
    ("-57 -47\nabc def\n", "corvalith: error: angles.txt, line 2: expected two numbers, phi and psi in degrees, got 'abc def'"),
    ("-57 -47\n", "corvalith: error: phi_psi_deg must hold one (phi, psi) pair per residue: 2 residues, 1 pairs"),
])
def test_a_bad_torsion_file_names_its_line(tmp_path: Path, content: str, message: str) -> None:
    (tmp_path / "angles.txt").write_text(content)
    result = run("backbone", "--sequence", "GA", "--phi-psi", "angles.txt", "--pdb", "out.pdb", cwd=tmp_path)
    assert (result.returncode, result.stderr) == (1, message + "\n")
    assert not (tmp_path / "out.pdb").exists()


@pytest.mark.shared_data("pdb")
@pytest.mark.parametrize("atoms", ["CA", "backbone"])
def test_rmsd_superposes_the_residues_both_structures_number_alike(tmp_path: Path, atoms: str) -> None:
    succeeded(run("backbone", "Crambin", "--pdb", "rebuilt.pdb", cwd=tmp_path))
    crystal, rebuilt = protein.read_pdb(CRAMBIN_PDB), protein.read_pdb(tmp_path / "rebuilt.pdb")
    names = ["CA"] if atoms == "CA" else ["N", "CA", "C"]
    pick = lambda chain: [(a["x"], a["y"], a["z"]) for a in chain.atoms() if a["name"] in names]  # noqa: E731
    expected = protein.kabsch_rmsd(pick(crystal), pick(rebuilt))
    result = run("rmsd", str(CRAMBIN_PDB), "rebuilt.pdb", "--atoms", atoms, "--json", cwd=tmp_path)
    assert succeeded(result) == json_line(
        {"rmsd": expected, "residues": len(rebuilt.residues), "atoms": atoms, "identity": 1.0})
    self_match = succeeded(run("rmsd", str(CRAMBIN_PDB), str(CRAMBIN_PDB)))
    assert self_match == f"RMSD 0.0000 Å over {len(crystal.residues)} matching residues (CA atoms, 100.0% identity)\n"


def test_rmsd_matches_residues_by_number_and_needs_one_in_common(tmp_path: Path) -> None:
    helix = protein.build_backbone("GAVL", [(-57.0, -47.0)] * 4)
    protein.write_pdb(helix, tmp_path / "four.pdb", sequence="GAVL")
    protein.write_pdb(helix[:6], tmp_path / "two.pdb", sequence="GA")  # residues 1 and 2 of the same helix
    alpha_carbons = [residue.ca for residue in protein.read_pdb(tmp_path / "two.pdb").residues]
    assert succeeded(run("rmsd", "four.pdb", "two.pdb", "--json", cwd=tmp_path)) == json_line(
        {"rmsd": protein.kabsch_rmsd(alpha_carbons, alpha_carbons), "residues": 2, "atoms": "CA", "identity": 1.0})
    shifted = [dict(atom, res_idx=atom["res_idx"] + 4) for atom in helix]
    protein.write_pdb(shifted, tmp_path / "later.pdb")
    result = run("rmsd", "two.pdb", "later.pdb", cwd=tmp_path)
    assert (result.returncode, result.stderr) == (1, "corvalith: error: two.pdb and later.pdb have no residue numbers in common\n")


def rama_rows(numbers: list[str], codes: str, angles: list[tuple[float | None, float | None]]) -> list[dict[str, object]]:
    return [{"index": i, "number": number, "residue": code, "phi": phi, "psi": psi,
             "region": None if phi is None or psi is None else protein.ramachandran_region(phi, psi)}
            for i, (number, code, (phi, psi)) in enumerate(zip(numbers, codes, angles), start=1)]


def test_rama_of_a_datasheet() -> None:
    sheet = data_sheet("Crambin")
    angles = [(r["phi"], r["psi"]) for r in sheet["residues"]]
    angles[0], angles[-1] = (None, angles[0][1]), (angles[-1][0], None)  # the sheet stores 0.0 for these
    rows = rama_rows([str(i) for i in range(1, len(angles) + 1)], sheet["sequence"], angles)
    assert succeeded(run("rama", "Crambin", "--json")) == json_line({"residues": rows})
    lines = succeeded(run("rama", "Crambin")).splitlines()
    assert lines[0].split() == ["#", "residue", "phi", "psi", "region"]
    assert lines[1].split() == ["1", "T", "-", f"{rows[0]['psi']:.2f}", "(no", "angles)"]
    assert lines[2].split() == ["2", "T", f"{rows[1]['phi']:.2f}", f"{rows[1]['psi']:.2f}", str(rows[1]["region"])]
    assert len(lines) == 1 + len(rows)


@pytest.mark.shared_data("pdb")
def test_rama_of_a_pdb_file_with_a_plot(tmp_path: Path) -> None:
    pytest.importorskip("matplotlib", reason="matplotlib is not installed (pip install 'corvalith[plot]')")
    from matplotlib.image import imread

    chain = protein.read_pdb(CRAMBIN_PDB)
    result = run("rama", str(CRAMBIN_PDB), "--plot", "plots/rama.png", "--json", cwd=tmp_path)
    rows = rama_rows([r.label for r in chain.residues], chain.sequence, chain.phi_psi)
    assert succeeded(result) == json_line({"residues": rows, "written": ["plots/rama.png"]})
    height, width, _ = imread(tmp_path / "plots" / "rama.png").shape
    assert height > 100 and width > 100


PDB_DIR = SHARED_DATA / "pdb"


@pytest.mark.shared_data("pdb")
def test_rmsd_refuses_different_proteins_unless_forced() -> None:
    crambin, ubiquitin = str(PDB_DIR / "1crn.pdb"), str(PDB_DIR / "1ubq.pdb")
    refused = run("rmsd", crambin, ubiquitin)
    assert (refused.returncode, refused.stdout) == (1, "")
    assert refused.stderr == (f"corvalith: error: {crambin} and {ubiquitin} look like different proteins: 2.2% of the "
                              "46 paired residues are the same (--min-identity 0.9); pass --force to superpose them anyway\n")
    assert run("rmsd", crambin, ubiquitin, "--min-identity", "0.02").returncode == 0
    forced = json.loads(succeeded(run("rmsd", crambin, ubiquitin, "--force", "--json")))
    assert (forced["residues"], forced["identity"]) == (46, 1 / 46)
    same = succeeded(run("rmsd", ubiquitin, str(PDB_DIR / "1ubi.pdb")))
    assert same.startswith("RMSD ") and same.endswith(" Å over 76 matching residues (CA atoms, 100.0% identity)\n")


@pytest.mark.shared_data("pdb")
def test_rmsd_of_two_chains_aligned_by_sequence(tmp_path: Path) -> None:
    """3HSY's chains A and B are one protein with different residues resolved."""
    receptor = str(PDB_DIR / "3hsy.pdb")
    first, second = protein.read_structure(receptor, "A"), protein.read_structure(receptor, "B")
    alignment = protein.align_residues(first, second, by="sequence")
    expected = protein.kabsch_rmsd([a.ca for a, _ in alignment.pairs], [b.ca for _, b in alignment.pairs])
    result = run("rmsd", receptor, receptor, "--chain", "A,B", "--align", "sequence", "--json")
    assert succeeded(result) == json_line(
        {"rmsd": expected, "residues": len(alignment.pairs), "atoms": "CA", "identity": alignment.identity})
    missing = run("rmsd", receptor, receptor, "--chain", "Z")
    assert missing.stderr == (f"corvalith: error: {receptor!r} has no protein chain 'Z'; "
                              "its protein chains are: 'A', 'B'\n")


@pytest.mark.parametrize(("args", "message"), [
    (["--min-identity", "2"], "argument --min-identity: must be a fraction from 0 to 1, got '2'"),
    (["--align", "name"], "argument --align: invalid choice: 'name' (choose from 'number', 'sequence')"),
])
def test_rmsd_option_failures(args: list[str], message: str) -> None:
    result = run("rmsd", "a.pdb", "b.pdb", *args)
    assert result.returncode == 2 and message in result.stderr


def test_rama_numbers_residues_as_the_file_does_and_marks_missing_angles(tmp_path: Path) -> None:
    helix = protein.build_backbone("GAVLI", [(-57.0, -47.0)] * 5)
    protein.write_pdb(helix, tmp_path / "helix.pdb", sequence="GAVLI", chain="H")
    lines = (tmp_path / "helix.pdb").read_text().splitlines()
    # Renumber: 10, 11, 11A, 12, 13, so the third residue carries an insertion code.
    numbers = ["  10 ", "  11 ", "  11A", "  12 ", "  13 "]
    renumbered = [line[:22] + numbers[int(line[22:26]) - 1] + line[27:] if line.startswith("ATOM") else line for line in lines]
    (tmp_path / "helix.pdb").write_text("\n".join(renumbered) + "\n")
    rows = json.loads(succeeded(run("rama", "helix.pdb", "--chain", "H", "--json", cwd=tmp_path)))["residues"]
    assert [row["number"] for row in rows] == ["10", "11", "11A", "12", "13"]
    assert (rows[0]["phi"], rows[0]["region"], rows[-1]["psi"], rows[-1]["region"]) == (None, None, None, None)
    assert {row["region"] for row in rows[1:-1]} == {"alpha_helix"}
    table_lines = succeeded(run("rama", "helix.pdb", cwd=tmp_path)).splitlines()
    assert table_lines[3].split()[:2] == ["11A", "V"]
    assert table_lines[1].split()[2:] == ["-", f"{rows[0]['psi']:.2f}", "(no", "angles)"]
    wrong = run("rama", "Crambin", "--chain", "A")
    assert (wrong.returncode, "--chain applies to structure files, not to datasheets" in wrong.stderr) == (2, True)


@pytest.mark.shared_data("pdb")
def test_rama_plot_draws_only_residues_with_both_angles(tmp_path: Path) -> None:
    pytest.importorskip("matplotlib", reason="matplotlib is not installed (pip install 'corvalith[plot]')")
    receptor = PDB_DIR / "3hsy.pdb"
    chain = protein.read_structure(receptor)
    drawn = sum(phi is not None and psi is not None for phi, psi in chain.phi_psi)
    assert drawn == len(chain.residues) - 4  # both chain ends and both sides of the break
    for source in (receptor, str(receptor)):
        figure = protein.ramachandran_plot(source)
        assert figure.axes[0].get_title() == f"3hsy.pdb ({drawn} residues)"
        assert len(figure.axes[0].collections[0].get_offsets()) == drawn
    assert protein.ramachandran_plot("GluA2 N-terminal domain").axes[0].get_title().endswith(f"({drawn} residues)")


def test_backbone_writes_the_chain_asked_for(tmp_path: Path) -> None:
    succeeded(run("backbone", "Crambin", "--pdb", "crambin.pdb", "--chain", "Q", cwd=tmp_path))
    assert protein.read_structure(tmp_path / "crambin.pdb", chain="Q").sequence == data_sheet("Crambin")["sequence"]
