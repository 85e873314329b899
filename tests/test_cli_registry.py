"""The command line over the registry: version, tiers, list, search, get, load and the demo;
and how every command reports errors."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import pytest

import corvalith
from cli_run import corvalith as run
from cli_run import fresh, json_line, succeeded
from corvalith import _corvalith_core as core
from corvalith import get
from corvalith.cli._output import error_message
from corvalith.get import TIERS as TIER_ORDER



def test_version_names_the_package_and_the_native_module() -> None:
    assert succeeded(run("--version")) == f"corvalith {corvalith.__version__} (native module {core.version_native()})\n"


def test_help_lists_every_command() -> None:
    listed = succeeded(run("--help"))
    for command in ["tiers", "list", "search", "get", "sample", "export", "bake", "alloy", "backbone", "rmsd", "rama",
                    "load"]:
        assert f"\n    {command} " in listed


def test_the_console_script_runs_the_same_command() -> None:
    script = Path(sys.executable).with_name("corvalith")
    if not script.is_file():
        pytest.skip("the corvalith console script is not installed beside this interpreter")
    result = subprocess.run([script, "get", "Fe", "--json"], capture_output=True, text=True, timeout=300)
    assert succeeded(result) == json_line(get.Get("Fe"))


@pytest.mark.parametrize("args, spec, tier", [
    (["get", "iron"], "iron", None),
    (["get", "FERRUM", "--tier", "atoms"], "FERRUM", "atoms"),
    (["get", "{Fe=2, O=3}"], "{Fe=2, O=3}", None),
    (["sheet", "Crambin"], "Crambin", None),  # the command's earlier name still works
])
def test_get_prints_the_lenient_lookup_as_exact_json(args: list[str], spec: str, tier: str | None) -> None:
    assert succeeded(run(*args, "--json")) == json_line(get.Get(spec, tier))


def test_get_shows_a_datasheet_with_units_and_sources() -> None:
    iron = fresh("get.Get('Fe')")
    lines = succeeded(run("get", "Fe")).splitlines()
    assert lines[:3] == ["Fe (atom)", "Symbol: Fe", "Aliases: Iron, Ferrum"]
    assert lines[4].split() == ["property", "value", "unit", "±", "conditions", "source"]
    assert lines[5].split()[:3] == ["AtomicMass", repr(iron["AtomicMass_u"]), "u"]
    assert any(line.split()[:3] == ["Density", repr(iron["Density_kg_m3"]), "kg/m³"] for line in lines)
    assert f"Source: {iron['Source']}" in lines
    assert lines[-len(iron["References"]):] == [f"  - {reference}" for reference in iron["References"]]


def test_demo_shows_the_version_the_tiers_and_one_datasheet() -> None:
    lines = succeeded(run("demo")).splitlines()
    assert lines[0] == f"corvalith {corvalith.__version__} (native module {core.version_native()})"
    assert lines[2:15] == succeeded(run("tiers")).splitlines()
    assert lines[-1] == json_line(fresh("get.Get('Fe')")).rstrip("\n")


def test_tiers_count_each_tiers_entries() -> None:
    counts = fresh("{tier: len(get.entries(tier)) for tier in get.list_tiers()}")
    assert succeeded(run("tiers", "--json")) == json_line({tier: counts[tier] for tier in TIER_ORDER})
    rows = [line.split() for line in succeeded(run("tiers")).splitlines()[1:]]
    assert {tier: int(count) for tier, count in rows} == counts


@pytest.mark.parametrize("args, expected", [
    (["list"], "get.entries()"),
    (["list", "atom"], "get.entries('atom')"),
    (["search", "fe"], "get.search('fe')"),
    (["search", "1crn", "--tier", "protein"], "get.search('1crn', 'protein')"),
])
def test_list_and_search_print_names_one_a_line(args: list[str], expected: str) -> None:
    names = fresh(expected)
    assert names
    assert succeeded(run(*args)) == "".join(f"{name}\n" for name in names)
    assert succeeded(run(*args, "--json")) == json_line(names)


def test_load_reports_each_files_problem_and_fails(tmp_path: Path) -> None:
    (tmp_path / "atom").mkdir()
    (tmp_path / "atom" / "Unobtainium.json").write_text('{"Symbol": "Uo"}')
    (tmp_path / "atom" / "broken.json").write_text("{")
    result = run("load", str(tmp_path), "--json")
    assert result.returncode == 1
    assert result.stderr == f"corvalith: {tmp_path}: skipped 1 of its datasheet files, see the report\n"
    broken = str(tmp_path / "atom" / "broken.json")
    assert result.stdout == json_line({
        "loaded": [{"tier": "atom", "name": "Unobtainium", "replaced": False}],
        "skipped": [{"path": broken, "reason": "not valid JSON: EOF while parsing an object at line 1 column 1"}],
    })
    (tmp_path / "atom" / "broken.json").unlink()
    assert succeeded(run("load", str(tmp_path))) == f"{tmp_path}: loaded 1, skipped 0\n  atom/Unobtainium\n"


TIERS = "subatomic, atom, molecule, alloy, ceramic, composite, amino_acid, protein, cell, cell_component, nucleic_acid, biomaterial"


@pytest.mark.parametrize("args, status, message", [
    # a typo'd name, in each command that takes one
    (["get", "Fe", "--tier", "metal"], 1, f"corvalith: error: unknown scope: 'metal'; pass one of: {TIERS}"),
    (["rama", "Fe"], 1, "corvalith: error: 'Fe' has no residues with phi and psi; pass a protein datasheet or a PDB file"),
    # a bad number: the command line cannot be read (2), or the value is out of range (1)
    (["sample", "Fe", "Density_kg_m3", "--at", "1,x,0"], 2,
     "corvalith sample: error: argument --at: expected 3 numbers X,Y,Z, got '1,x,0' (see 'corvalith sample --help')"),
    (["sample", "Fe", "Density_kg_m3", "--scale-m", "nan"], 2,
     "corvalith sample: error: argument --scale-m: not a finite number: 'nan' (see 'corvalith sample --help')"),
    (["bake", "Fe", "Density_kg_m3", "--bounds", "0,0,0,1,1,1", "--grid", "3,3"], 2,
     "corvalith bake: error: argument --grid: expected three whole numbers NX,NY,NZ, got '3,3' (see 'corvalith bake --help')"),
    (["alloy", "--target", "Density_kg_m3<=lots"], 2,
     "corvalith alloy: error: argument --target: not a number: 'lots' in 'Density_kg_m3<=lots'; expected PROPERTY>=MIN, "
     "PROPERTY<=MAX or MIN<=PROPERTY<=MAX, optionally followed by :WEIGHT (see 'corvalith alloy --help')"),
    (["alloy", "--target", "Density_kg_m3<=8000", "-n", "1.5"], 2,
     "corvalith alloy: error: argument -n: not a whole number: '1.5' (see 'corvalith alloy --help')"),
    (["export", "Fe", "fe.stl", "--bounds", "0,0,0,1,1,1", "--voxel", "-0.5"], 1,
     "corvalith: error: voxel_size must be a positive finite length in metres (such as 0.001), got -0.5"),
    (["bake", "Fe", "Density_kg_m3", "--bounds", "0,0,0,1,1,1", "--grid", "0,3,3"], 1,
     "corvalith: error: grid_size must be at least 1, got 0"),
    # a missing file
    (["rmsd", "missing.pdb", "other.pdb"], 1, "corvalith: error: No such file or directory: missing.pdb"),
    (["rama", "missing.pdb"], 1, "corvalith: error: No such file or directory: missing.pdb"),
    (["backbone", "--sequence", "AG", "--phi-psi", "missing.txt", "--pdb", "out.pdb"], 1,
     "corvalith: error: No such file or directory: missing.txt"),
    # options that do not go together, and unknown commands
    (["export", "Fe", "fe.raw", "--bounds", "0,0,0,1,1,1", "--voxel", "0.5", "--ascii"], 2,
     "corvalith export: error: --ascii applies to .stl and .ply files, not to .raw (see 'corvalith export --help')"),
    (["export", "Fe", "fe.stl"], 1, "corvalith: error: .stl export needs bounds and voxel_size"),
    (["backbone", "--pdb", "out.pdb"], 2,
     "corvalith backbone: error: give either NAME or --sequence SEQ with --phi-psi FILE (see 'corvalith backbone --help')"),
    (["backbone", "Crambin", "--sequence", "AG", "--pdb", "out.pdb"], 2,
     "corvalith backbone: error: give either NAME or --sequence SEQ with --phi-psi FILE (see 'corvalith backbone --help')"),
    (["backbone", "--sequence", "AG", "--pdb", "out.pdb"], 2,
     "corvalith backbone: error: --sequence needs --phi-psi FILE, one 'phi psi' pair per line (see 'corvalith backbone --help')"),
    ([], 2, "corvalith: error: the following arguments are required: COMMAND (see 'corvalith --help')"),
    (["frobnicate"], 2, "corvalith: error: argument COMMAND: invalid choice: 'frobnicate' (choose from 'tiers', 'list', "
     "'search', 'get', 'sheet', 'load', 'demo', 'sample', 'export', 'bake', 'alloy', 'export-many', 'backbone', "
     "'rmsd', 'rama', 'completion') "
     "(see 'corvalith --help')"),
])
def test_errors_are_one_line_on_stderr_with_their_status(tmp_path: Path, args: list[str], status: int, message: str) -> None:
    result = run(*args, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (status, "", message + "\n")
    assert list(tmp_path.iterdir()) == []  # nothing half-written


@pytest.mark.parametrize("args, library_call", [
    (["get", "Iorn"], "get.Get('Iorn')"),
    (["sample", "iron", "Density_kg_m3"], "sample.sample('iron', 'Density_kg_m3')"),
    (["sample", "Fe", "Density"], "sample.sample('Fe', 'Density')"),
    (["backbone", "Crambn", "--pdb", "out.pdb"], "protein.build_backbone_from_entry('Crambn')"),
])
def test_library_failures_are_reported_in_the_librarys_words(tmp_path: Path, args: list[str], library_call: str) -> None:
    result = run(*args, cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (1, "", f"corvalith: error: {fresh(library_call)['error']}\n")
    assert list(tmp_path.iterdir()) == []


def test_work_too_large_for_memory_is_one_line_too() -> None:
    # A grid whose size overflows is refused before anything is allocated, so this also holds
    # under AddressSanitizer, which aborts on a failed allocation instead of raising.
    result = run("bake", "Fe", "Density_kg_m3", "--bounds", "0,0,0,1,1,1", "--grid", "10000000,10000000,10000000")
    assert (result.returncode, result.stdout) == (1, "")
    assert result.stderr.startswith("corvalith: error: ") and result.stderr.count("\n") == 1
    assert error_message(MemoryError()) == "not enough memory for this work; try a coarser grid or a smaller box"


def test_a_reader_that_goes_away_ends_the_command_without_a_traceback() -> None:
    process = subprocess.Popen([sys.executable, "-m", "corvalith", "rama", "Crambin"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert process.stdout is not None and process.stderr is not None
    process.stdout.close()  # before the command writes anything, as `| head -0` would
    errors = process.stderr.read()
    process.stderr.close()
    assert (process.wait(timeout=300), errors) == (1, b"")
