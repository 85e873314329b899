"""py_export_stl and py_export_obj: exact files for the documented examples, the path and
directory rules, failures that leave the disk alone, and trimesh reading what we write."""

from __future__ import annotations

import errno
import inspect
import json
import math
import os
import struct
from pathlib import Path

import numpy
import pytest
import trimesh

import corvalith._corvalith_core as core

UNIT_BOX = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))

ENTRIES = {
    "MeshXSteel": {"Density_kg_m3": 7850},
    "MeshXSteelPhase": {"phase_volume_fractions": {"Steel": 1}},
    "MeshXDuo": {"phase_volume_fractions": {"a": 1, "b": 1}},
    "MeshXTrio": {"phase_volume_fractions": {"a": 1, "b": 2, "c": 1}},
    # "c" is listed but never chosen: it gets a material and no object.
    "MeshXUnused": {"phase_volume_fractions": {"a": 1, "b": 1, "c": 0}},
    "MeshX" + "n" * 65: {"Density_kg_m3": 1},
    "MeshX" + "n" * 66: {"Density_kg_m3": 1},
}


@pytest.fixture(scope="module", autouse=True)
def mesh_entries() -> None:
    for name, entry in ENTRIES.items():
        core.py_save(name, json.dumps(entry), "alloy")


def stl_facets(data: bytes) -> numpy.ndarray:
    """The facet records of a binary STL as (count, 12) float32: normal, then three vertices."""
    (count,) = struct.unpack_from("<I", data, 80)
    assert len(data) == 84 + 50 * count
    records = numpy.frombuffer(data, dtype=numpy.dtype([("v", "<f4", (12,)), ("attr", "<u2")]), offset=84)
    assert not records["attr"].any()
    return records["v"]


def obj_lines(path: Path, prefix: str) -> list[str]:
    return [line for line in path.read_text().split("\n") if line.startswith(prefix)]


# --- The documented examples -------------------------------------------------------------------


def test_one_voxel_binary_stl_is_684_bytes_of_axis_facets(tmp_path: Path) -> None:
    out = str(tmp_path / "steel.stl")
    assert core.py_export_stl("MeshXSteel", out, UNIT_BOX, 1.0) == out
    data = Path(out).read_bytes()
    assert len(data) == 684
    assert data[:80] == b"corvalith MeshXSteel".ljust(80, b"\0")
    assert struct.unpack_from("<I", data, 80) == (12,)
    normals = {tuple(facet[:3]) for facet in stl_facets(data)}
    assert normals == {(-1, 0, 0), (1, 0, 0), (0, -1, 0), (0, 1, 0), (0, 0, -1), (0, 0, 1)}


@pytest.mark.parametrize(("name_length", "header"), [(70, b"corvalith MeshX" + b"n" * 65), (71, b"corvalith MeshX" + b"n" * 65)])
def test_header_holds_the_first_80_bytes(tmp_path: Path, name_length: int, header: bytes) -> None:
    out = tmp_path / "named.stl"
    core.py_export_stl("MeshX" + "n" * (name_length - 5), str(out), UNIT_BOX, 1.0)
    assert out.read_bytes()[:84] == header + struct.pack("<I", 12)


def test_ascii_stl_lines(tmp_path: Path) -> None:
    out = tmp_path / "steel.stl"
    core.py_export_stl("MeshXSteel", str(out), UNIT_BOX, 1.0, binary=False)
    text = out.read_bytes().decode()
    lines = text.split("\n")
    assert lines[:8] == [
        "solid MeshXSteel",
        "  facet normal -1.000000 0.000000 0.000000",
        "    outer loop",
        "\t  vertex 0.000000 0.000000 0.000000",
        "\t  vertex 0.000000 1.000000 1.000000",
        "\t  vertex 0.000000 1.000000 0.000000",
        "    endloop",
        "  endfacet",
    ]
    assert lines[-2:] == ["endsolid MeshXSteel", ""]
    assert len(lines) == 2 + 12 * 7 + 1
    assert "\r" not in text


def test_binary_rounds_to_binary32_while_ascii_prints_the_doubles(tmp_path: Path) -> None:
    corner = (123456.789, -0.25, 1e7)
    binary = core.py_export_stl("MeshXSteel", str(tmp_path / "b.stl"), (corner, corner), 0.001)
    ascii_ = core.py_export_stl("MeshXSteel", str(tmp_path / "a.stl"), (corner, corner), 0.001, binary=False)
    first_vertex = stl_facets(Path(binary).read_bytes())[0][3:6]
    assert first_vertex.tolist() == [numpy.float32(c) for c in corner]
    assert float(first_vertex[0]) != corner[0]
    assert Path(ascii_).read_text().split("\n")[3] == "\t  vertex 123456.789000 -0.250000 10000000.000000"


def test_two_phases_along_x_share_one_inner_face_owned_by_the_upper_voxel(tmp_path: Path) -> None:
    # With cells of 1 mm the hashed phases are b at x index 0 and a at x index 1.
    bounds = ((0.0, 0.0, 0.0), (0.002, 0.001, 0.001))
    stl = tmp_path / "duo.stl"
    core.py_export_stl("MeshXDuo", str(stl), bounds, 0.001)
    facets = stl_facets(stl.read_bytes())
    assert len(facets) == 22
    # Facets 2 and 3 are the inner face at x = 1 mm, pointing to the lower voxel.
    assert facets[2][:3].tolist() == [-1, 0, 0]
    assert set(facets[2:4, 3::3].ravel().tolist()) == {numpy.float32(0.001)}

    obj, mtl = core.py_export_obj("MeshXDuo", str(tmp_path / "duo.obj"), bounds, 0.001)
    text = Path(obj).read_text()
    group_a = text[text.index("o MeshXDuo_a\n"):text.index("o MeshXDuo_b\n")]
    group_b = text[text.index("o MeshXDuo_b\n"):]
    assert group_a.count("\nf ") == 6  # five hull faces and the inner one
    assert group_b.count("\nf ") == 5
    assert len(obj_lines(Path(obj), "v ")) == 12
    assert Path(mtl).read_text().count("newmtl ") == 2


def test_steel_material_block(tmp_path: Path) -> None:
    obj, mtl = core.py_export_obj("MeshXSteelPhase", str(tmp_path / "s.obj"), UNIT_BOX, 1.0)
    assert Path(mtl).read_bytes() == b"newmtl Steel\nKd 0.7333 0.0745 0.2039\nKa 0.1467 0.0149 0.0408\nKs 0.5 0.5 0.5\nNs 32\n\n"
    assert Path(obj).read_text().split("\n")[9:11] == ["o MeshXSteelPhase_Steel", "usemtl Steel"]


def test_unit_box_obj(tmp_path: Path) -> None:
    obj, mtl = core.py_export_obj("MeshXSteel", str(tmp_path / "box.obj"), UNIT_BOX, 1.0)
    assert Path(obj).read_bytes() == (
        b"mtllib box.mtl\n"
        b"v 0.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\nv 0.000000 1.000000 1.000000\n"
        b"v 0.000000 0.000000 1.000000\nv 1.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
        b"v 1.000000 1.000000 1.000000\nv 1.000000 0.000000 1.000000\n"
        b"o MeshXSteel_MeshXSteel\nusemtl MeshXSteel\n"
        # The x face at x = 0 has corners (0,0,0), (0,1,0), (0,1,1), (0,0,1), written so that it
        # winds counter-clockwise seen from outside.
        b"f 1 4 3 2\nf 5 6 7 8\nf 1 5 8 4\nf 2 3 7 6\nf 1 2 6 5\nf 4 8 7 3\n"
    )
    assert Path(mtl).read_text().startswith("newmtl MeshXSteel\n")


@pytest.mark.parametrize("dims", [(1, 1, 1), (2, 1, 1), (3, 4, 5), (6, 1, 2)])
def test_single_phase_box_counts(tmp_path: Path, dims: tuple[int, int, int]) -> None:
    nx, ny, nz = dims
    obj, _ = core.py_export_obj("MeshXSteel", str(tmp_path / "box.obj"), ((0, 0, 0), (nx * 0.5, ny * 0.5, nz * 0.5)), 0.5)
    assert len(obj_lines(Path(obj), "v ")) == (nx + 1) * (ny + 1) * (nz + 1) - (nx - 1) * (ny - 1) * (nz - 1)
    assert len(obj_lines(Path(obj), "f ")) == 2 * (ny * nz + nx * nz + nx * ny)


def test_unused_phase_gets_a_material_but_no_object(tmp_path: Path) -> None:
    obj, mtl = core.py_export_obj("MeshXUnused", str(tmp_path / "u.obj"), ((0, 0, 0), (0.004, 0.004, 0.004)), 0.001)
    assert obj_lines(Path(mtl), "newmtl ") == ["newmtl a", "newmtl b", "newmtl c"]
    assert obj_lines(Path(obj), "o ") == ["o MeshXUnused_a", "o MeshXUnused_b"]


def test_colours_depend_only_on_the_phase_name(tmp_path: Path) -> None:
    _, trio = core.py_export_obj("MeshXTrio", str(tmp_path / "t.obj"), UNIT_BOX, 1.0)
    _, duo = core.py_export_obj("MeshXDuo", str(tmp_path / "d.obj"), UNIT_BOX, 1.0)
    blocks = Path(trio).read_text().split("\n\n")
    assert "\n\n".join(blocks[:2]) + "\n\n" == Path(duo).read_text()


# --- Paths and directories ---------------------------------------------------------------------


@pytest.mark.parametrize(
    ("obj_name", "mtl_name", "reference"),
    [("out/part.obj", "out/part.mtl", "part.mtl"), ("out/part", "out/part.mtl", "part.mtl"),
     ("out/part.v2.obj", "out/part.v2.mtl", "part.v2.mtl"), ("out/.obj", "out/.obj.mtl", ".obj.mtl"),
     ("out/dé.obj", "out/dé.mtl", "dé.mtl")],
)
def test_mtl_path_and_reference(tmp_path: Path, monkeypatch: pytest.MonkeyPatch, obj_name: str, mtl_name: str,
                                reference: str) -> None:
    monkeypatch.chdir(tmp_path)
    assert core.py_export_obj("MeshXSteel", obj_name, UNIT_BOX, 1.0) == (obj_name, mtl_name)
    assert Path(obj_name).read_text().split("\n")[0] == f"mtllib {reference}"
    assert Path(mtl_name).read_text().startswith("newmtl MeshXSteel\n")


def test_obj_creates_missing_directories(tmp_path: Path) -> None:
    obj = tmp_path / "a" / "b" / "m.obj"
    assert core.py_export_obj("MeshXSteel", str(obj), UNIT_BOX, 1.0) == (str(obj), str(tmp_path / "a" / "b" / "m.mtl"))
    assert obj.is_file()


def test_ascii_creates_missing_directories_and_binary_does_not(tmp_path: Path) -> None:
    out = tmp_path / "new" / "m.stl"
    with pytest.raises(RuntimeError) as caught:
        core.py_export_stl("MeshXSteel", str(out), UNIT_BOX, 1.0, binary=True)
    assert str(caught.value) == f"{os.strerror(errno.ENOENT)}: '{out}'"
    assert not out.parent.exists()
    assert core.py_export_stl("MeshXSteel", str(out), UNIT_BOX, 1.0, binary=False) == str(out)
    assert out.read_text().startswith("solid MeshXSteel\n")


def test_obj_write_failure_writes_no_mtl(tmp_path: Path) -> None:
    (tmp_path / "taken.obj").mkdir()
    with pytest.raises(RuntimeError) as caught:
        core.py_export_obj("MeshXSteel", str(tmp_path / "taken.obj"), UNIT_BOX, 1.0)
    assert str(caught.value) == f"{os.strerror(errno.EISDIR)}: '{tmp_path / 'taken.obj'}'"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["taken.obj"]


# --- Failures ----------------------------------------------------------------------------------

EXPORTS = [("stl", core.py_export_stl), ("obj", core.py_export_obj)]


@pytest.mark.parametrize(("kind", "export"), EXPORTS)
@pytest.mark.parametrize(
    ("name", "voxel_size", "exception", "message"),
    [
        ("", 1.0, RuntimeError, "export_{kind}: name required"),
        ("", 0.0, RuntimeError, "export_{kind}: name required"),
        ("MeshXSteel", 0.0, RuntimeError, "export_{kind}: voxel_size must be positive"),
        ("MeshXSteel", -0.0, RuntimeError, "export_{kind}: voxel_size must be positive"),
        ("MeshXSteel", -1.0, RuntimeError, "export_{kind}: voxel_size must be positive"),
        ("MeshXSteel", math.nan, core.InternalFault, "voxel_phase_map: voxel_size must be positive"),
        ("MeshXMissing", 1.0, RuntimeError, "sample::lookup_entry: no datasheet found for 'MeshXMissing'"),
        # Too many voxels to hold: refused before anything is written.
        ("MeshXSteel", 1e-300, MemoryError, None),
    ],
)
def test_failures_leave_the_disk_untouched(tmp_path: Path, kind: str, export, name: str, voxel_size: float,
                                           exception: type[BaseException], message: str | None) -> None:
    out = tmp_path / "new" / f"m.{kind}"
    with pytest.raises(exception) as caught:
        export(name, str(out), UNIT_BOX, voxel_size)
    if message is not None:
        assert caught.value.args == (message.format(kind=kind),)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("call", "exception", "message"),
    [
        (lambda: core.py_export_obj(), TypeError,
         "py_export_obj() missing 4 required positional arguments: 'name', 'obj_path', 'bounds', and 'voxel_size'"),
        (lambda: core.py_export_stl("m", "o.stl", [[0, 0, 0], [1, 1, 1]], 1.0), TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        (lambda: core.py_export_stl("m", "o.stl", ((0, 0, 0), (1, 1, 1), (2, 2, 2)), 1.0), ValueError,
         "expected tuple of length 2, but got tuple of length 3"),
        (lambda: core.py_export_obj("m", "o.obj", ((0, 0), (1, 1, 1)), 1.0), ValueError,
         "expected tuple of length 3, but got tuple of length 2"),
        (lambda: core.py_export_stl("m", Path("o.stl"), UNIT_BOX, 1.0), TypeError,
         "argument 'out_path': 'PosixPath' object cannot be converted to 'str'"),
        (lambda: core.py_export_stl("m", "o.stl", UNIT_BOX, 1.0, binary=1), TypeError,
         "argument 'binary': 'int' object cannot be converted to 'bool'"),
        (lambda: core.py_export_stl("m", "o.stl", UNIT_BOX, 1.0, binary=None), TypeError,
         "argument 'binary': 'NoneType' object cannot be converted to 'bool'"),
        (lambda: core.py_export_stl("m", "o.stl", UNIT_BOX, 1.0, None, True, 1), TypeError,
         "py_export_stl() takes from 4 to 6 positional arguments but 7 were given"),
        (lambda: core.py_export_obj("m", "o.obj", UNIT_BOX, 1.0, binary=True), TypeError,
         "py_export_obj() got an unexpected keyword argument 'binary'"),
    ],
)
def test_argument_errors(tmp_path: Path, monkeypatch: pytest.MonkeyPatch, call, exception: type[Exception],
                         message: str) -> None:
    monkeypatch.chdir(tmp_path)
    with pytest.raises(exception) as caught:
        call()
    assert str(caught.value) == message
    assert list(tmp_path.iterdir()) == []


def test_numpy_bool_selects_the_encoding(tmp_path: Path) -> None:
    out = tmp_path / "m.stl"
    core.py_export_stl("MeshXSteel", str(out), UNIT_BOX, 1.0, None, numpy.bool_(False))
    assert out.read_bytes().startswith(b"solid MeshXSteel\n")


def test_signatures_and_docstrings() -> None:
    assert str(inspect.signature(core.py_export_stl)) == "(name, out_path, bounds, voxel_size, scale_m=None, binary=True)"
    assert core.py_export_stl.__doc__ == "Write a binary or ASCII STL surface mesh. Returns output path."
    assert str(inspect.signature(core.py_export_obj)) == "(name, obj_path, bounds, voxel_size, scale_m=None)"
    assert core.py_export_obj.__doc__ == "Write OBJ + MTL files. Returns (obj_path, mtl_path)."


# --- An independent reader ---------------------------------------------------------------------

MULTI_PHASE = [("MeshXDuo", ((0, 0, 0), (0.006, 0.005, 0.004)), 0.001, None),
               ("MeshXTrio", ((-0.01, 0.02, 0.0), (0.0, 0.03, 0.012)), 0.001, 0.002)]


@pytest.mark.parametrize(("name", "bounds", "voxel_size", "scale_m"), MULTI_PHASE)
def test_trimesh_reads_multi_phase_files_with_consistent_normals(tmp_path: Path, name: str, bounds, voxel_size: float,
                                                                 scale_m: float | None) -> None:
    binary = core.py_export_stl(name, str(tmp_path / "b.stl"), bounds, voxel_size, scale_m)
    ascii_ = core.py_export_stl(name, str(tmp_path / "a.stl"), bounds, voxel_size, scale_m, binary=False)
    obj, _ = core.py_export_obj(name, str(tmp_path / "m.obj"), bounds, voxel_size, scale_m)
    facets = stl_facets(Path(binary).read_bytes())

    meshes = [trimesh.load(path, process=False, force="mesh") for path in (binary, ascii_)]
    for mesh in meshes:
        assert len(mesh.faces) == len(facets)
        # The winding of every facet gives the normal written beside it.
        assert numpy.allclose(mesh.face_normals, facets[:, :3], atol=1e-6)
    assert numpy.allclose(meshes[0].triangles, meshes[1].triangles, atol=1e-7)

    # One part per material, each with two triangles per face line of its object.
    scene = trimesh.load(obj, process=False)
    text = Path(obj).read_text()
    objects = text.split("\no ")[1:]
    assert len(objects) >= 2
    for block in objects:
        phase = block.split("\n")[1].removeprefix("usemtl ")
        assert len(scene.geometry[phase].faces) == 2 * block.count("\nf ")
    assert sum(len(geometry.faces) for geometry in scene.geometry.values()) == len(facets)
    vertices = obj_lines(Path(obj), "v ")
    assert len(set(vertices)) == len(vertices)


@pytest.mark.parametrize("form", ["binary", "ascii", "obj"])
@pytest.mark.parametrize(("dims", "voxel_size", "low"), [((1, 1, 1), 1.0, (0, 0, 0)), ((3, 4, 5), 0.5, (-1, 2, 0.25)),
                                                         ((8, 2, 1), 0.125, (10, 0, -3))])
def test_trimesh_finds_single_phase_meshes_closed_and_outward(tmp_path: Path, form: str, dims, voxel_size: float,
                                                              low) -> None:
    high = tuple(l + n * voxel_size for l, n in zip(low, dims))
    if form == "obj":
        path, _ = core.py_export_obj("MeshXSteel", str(tmp_path / "m.obj"), (low, high), voxel_size)
    else:
        path = core.py_export_stl("MeshXSteel", str(tmp_path / "m.stl"), (low, high), voxel_size, binary=form == "binary")
    mesh = trimesh.load(path, force="mesh")
    assert mesh.is_watertight
    assert mesh.is_winding_consistent
    assert mesh.volume == pytest.approx(math.prod(dims) * voxel_size**3, rel=1e-6)
    centre = numpy.add(low, high) / 2
    outward = numpy.einsum("ij,ij->i", mesh.triangles_center - centre, mesh.face_normals)
    assert (outward > 0).all()
