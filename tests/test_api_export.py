"""corvalith.export: each writer against its native twin (same files, byte for byte), the
suffix-driven export(), path and array inputs, and the friendly failures."""

from __future__ import annotations

from collections.abc import Callable
from pathlib import Path
from typing import Any

import numpy as np
import pytest

import corvalith._corvalith_core as core
from corvalith import export as ex
from corvalith.get import Save

TWO_PHASE = "api export two-phase"
BOX = ((0.0, 0.0, 0.0), (0.003, 0.002, 0.002))


@pytest.fixture(scope="module", autouse=True)
def two_phase() -> None:
    Save(TWO_PHASE, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 1},
        "phase_properties": {"a": {"Density_kg_m3": 2.0}, "b": {"Density_kg_m3": 6.0}},
        "Properties": {"IOR": 1.5},
        "Density_kg_m3": 4.0,
    }, "composite")


@pytest.fixture
def folders(tmp_path: Path) -> tuple[Path, Path]:
    api, twin = tmp_path / "api", tmp_path / "twin"
    api.mkdir()
    twin.mkdir()
    return api, twin


# (public writer, twin, file name, arguments after the path, keyword options)
WRITERS: list[tuple[Callable[..., Any], Callable[..., Any], str, tuple[Any, ...], dict[str, Any]]] = [
    (ex.export_stl, core.py_export_stl, "m.stl", (BOX, 0.001), {}),
    (ex.export_stl, core.py_export_stl, "m.stl", (BOX, 0.001), {"binary": False, "scale_m": 0.0005}),
    (ex.export_obj, core.py_export_obj, "m.obj", (BOX, 0.001), {}),
    (ex.export_sdf_raw, core.py_export_sdf_raw, "m.raw", (BOX, 0.001), {"mode": "occupancy"}),
    (ex.export_sdf_raw, core.py_export_sdf_raw, "m.raw", (BOX, 0.0005), {"scale_m": 0.001}),
    (ex.export_vtk_legacy, core.py_export_vtk_legacy, "m.vtk", (BOX, 0.001), {"properties": ["Density_kg_m3"]}),
    (ex.export_hlsl, core.py_export_hlsl, "m.hlsl", (), {}),
    (ex.export_hlsl, core.py_export_hlsl, "m.hlsl", (), {"properties": ("Density_kg_m3",)}),
]


@pytest.mark.parametrize("name", ["Fe", TWO_PHASE])
@pytest.mark.parametrize(("writer", "twin", "file", "args", "options"), WRITERS)
def test_writers_write_what_their_twins_write(
    folders: tuple[Path, Path], name: str, writer: Callable[..., Any], twin: Callable[..., Any], file: str,
    args: tuple[Any, ...], options: dict[str, Any],
) -> None:
    api, native = folders
    result = writer(name, api / file, *args, **options)
    expected = twin(name, str(native / file), *args, **options)
    assert result == (expected.replace(str(native), str(api)) if isinstance(expected, str)
                      else tuple(p.replace(str(native), str(api)) for p in expected))
    written = sorted(p.name for p in native.iterdir())
    assert sorted(p.name for p in api.iterdir()) == written
    for file_name in written:
        assert (api / file_name).read_bytes() == (native / file_name).read_bytes(), file_name


@pytest.mark.parametrize("flags", [(), (False,), (True, False, True, False), (np.bool_(False), True)])
def test_export_glsl_returns_what_its_twin_returns(flags: tuple[bool, ...]) -> None:
    for name in ("Fe", TWO_PHASE):
        assert ex.export_glsl(name, *flags) == core.py_export_glsl(name, *flags)


@pytest.mark.parametrize(
    "bounds", [[[0, 0, 0], [0.003, 0.002, 0.002]], np.array(BOX), (np.zeros(3, dtype=np.int64), (np.float64(0.003), 0.002, np.float64(0.002)))]
)
def test_bounds_as_lists_and_arrays(folders: tuple[Path, Path], bounds: Any) -> None:
    api, native = folders
    ex.export_sdf_raw(TWO_PHASE, str(api / "m.raw"), bounds, np.float64(0.001))
    core.py_export_sdf_raw(TWO_PHASE, str(native / "m.raw"), BOX, 0.001)
    assert (api / "m.raw").read_bytes() == (native / "m.raw").read_bytes()


@pytest.mark.parametrize(
    ("file", "options", "twin_call"),
    [
        ("m.STL", {"binary": False}, lambda p: core.py_export_stl(TWO_PHASE, p, BOX, 0.001, binary=False)),
        ("m.obj", {}, lambda p: core.py_export_obj(TWO_PHASE, p, BOX, 0.001)),
        ("m.raw", {}, lambda p: core.py_export_sdf_raw(TWO_PHASE, p, BOX, 0.001)),
        ("m.vtk", {"properties": ["Density_kg_m3"]},
         lambda p: core.py_export_vtk_legacy(TWO_PHASE, p, BOX, 0.001, ["Density_kg_m3"])),
        ("m.hlsl", {}, lambda p: core.py_export_hlsl(TWO_PHASE, p)),
    ],
)
def test_export_picks_the_writer_from_the_suffix(
    folders: tuple[Path, Path], file: str, options: dict[str, Any], twin_call: Callable[[str], Any]
) -> None:
    api, native = folders
    result = ex.export(TWO_PHASE, api / file, BOX, 0.001, **options)
    expected = twin_call(str(native / file))
    assert str(result).replace(str(api), "") == str(expected).replace(str(native), "")
    for written in native.iterdir():
        assert (api / written.name).read_bytes() == written.read_bytes()


def test_export_glsl_file_and_shaders_ignore_the_box(tmp_path: Path) -> None:
    target = tmp_path / "shaders" / "fe.glsl"
    assert ex.export("Fe", target, BOX, 0.001, include_ior=False) == str(target)
    assert target.read_text(encoding="utf-8") == core.py_export_glsl("Fe", include_ior=False)
    assert [p.name for p in target.parent.iterdir()] == ["fe.glsl"]  # no temporary file left behind


@pytest.mark.parametrize(
    ("call", "exception", "message"),
    [
        (lambda d: ex.export("Fe", d / "m.off", BOX, 0.001), ValueError,
         "unknown export suffix '.off' in '{d}/m.off'; pass a path ending in one of: .stl, .obj, .glb, .ply, .raw, .vtk, "
         ".vti, .zarr, .hlsl, .glsl"),
        (lambda d: ex.export("Fe", d / "m", BOX, 0.001), ValueError,
         "unknown export suffix '' in '{d}/m'; pass a path ending in one of: .stl, .obj, .glb, .ply, .raw, .vtk, .vti, "
         ".zarr, .hlsl, .glsl"),
        (lambda d: ex.export("Fe", d / "m.stl"), ValueError, ".stl export needs bounds and voxel_size"),
        (lambda d: ex.export_stl("", d / "m.stl", BOX, 0.001), ValueError,
         "name must not be empty: pass a name such as 'Fe'"),
        # A name that no bundled sheet has, nor any close to it.
        (lambda d: ex.export_stl("Mithril", d / "m.stl", BOX, 0.001), KeyError, "unknown name: 'Mithril'"),
        (lambda d: ex.export_glsl("fe"), KeyError, "unknown name: 'fe' (did you mean 'Fe'?)"),
        (lambda d: ex.export_glsl("Fe", include_sss=1), TypeError, "include_sss must be True or False, not int"),
        (lambda d: ex.export_stl("Fe", d / "m.stl", BOX, float("nan")), ValueError,
         "voxel_size must be a positive finite length in metres (such as 0.001), got nan"),
        (lambda d: ex.export_obj("Fe", d / "m.obj", BOX, float("inf")), ValueError,
         "voxel_size must be a positive finite length in metres (such as 0.001), got inf"),
        (lambda d: ex.export_vtk_legacy("Fe", d / "m.vtk", BOX, 0), ValueError,
         "voxel_size must be a positive finite length in metres (such as 0.001), got 0.0"),
        (lambda d: ex.export_sdf_raw("Fe", d / "m.raw", BOX, -1e-3), ValueError,
         "voxel_size must be a positive finite length in metres (such as 0.001), got -0.001"),
        (lambda d: ex.export_sdf_raw("Fe", d / "m.raw", BOX, 0.001, mode="Phase"), ValueError,
         "unknown mode: 'Phase'; pass 'phase' or 'occupancy'"),
        # The sampler reads phase tables, not "Properties"; the shader writers read "Properties".
        (lambda d: ex.export_vtk_legacy(TWO_PHASE, d / "m.vtk", BOX, 0.001, properties=["IOR"]), KeyError,
         "no numeric property 'IOR' in 'api export two-phase'; numeric properties there: Density_kg_m3"),
        (lambda d: ex.export_vtk_legacy(TWO_PHASE, d / "m.vtk", BOX, 0.001, properties=[""]), ValueError,
         "each of properties must not be empty: pass a name such as 'Density_kg_m3'"),
        (lambda d: ex.export_hlsl(TWO_PHASE, d / "m.hlsl", properties=["IOR", "ior"]), KeyError,
         "no numeric property 'ior' in 'api export two-phase' (did you mean 'IOR'?); numeric properties there: "
         "Density_kg_m3, IOR"),
        (lambda d: ex.export_hlsl("Fe", d / "m.hlsl", properties="IOR"), TypeError,
         "properties must be a list of property names such as ['Density_kg_m3'], not str"),
        (lambda d: ex.export_stl("Fe", 42, BOX, 0.001), TypeError, "out_path must be a str or os.PathLike, not int"),
    ],
)
def test_export_failures_write_nothing(
    tmp_path: Path, call: Callable[[Path], Any], exception: type[Exception], message: str
) -> None:
    with pytest.raises(exception) as caught:
        call(tmp_path)
    assert str(caught.value) == str(exception(message.format(d=tmp_path)))
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("writer", "file", "options", "field"),
    [(ex.export_vtk_legacy, "m.vtk", {"properties": ["IOR"]}, b"SCALARS IOR float 1"),
     (ex.export_hlsl, "m.hlsl", {"properties": ["Nope"]}, b"float Nope;")],
)
def test_strict_false_writes_what_the_twin_writes(
    tmp_path: Path, writer: Callable[..., Any], file: str, options: dict[str, Any], field: bytes
) -> None:
    args = (BOX, 0.001) if writer is ex.export_vtk_legacy else ()
    writer("Fe", tmp_path / file, *args, strict=False, **options)
    assert field in (tmp_path / file).read_bytes()
