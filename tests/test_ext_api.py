"""The public functions over the companion module: listing and searching, data folders loaded on
request and from CORVALITH_DATA at import, Save(persist_to=), grids as numpy arrays and the .vti
writer read back by vtk's own XML reader."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from pathlib import Path
from typing import Any

import numpy as np
import pytest

import corvalith._corvalith_core as core
from corvalith import export as ex
from corvalith import _memory, get, sample

MIX = "ExtApi Mix"
BOX = ((-0.002, 0.0, 0.001), (0.003, 0.003, 0.003))  # 5 x 3 x 2 voxels of 1 mm
VOXEL = 0.001


@pytest.fixture(scope="module", autouse=True)
def mix() -> None:
    get.Save(MIX, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 2},
        "phase_properties": {"a": {"Density_kg_m3": 2.0, "Hardness": 3.0}, "b": {"Density_kg_m3": 6.5, "Hardness": 9}},
    }, "composite")


def run_python(code: str, **env: str) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300,
                          env={**os.environ, **env})


def write(root: Path, relative: str, content: str) -> None:
    target = root / relative
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(content, encoding="utf-8")


# --- Listing, searching, loading ------------------------------------------------------------------


def test_entries_and_search_see_saved_entries() -> None:
    get.Save("ExtApi Cordierite", {"Aliases": ["Iolite"]}, "ceramics")
    assert "ExtApi Cordierite" in get.entries("ceramic")
    assert "ExtApi Cordierite" not in get.entries("alloy")
    assert get.search("IOLIT") == ["ExtApi Cordierite"]
    assert get.search("iolit", tier="atom") == []


@pytest.mark.parametrize("call, exception, message", [
    (lambda: get.entries("metal"), ValueError, "unknown tier: 'metal'; pass one of: subatomic, atom, molecule, "
     "alloy, ceramic, composite, amino_acid, protein, cell, cell_component, nucleic_acid, biomaterial"),
    (lambda: get.search(3), TypeError, "text must be a str such as 'steel', not int"),
    (lambda: get.load(3), TypeError, "path must be a str or os.PathLike, not int"),
])
def test_listing_and_loading_refuse_bad_arguments(call, exception, message) -> None:
    with pytest.raises(exception) as caught:
        call()
    assert str(caught.value) == message


def test_load_reports_what_it_stored_and_left_out(tmp_path: Path) -> None:
    write(tmp_path, "protein/ExtApi Loaded.json", '{"Symbol": "XAL"}')
    write(tmp_path, "protein/ExtApi Broken.json", "[1,")
    report = get.load(tmp_path)
    assert report == get.LoadReport(
        loaded=[get.LoadedEntry("protein", "ExtApi Loaded", False)],
        skipped=[get.SkippedFile(str(tmp_path / "protein/ExtApi Broken.json"),
                                 "not valid JSON: EOF while parsing a value at line 1 column 3")],
    )
    assert get.Get("xal") == {"Symbol": "XAL"}
    # Names loaded from folders count for suggestions.
    with pytest.raises(KeyError) as caught:
        get.Get("ExtApi Loadd")
    assert caught.value.args[0] == "unknown name: 'ExtApi Loadd' (did you mean 'ExtApi Loaded'?)"


# --- CORVALITH_DATA at import ---------------------------------------------------------------------

IMPORT_AND_REPORT = """
import warnings
warnings.simplefilter("always")
with warnings.catch_warnings(record=True) as caught:
    import corvalith
from corvalith.get import Get
for warning in caught:
    print(warning.category.__name__, warning.message)
print(Get("ExtEnv Steel"), Get("ExtEnv Only first"), Get("Fe")["Symbol"])
"""


def test_data_folders_load_at_import_later_ones_winning_and_problems_only_warn(tmp_path: Path) -> None:
    first, second, missing = tmp_path / "first", tmp_path / "second", tmp_path / "missing"
    write(first, "alloy/ExtEnv Steel.json", '{"from": "first"}')
    write(first, "alloy/ExtEnv Only first.json", "{}")
    write(second, "alloy/ExtEnv Steel.json", '{"from": "second"}')
    write(second, "alloy/bad.json", "{")
    folders = os.pathsep.join([str(first), "", str(missing), str(second)])
    result = run_python(IMPORT_AND_REPORT, CORVALITH_DATA=folders)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        f"DataFolderWarning CORVALITH_DATA: data_loader::load_directory: root does not exist: {missing}",
        f"DataFolderWarning CORVALITH_DATA: skipped {second / 'alloy/bad.json'}: "
        "not valid JSON: EOF while parsing an object at line 1 column 1",
        "{'from': 'second'} {} Fe",
    ]


def test_warnings_made_errors_do_not_fail_the_import(tmp_path: Path) -> None:
    result = subprocess.run([sys.executable, "-W", "error", "-c", "import corvalith"], capture_output=True, text=True,
                            timeout=300, env={**os.environ, "CORVALITH_DATA": str(tmp_path / "missing")})
    assert result.returncode == 0
    assert result.stderr == ("DataFolderWarning: CORVALITH_DATA: data_loader::load_directory: root does not exist: "
                             f"{tmp_path / 'missing'}\n")


def test_persisted_entries_come_back_in_a_later_process(tmp_path: Path) -> None:
    assert get.Save("ExtEnv Steel", {"from": "persisted", "ρ": 7.85}, "Alloys", persist_to=tmp_path) is None
    get.Save("ExtEnv Only first", '{"kept":  "as text"}', "alloy", persist_to=str(tmp_path))
    written = tmp_path / "alloy" / "ExtEnv Steel.json"
    assert written.read_text(encoding="utf-8") == '{\n  "from": "persisted",\n  "ρ": 7.85\n}\n'
    assert (tmp_path / "alloy" / "ExtEnv Only first.json").read_text() == '{"kept":  "as text"}\n'
    assert sorted(path.name for path in tmp_path.rglob("*")) == ["ExtEnv Only first.json", "ExtEnv Steel.json", "alloy"]
    result = run_python(IMPORT_AND_REPORT, CORVALITH_DATA=str(tmp_path))
    assert result.stdout == "{'from': 'persisted', 'ρ': 7.85} {'kept': 'as text'} Fe\n", result.stderr


def test_a_name_that_cannot_be_a_file_is_refused_before_anything_is_stored(tmp_path: Path) -> None:
    with pytest.raises(ValueError) as caught:
        get.Save("ExtEnv a/b", {}, "alloy", persist_to=tmp_path)
    assert str(caught.value) == "name 'ExtEnv a/b' cannot name a datasheet file: it holds '/'"
    assert "ExtEnv a/b" not in get.entries()
    assert list(tmp_path.iterdir()) == []


def test_a_failed_persist_raises_and_keeps_the_entry_in_memory(tmp_path: Path) -> None:
    blocker = tmp_path / "not a folder"
    blocker.write_text("")
    with pytest.raises(OSError):
        get.Save("ExtEnv Unwritten", {"a": 1}, "alloy", persist_to=blocker)
    assert get.Get("ExtEnv Unwritten") == {"a": 1}
    assert sorted(path.name for path in tmp_path.iterdir()) == ["not a folder"]


# --- Grids as numpy arrays ------------------------------------------------------------------------


def test_grids_take_lists_and_arrays_and_are_views_of_the_native_grids() -> None:
    grid = sample.property_grid(MIX, "Density_kg_m3", np.array(BOX), np.float32(VOXEL))
    assert grid.shape == (5, 3, 2) and grid.dtype == np.float64 and not grid.flags.owndata
    assert set(np.unique(grid)) == {2.0, 6.5}
    phases, names = sample.phase_grid(MIX, [list(BOX[0]), list(BOX[1])], VOXEL)
    assert phases.dtype == np.uint32 and names == ["a", "b"]
    np.testing.assert_array_equal(np.array([2.0, 6.5])[phases], grid)


@pytest.mark.parametrize("call, exception, message", [
    (lambda: sample.property_grid(MIX, "Densty_kg_m3", BOX, VOXEL), KeyError,
     "no numeric property 'Densty_kg_m3' in 'ExtApi Mix' (did you mean 'Density_kg_m3'?); "
     "numeric properties there: Density_kg_m3, Hardness"),
    (lambda: sample.phase_grid("ExtApi Mx", BOX, VOXEL), KeyError, "unknown name: 'ExtApi Mx' (did you mean 'ExtApi Mix'?)"),
    (lambda: sample.property_grid(MIX, "Hardness", BOX, float("inf")), ValueError,
     "voxel_size must be a positive finite length in metres (such as 0.001), got inf"),
    (lambda: sample.phase_grid(MIX, ((0, 0, 0), (1e6, 1e6, 1e6)), 1e-3), MemoryError,
     "phase_grid: needs 4000000000000000000000000000 bytes for 1000000000x1000000000x1000000000 cells, "
     "1000000000 bytes available"),
])
def test_grid_failures_say_what_to_pass(call, exception, message, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setattr(_memory, "available", lambda: 10**9)
    with pytest.raises(exception) as caught:
        call()
    assert caught.value.args == (message,)


# --- .vti files -----------------------------------------------------------------------------------


def read_vti(path: Path) -> Any:
    xml = pytest.importorskip("vtkmodules.vtkIOXML", reason="the vtk package is not installed")
    reader = xml.vtkXMLImageDataReader()
    reader.SetFileName(str(path))
    reader.Update()
    return reader.GetOutput()


def cell_array(image: Any, name: str) -> np.ndarray:
    from vtkmodules.util.numpy_support import vtk_to_numpy

    return vtk_to_numpy(image.GetCellData().GetArray(name))


@pytest.mark.parametrize("scale_m", [None, 0.0004])
def test_vti_is_read_back_by_vtk_with_every_array_and_the_geometry(tmp_path: Path, scale_m: float | None) -> None:
    path = ex.export_vti(MIX, tmp_path / "mix.vti", BOX, VOXEL, ["Hardness", "Density_kg_m3", "Hardness"], scale_m)
    assert path == str(tmp_path / "mix.vti")
    image = read_vti(tmp_path / "mix.vti")
    assert image.GetExtent() == (0, 5, 0, 3, 0, 2)
    assert image.GetOrigin() == BOX[0] and image.GetSpacing() == (VOXEL,) * 3
    cells = image.GetCellData()
    assert [cells.GetArrayName(i) for i in range(cells.GetNumberOfArrays())] == ["phase_id", "Hardness", "Density_kg_m3"]
    # VTK lists cells x fastest; the grids are indexed [x, y, z].
    phases, names = sample.phase_grid(MIX, BOX, VOXEL, scale_m)
    assert cell_array(image, "phase_id").dtype == np.uint8
    np.testing.assert_array_equal(cell_array(image, "phase_id"), phases.transpose(2, 1, 0).ravel())
    for prop in ("Hardness", "Density_kg_m3"):
        expected = sample.property_grid(MIX, prop, BOX, VOXEL, scale_m).transpose(2, 1, 0).ravel()
        np.testing.assert_array_equal(cell_array(image, prop), expected)
    field = image.GetFieldData().GetAbstractArray("phase_names")
    assert [field.GetValue(i) for i in range(field.GetNumberOfValues())] == names
    # The first cell's centre is half a voxel in from the box corner, where its value was sampled.
    bounds = image.GetCell(0).GetBounds()
    assert [(bounds[2 * a] + bounds[2 * a + 1]) / 2 for a in range(3)] == pytest.approx(
        [corner + VOXEL / 2 for corner in BOX[0]], abs=1e-15)


@pytest.mark.parametrize("count, dtype", [(256, np.uint8), (257, np.uint16)])
def test_vti_phase_indices_take_the_narrowest_type_that_holds_them(tmp_path: Path, count: int, dtype: type) -> None:
    name = f"ExtApi {count} phases"
    get.Save(name, {"phase_volume_fractions": {f"p{i:03}": 1 for i in range(count)}}, "composite")
    box = ((0.0, 0.0, 0.0), (0.04, 0.04, 0.04))
    ex.export_vti(name, tmp_path / "many.vti", box, VOXEL)
    indices = cell_array(read_vti(tmp_path / "many.vti"), "phase_id")
    phases, _ = sample.phase_grid(name, box, VOXEL)
    assert indices.dtype == dtype and phases.max() == count - 1  # the largest index occurs
    np.testing.assert_array_equal(indices, phases.transpose(2, 1, 0).ravel())


def test_export_picks_the_vti_writer_and_a_large_grid_spans_many_blocks(tmp_path: Path) -> None:
    box = ((0.0, 0.0, 0.0), (0.2, 0.2, 0.06))  # 200 x 200 x 60 float64 voxels: 19 MB in 1 MB blocks
    ex.export(MIX, tmp_path / "nested" / "big.VTI", box, VOXEL, properties=["Density_kg_m3"])
    image = read_vti(tmp_path / "nested" / "big.VTI")
    expected = sample.property_grid(MIX, "Density_kg_m3", box, VOXEL).transpose(2, 1, 0).ravel()
    np.testing.assert_array_equal(cell_array(image, "Density_kg_m3"), expected)


def test_vti_refusals_leave_the_disk_untouched(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    target = tmp_path / "kept.vti"
    target.write_bytes(b"old")
    with pytest.raises(MemoryError):
        ex.export_vti(MIX, target, ((0, 0, 0), (1e3, 1e3, 1e3)), 1e-3, ["Density_kg_m3"])
    with pytest.raises(ValueError) as caught:
        ex.export_vti(MIX, target, BOX, VOXEL, ["phase_id"])
    assert str(caught.value) == "'phase_id' names the phase index array of a .vti file; it cannot be a property"
    with pytest.raises(KeyError) as missing:
        ex.export_vti(MIX, target, BOX, VOXEL, ["Density_kg_m3", "IOR"])
    assert missing.value.args[0] == "no numeric property 'IOR' in 'ExtApi Mix'; numeric properties there: " \
        "Density_kg_m3, Hardness"

    # A failure while the file is being written keeps the old file and leaves no temporary file.
    real = sample.property_grid

    def failing_second(name: str, prop: str, *args: Any) -> Any:
        if prop == "Hardness":
            raise RuntimeError("interrupted")
        return real(name, prop, *args)

    monkeypatch.setattr(sample, "property_grid", failing_second)
    with pytest.raises(RuntimeError):
        ex.export_vti(MIX, target, BOX, VOXEL, ["Density_kg_m3", "Hardness"])
    assert target.read_bytes() == b"old"
    assert [path.name for path in tmp_path.iterdir()] == ["kept.vti"]
