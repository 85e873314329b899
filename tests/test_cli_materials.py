"""The command line over materials: sample, export (each file opened with the tool users would
use), bake and alloy."""

from __future__ import annotations

import json
from pathlib import Path

import numpy as np
import pytest

from cli_run import corvalith as run
from cli_run import json_line, succeeded
from corvalith.fourier import bake_fourier
from corvalith.optimize import optimize_alloy
from corvalith.sample import sample

BOX = "0,0,0,0.003,0.002,0.002"
BOUNDS = ((0.0, 0.0, 0.0), (0.003, 0.002, 0.002))
VOXEL = 0.001
DENSITY = sample("Fe", "Density_kg_m3")


@pytest.mark.parametrize("options, at, scale_m", [
    ([], None, None),
    (["--at", "-0.001,0.5,2e-3"], (-0.001, 0.5, 0.002), None),  # a negative first number is a value, not an option
    (["--at=0,0,0", "--scale-m", "1e-4"], (0.0, 0.0, 0.0), 1e-4),
])
def test_sample_prints_the_value_exactly(options: list[str], at: object, scale_m: float | None) -> None:
    value = sample("Fe", "Density_kg_m3", at=at, scale_m=scale_m)  # type: ignore[arg-type]
    assert succeeded(run("sample", "Fe", "Density_kg_m3", *options)) == f"{value!r}\n"
    assert succeeded(run("sample", "Fe", "Density_kg_m3", *options, "--json")) == json_line(
        {"name": "Fe", "property": "Density_kg_m3", "at": list(at) if at else None, "scale_m": scale_m, "value": value})


def export(tmp_path: Path, out: str, *options: str) -> list[Path]:
    result = run("export", "Fe", out, "--bounds", BOX, "--voxel", str(VOXEL), *options, "--json", cwd=tmp_path)
    written = json.loads(succeeded(result))["written"]
    return [tmp_path / path for path in written]


@pytest.mark.parametrize("options", [[], ["--ascii"]])
def test_stl_opens_in_trimesh_as_the_boxs_hull(tmp_path: Path, options: list[str]) -> None:
    trimesh = pytest.importorskip("trimesh", reason="trimesh is not installed")
    [path] = export(tmp_path, "fe.stl", *options)
    mesh = trimesh.load_mesh(path, file_type="stl")
    assert mesh.is_watertight
    assert mesh.bounds == pytest.approx(np.array(BOUNDS))


def test_obj_and_its_material_library_open_in_trimesh(tmp_path: Path) -> None:
    trimesh = pytest.importorskip("trimesh", reason="trimesh is not installed")
    paths = export(tmp_path, "fe.obj")
    assert [path.name for path in paths] == ["fe.obj", "fe.mtl"]
    mesh = trimesh.load(paths[0], force="mesh")
    assert mesh.bounds == pytest.approx(np.array(BOUNDS))


def test_vtk_opens_in_vtk_with_the_requested_field(tmp_path: Path) -> None:
    vtk = pytest.importorskip("vtk", reason="vtk is not installed")
    from vtk.util.numpy_support import vtk_to_numpy

    [path] = export(tmp_path, "fe.vtk", "--properties", "Density_kg_m3")
    reader = vtk.vtkStructuredPointsReader()
    reader.SetFileName(str(path))
    reader.ReadAllScalarsOn()
    reader.ReadAllFieldsOn()
    reader.Update()
    image = reader.GetOutput()
    assert image.GetDimensions()[:3] in ((3, 2, 2), (4, 3, 3))  # voxels as points or as cells
    data = [image.GetPointData(), image.GetCellData(), image.GetFieldData()]
    arrays = {d.GetArray(i).GetName(): vtk_to_numpy(d.GetArray(i)) for d in data for i in range(d.GetNumberOfArrays())}
    assert set(arrays["Density_kg_m3"].tolist()) == {DENSITY}


def test_vti_opens_in_vtk(tmp_path: Path) -> None:
    vtk = pytest.importorskip("vtk", reason="vtk is not installed")
    [path] = export(tmp_path, "fe.vti", "--properties", "Density_kg_m3")
    reader = vtk.vtkXMLImageDataReader()
    reader.SetFileName(str(path))
    reader.Update()
    image = reader.GetOutput()
    assert image.GetNumberOfCells() == 3 * 2 * 2
    assert image.GetCellData().GetArray("Density_kg_m3").GetRange() == (DENSITY, DENSITY)


@pytest.mark.parametrize("mode, value", [([], 0.0), (["--mode", "occupancy"], 1.0)])
def test_raw_volume_reads_back_with_its_sidecar(tmp_path: Path, mode: list[str], value: float) -> None:
    [path] = export(tmp_path, "fe.raw", *mode)
    voxels = np.fromfile(path, dtype="<f4")
    assert voxels.tolist() == [value] * 12
    assert json.loads(path.with_suffix(".json").read_text())["shape_xyz"] == [3, 2, 2]


@pytest.mark.parametrize("out, options, line", [
    ("fe.glsl", [], "vec4 SampleMaterial_Fe(vec3 worldPos, float scaleM) {"),
    ("fe.hlsl", ["--properties", "Density_kg_m3"], "struct SampleFe {"),
])
def test_shaders_need_no_box(tmp_path: Path, out: str, options: list[str], line: str) -> None:
    result = run("export", "Fe", out, *options, cwd=tmp_path)
    assert succeeded(result) == f"wrote {out}\n"
    assert line in (tmp_path / out).read_text().splitlines()


BAKE = ["bake", "Fe", "Density_kg_m3", "--bounds", "0,0,0,0.01,0.01,0.01", "--grid", "3,3,3", "--threshold", "0.5"]


def test_bake_prints_or_writes_the_terms_exactly(tmp_path: Path) -> None:
    terms = bake_fourier("Fe", "Density_kg_m3", ((0, 0, 0), (0.01, 0.01, 0.01)), (3, 3, 3), 0.5)
    assert succeeded(run(*BAKE, "--json")) == json_line(terms)
    text = succeeded(run(*BAKE)).splitlines()
    assert text[:2] == ["Density_kg_m3 of Fe over 0.01 x 0.01 x 0.01 m (periodic)",
                        f"base value {terms['base_value']!r}, {len(terms['coefficients'])} terms"]
    assert len(text) == 3 + len(terms["coefficients"])

    assert succeeded(run(*BAKE, "--out", "out/terms.json", "--json", cwd=tmp_path)) == json_line({"written": ["out/terms.json"]})
    assert json.loads((tmp_path / "out" / "terms.json").read_text()) == terms


TARGETS = [{"property": "Density_kg_m3", "max_value": 7800.0},
           {"property": "MeltingPoint_K", "min_value": 1500.0, "max_value": 2000.0, "weight": 2.0}]


def test_alloy_search_ranks_the_same_candidates_as_the_library() -> None:
    args = ["alloy", "--target", "Density_kg_m3<=7800", "--target", "1500 <= MeltingPoint_K <= 2000 : 2",
            "--pool", "Cr, Ni,Mn", "-n", "300", "--top", "3", "--seed", "11"]
    found = optimize_alloy(TARGETS, alloying_pool=["Cr", "Ni", "Mn"], n_candidates=300, top_k=3, seed=11)
    assert succeeded(run(*args, "--json")) == json_line(found)
    lines = succeeded(run(*args)).splitlines()
    assert lines[0].split() == ["rank", "score", "composition", "Density_kg_m3", "MeltingPoint_K"]
    assert len(lines) == 1 + len(found)
    best = found[0]
    assert lines[1].split()[:4] == ["1", f"{best['score']:.6g}", "Fe", f"{best['composition']['Fe'] * 100:.2f}"]


def test_alloy_search_that_finds_nothing_says_so() -> None:
    result = run("alloy", "--target", "Density_kg_m3>=1e9", "-n", "20", "--seed", "1")
    assert succeeded(result) == ("no alloy can meet the target on 'Density_kg_m3': the estimate, an average of the "
                                 "element values, stays between 2330.0 and 10220.0\n")
