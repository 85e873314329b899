"""py_export_sdf_raw and py_export_vtk_legacy: exact bytes, voxel order checked against a plain
Python phase map, the sidecar path rule, failures that leave the disk untouched, and the files
read back by numpy and by the vtk package's own reader."""

from __future__ import annotations

import errno
import json
import math
import os
import random
from decimal import Decimal
from pathlib import Path
from typing import Any

import numpy
import pytest
from reference import cell_hash

import corvalith._corvalith_core as core

Bounds = tuple[tuple[float, float, float], tuple[float, float, float]]

STEEL = "VolEx Steel"
MIX = "VolExMix"
FRACTIONS = {"a": 1.0, "b": 2.0, "c": 1.0}
DENSITY = {"a": 1.5, "b": 2.25, "c": 3.125}


@pytest.fixture(scope="module", autouse=True)
def entries() -> None:
    core.py_save(STEEL, json.dumps({"Density_kg_m3": 7850, "IOR": 2.5}), "alloy")
    core.py_save(MIX, json.dumps({
        "phase_model": "voronoi",
        "phase_volume_fractions": FRACTIONS,
        "phase_properties": {phase: {"Density_kg_m3": value} for phase, value in DENSITY.items()},
    }), "composite")


def files_below(root: Path) -> set[str]:
    return {str(path.relative_to(root)) for path in root.rglob("*")}


# --- A plain reference of the phase map: hashed cubic cells weighted by volume fraction -----------

def dims_of(bounds: Bounds, voxel_size: float) -> tuple[int, int, int]:
    return tuple(max(1, math.ceil((hi - lo) / voxel_size)) for lo, hi in zip(*bounds))  # type: ignore[return-value]


def reference_phases(bounds: Bounds, voxel_size: float, cell: float) -> numpy.ndarray:
    """Phase index per voxel as an array indexed [z, y, x]."""
    cells = [[math.floor(((i + 0.5) * voxel_size + bounds[0][axis]) / cell) for i in range(n)]
             for axis, n in enumerate(dims_of(bounds, voxel_size))]
    fractions = [FRACTIONS[name] for name in sorted(FRACTIONS)]
    return cell_hash.pick_phases(cell_hash.cell_hashes(*cells), fractions).T


MIX_BOUNDS: Bounds = ((-0.0031, 0.0002, 0.001), (0.0019, 0.0032, 0.0051))  # 5 x 3 x 5 voxels of 1 mm


def test_reference_grid_has_every_phase() -> None:
    phases = reference_phases(MIX_BOUNDS, 0.001, 0.001)
    assert phases.shape == (5, 3, 5)
    assert set(numpy.unique(phases)) == {0, 1, 2}


# --- Number forms of the sidecar and the VTK header, against CPython's repr digits ----------------


def json_float(x: float) -> str:
    if not math.isfinite(x):
        return "null"
    sign, digits, exponent = Decimal(repr(x)).normalize().as_tuple()
    e = len(digits) - 1 + exponent
    if -5 <= e <= 15:
        plain = format(Decimal(repr(x)).normalize(), "f")
        return plain if "." in plain else plain + ".0"
    text = "".join(map(str, digits))
    mantissa = text[0] + ("." + text[1:] if len(text) > 1 else "")
    return ("-" if sign else "") + mantissa + "e" + ("-" if e < 0 else "+") + str(abs(e))


def shortest_plain(x: float) -> str:
    return format(Decimal(repr(x)).normalize(), "f")


def random_corners(rng: random.Random) -> Bounds:
    values = [rng.uniform(-1, 1) * 10.0 ** rng.randint(-25, 25) for _ in range(6)]
    return (tuple(values[:3]), tuple(values[3:]))  # type: ignore[return-value]


def test_sidecar_and_origin_numbers_match_python_repr_digits(tmp_path: Path) -> None:
    rng = random.Random(7)
    for round_ in range(40):
        bounds = random_corners(rng)
        voxel_size = 1e300  # one voxel per axis, whatever the bounds
        raw = tmp_path / f"v{round_}.raw"
        core.py_export_sdf_raw(STEEL, str(raw), bounds, voxel_size)
        sidecar = raw.with_suffix(".json").read_text(encoding="utf-8")
        lines = sidecar.splitlines()
        written = [line.strip().rstrip(",") for line in lines[3:6] + lines[8:11]]
        assert written == [json_float(v) for corner in bounds for v in corner]
        assert json.loads(sidecar)["bounds"] == [list(bounds[0]), list(bounds[1])]
        vtk_file = tmp_path / f"v{round_}.vtk"
        core.py_export_vtk_legacy(STEEL, str(vtk_file), bounds, voxel_size)
        origin = vtk_file.read_text(encoding="utf-8").splitlines()[5]
        assert origin == "ORIGIN " + " ".join(shortest_plain(v) for v in bounds[0])


# --- Raw volume -----------------------------------------------------------------------------------

SIDECAR_EXAMPLE = [
    "{",
    '  "bounds": [',
    "    [",
    "      0.0,", "      0.0,", "      0.0",
    "    ],",
    "    [",
    "      0.01,", "      0.01,", "      0.02",
    "    ]",
    "  ],",
    '  "dtype": "float32",',
    '  "layout": "x-fastest",',
    '  "mode": "phase",',
    '  "name": "Steel",',
    '  "phase_names": [',
    '    "Steel"',
    "  ],",
    '  "shape_xyz": [',
    "    2,", "    2,", "    4",
    "  ],",
    '  "voxel_size_m": 0.005',
    "}",
]


def test_raw_sidecar_example_line_for_line(fixture_package, tmp_path: Path) -> None:
    # A fresh registry, so that no other test's "Steel" can be the entry found.
    fixture_package.write("alloy/Steel.json", json.dumps({"Density_kg_m3": 7850}))
    raw = tmp_path / "vol.raw"
    result = fixture_package.run(
        "import corvalith._corvalith_core as core\n"
        f"print(core.py_export_sdf_raw('Steel', {str(raw)!r}, ((0, 0, 0), (0.01, 0.01, 0.02)), 0.005))\n"
    )
    assert result.stdout == f"{raw}\n", result.stderr
    assert (tmp_path / "vol.json").read_bytes() == "\n".join(SIDECAR_EXAMPLE).encode("utf-8")
    assert raw.read_bytes() == b"\x00" * (4 * 2 * 2 * 4)


@pytest.mark.parametrize(
    ("out_path", "sidecar"),
    [("out/vol.raw", "out/vol.json"), ("out/vol", "out/vol.json"), ("out/vol.f32.raw", "out/vol.f32.json"),
     ("out/.raw", "out/.raw.json"), ("out/vol.", "out/vol.json")],
)
def test_raw_sidecar_path(tmp_path: Path, monkeypatch: pytest.MonkeyPatch, out_path: str, sidecar: str) -> None:
    monkeypatch.chdir(tmp_path)
    (tmp_path / "out").mkdir()
    assert core.py_export_sdf_raw(STEEL, out_path, ((0, 0, 0), (1, 1, 1)), 1) == out_path
    assert files_below(tmp_path) == {"out", out_path, sidecar}
    assert (tmp_path / out_path).read_bytes() == b"\x00\x00\x00\x00"
    assert json.loads((tmp_path / sidecar).read_text(encoding="utf-8"))["shape_xyz"] == [1, 1, 1]


@pytest.mark.parametrize("out_path", ["out/vol.json", "vol.json"])
def test_raw_refuses_a_path_its_sidecar_would_overwrite(tmp_path: Path, monkeypatch: pytest.MonkeyPatch,
                                                        out_path: str) -> None:
    monkeypatch.chdir(tmp_path)
    (tmp_path / "out").mkdir()
    with pytest.raises(RuntimeError) as caught:
        core.py_export_sdf_raw(STEEL, out_path, ((0, 0, 0), (1, 1, 1)), 1)
    assert str(caught.value) == (
        f"export_sdf_raw: out_path '{out_path}' has the extension of its own sidecar (json); "
        "the sidecar would overwrite the volume"
    )
    assert files_below(tmp_path) == {"out"}


def test_raw_volume_in_x_fastest_order_gives_the_phase_indices(tmp_path: Path) -> None:
    raw = tmp_path / "mix.raw"
    core.py_export_sdf_raw(MIX, str(raw), MIX_BOUNDS, 0.001)
    sidecar = json.loads((tmp_path / "mix.json").read_text(encoding="utf-8"))
    nx, ny, nz = sidecar["shape_xyz"]
    assert (nx, ny, nz) == (5, 3, 5)
    assert sidecar["phase_names"] == ["a", "b", "c"]
    assert raw.stat().st_size == 4 * nx * ny * nz
    volume = numpy.fromfile(raw, dtype="<f4").reshape(nz, ny, nx)
    numpy.testing.assert_array_equal(volume, reference_phases(MIX_BOUNDS, 0.001, 0.001).astype("<f4"))


def test_raw_scale_sets_the_cell_size(tmp_path: Path) -> None:
    raw = tmp_path / "mix.raw"
    core.py_export_sdf_raw(MIX, str(raw), MIX_BOUNDS, 0.001, scale_m=0.002)
    volume = numpy.fromfile(raw, dtype="<f4").reshape(5, 3, 5)
    numpy.testing.assert_array_equal(volume, reference_phases(MIX_BOUNDS, 0.001, 0.002))


@pytest.mark.parametrize(("mode", "value"), [("occupancy", 1.0), ("phase", 0.0), ("Occupancy", 0.0), ("", 0.0)])
def test_raw_modes(tmp_path: Path, mode: str, value: float) -> None:
    raw = tmp_path / "steel.raw"
    core.py_export_sdf_raw(STEEL, str(raw), ((0, 0, 0), (3, 2, 1)), 1, None, mode)
    numpy.testing.assert_array_equal(numpy.fromfile(raw, dtype="<f4"), numpy.full(6, value, dtype="<f4"))
    sidecar = json.loads((tmp_path / "steel.json").read_text(encoding="utf-8"))
    assert sidecar["mode"] == mode
    assert sidecar["phase_names"] == [STEEL]


def test_raw_occupancy_of_a_multi_phase_material_is_all_ones(tmp_path: Path) -> None:
    raw = tmp_path / "mix.raw"
    core.py_export_sdf_raw(MIX, str(raw), MIX_BOUNDS, 0.001, mode="occupancy")
    assert set(numpy.fromfile(raw, dtype="<f4")) == {1.0}


def test_raw_sidecar_records_bounds_and_non_finite_numbers(tmp_path: Path) -> None:
    raw = tmp_path / "v.raw"
    core.py_export_sdf_raw(STEEL, str(raw), ((1, float("nan"), 1e-6), (0, 2.5e-7, -0.0)), float("inf"))
    text = (tmp_path / "v.json").read_text(encoding="utf-8")
    assert text.splitlines()[2:12] == [
        "    [", "      1.0,", "      null,", "      1e-6", "    ],",
        "    [", "      0.0,", "      2.5e-7,", "      -0.0", "    ]",
    ]
    assert '  "shape_xyz": [\n    1,\n    1,\n    1\n  ],\n  "voxel_size_m": null\n}' in text
    assert raw.read_bytes() == b"\x00" * 4


def test_raw_reversed_bounds_give_one_voxel_on_that_axis(tmp_path: Path) -> None:
    core.py_export_sdf_raw(STEEL, str(tmp_path / "v.raw"), ((2, 0, 0), (0, 3, 2)), 1)
    sidecar = json.loads((tmp_path / "v.json").read_text(encoding="utf-8"))
    assert sidecar["shape_xyz"] == [1, 3, 2]
    assert sidecar["bounds"] == [[2.0, 0.0, 0.0], [0.0, 3.0, 2.0]]
    assert (tmp_path / "v.raw").stat().st_size == 4 * 6


def test_raw_sidecar_escapes_name_and_mode(tmp_path: Path) -> None:
    name = 'VolEx "q" \\ / \t\x01 \u00e9\u2014'
    core.py_save(name, "{}", "alloy")
    core.py_export_sdf_raw(name, str(tmp_path / "v.raw"), ((0, 0, 0), (1, 1, 1)), 1, mode="\n")
    text = (tmp_path / "v.json").read_bytes().decode("utf-8")
    assert '  "mode": "\\n",\n' in text
    assert '  "name": "VolEx \\"q\\" \\\\ / \\t\\u0001 \u00e9\u2014",\n' in text
    assert json.loads(text)["phase_names"] == [name]


def test_raw_overwrites_existing_files(tmp_path: Path) -> None:
    raw = tmp_path / "v.raw"
    raw.write_bytes(b"x" * 1000)
    (tmp_path / "v.json").write_text("y" * 1000)
    core.py_export_sdf_raw(STEEL, str(raw), ((0, 0, 0), (1, 1, 1)), 1)
    assert raw.read_bytes() == b"\x00" * 4
    assert json.loads((tmp_path / "v.json").read_text(encoding="utf-8"))["name"] == STEEL


@pytest.mark.parametrize(
    ("name", "voxel_size", "message"),
    [("", 1.0, "export_sdf_raw: name required"),
     ("", 0.0, "export_sdf_raw: name required"),
     (STEEL, 0.0, "export_sdf_raw: voxel_size must be positive"),
     (STEEL, -0.0, "export_sdf_raw: voxel_size must be positive"),
     (STEEL, -1, "export_sdf_raw: voxel_size must be positive"),
     ("VolExMissing", 1.0, "sample::lookup_entry: no datasheet found for 'VolExMissing'")],
)
def test_raw_failures_leave_the_disk_untouched(tmp_path: Path, name: str, voxel_size: float, message: str) -> None:
    with pytest.raises(RuntimeError) as caught:
        core.py_export_sdf_raw(name, str(tmp_path / "v.raw"), ((0, 0, 0), (1, 1, 1)), voxel_size)
    assert str(caught.value) == message
    assert files_below(tmp_path) == set()


def test_raw_nan_voxel_size_is_an_internal_fault(tmp_path: Path) -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_export_sdf_raw(STEEL, str(tmp_path / "v.raw"), ((0, 0, 0), (1, 1, 1)), float("nan"))
    assert caught.value.args == ("voxel_phase_map: voxel_size must be positive",)
    assert files_below(tmp_path) == set()


def test_raw_missing_directory_fails_and_creates_nothing(tmp_path: Path) -> None:
    out = tmp_path / "missing" / "v.raw"
    with pytest.raises(RuntimeError) as caught:
        core.py_export_sdf_raw(STEEL, str(out), ((0, 0, 0), (1, 1, 1)), 1)
    assert str(caught.value) == f"{os.strerror(errno.ENOENT)}: '{out}'"
    assert files_below(tmp_path) == set()


def test_raw_sidecar_failure_writes_no_raw_file(tmp_path: Path) -> None:
    (tmp_path / "v.json").mkdir()
    with pytest.raises(RuntimeError) as caught:
        core.py_export_sdf_raw(STEEL, str(tmp_path / "v.raw"), ((0, 0, 0), (1, 1, 1)), 1)
    assert str(caught.value) == f"{os.strerror(errno.EISDIR)}: '{tmp_path / 'v.json'}'"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["v.json"]


@pytest.mark.parametrize(
    ("args", "kwargs", "exception", "message"),
    [
        ((STEEL, Path("v.raw"), ((0, 0, 0), (1, 1, 1)), 1), {}, TypeError,
         "argument 'out_path': 'PosixPath' object cannot be converted to 'str'"),
        ((STEEL, "v.raw", [(0, 0, 0), (1, 1, 1)], 1), {}, TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        ((STEEL, "v.raw", ((0, 0, 0), [1, 1, 1]), 1), {}, TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        ((STEEL, "v.raw", ((0, 0, 0), (1, 1, 1), (2, 2, 2)), 1), {}, ValueError,
         "expected tuple of length 2, but got tuple of length 3"),
        ((STEEL, "v.raw", ((0, 0, 0), (1, 1)), 1), {}, ValueError, "expected tuple of length 3, but got tuple of length 2"),
        ((STEEL, "v.raw", ((0, 0, 0), (1, 1, 1)), 1), {"mode": None}, TypeError,
         "argument 'mode': 'NoneType' object cannot be converted to 'str'"),
        ((STEEL, "v.raw", ((0, 0, 0), (1, 1, 1)), "1"), {}, TypeError, "argument 'voxel_size': must be real number, not str"),
        ((STEEL, "v.raw", ((0, 0, 0), (1, 1, 1))), {}, TypeError,
         "py_export_sdf_raw() missing 1 required positional argument: 'voxel_size'"),
    ],
)
def test_raw_argument_errors(tmp_path: Path, monkeypatch: pytest.MonkeyPatch, args: tuple[Any, ...],
                             kwargs: dict[str, Any], exception: type[Exception], message: str) -> None:
    monkeypatch.chdir(tmp_path)
    with pytest.raises(exception) as caught:
        core.py_export_sdf_raw(*args, **kwargs)
    assert type(caught.value) is exception
    assert str(caught.value) == message
    assert files_below(tmp_path) == set()


def test_raw_docstring() -> None:
    assert core.py_export_sdf_raw.__text_signature__ == (
        '(name, out_path, bounds, voxel_size, scale_m=None, mode="phase")'
    )
    assert core.py_export_sdf_raw.__doc__ == "Write a raw float32 SDF voxel volume + JSON sidecar. Returns output path."


# --- Legacy VTK -----------------------------------------------------------------------------------

VTK_HEADER_EXAMPLE = (
    "# vtk DataFile Version 3.0\n"
    "corvalith VolEx Steel\n"
    "ASCII\n"
    "DATASET STRUCTURED_POINTS\n"
    "DIMENSIONS 2 1 1\n"
    "ORIGIN 0 0 0\n"
    "SPACING 0.001 0.001 0.001\n"
    "POINT_DATA 2\n"
    "SCALARS phase_id int 1\n"
    "LOOKUP_TABLE default\n"
    "0\n"
    "0\n"
)
EXAMPLE_BOUNDS: Bounds = ((0, 0, 0), (0.002, 0.001, 0.001))


@pytest.mark.parametrize("properties", [None, [], ()])
def test_vtk_header_example(tmp_path: Path, properties: Any) -> None:
    out = tmp_path / "steel.vtk"
    assert core.py_export_vtk_legacy(STEEL, str(out), EXAMPLE_BOUNDS, 0.001, properties) == str(out)
    assert out.read_bytes() == VTK_HEADER_EXAMPLE.encode("utf-8")


@pytest.mark.parametrize(
    ("properties", "blocks"),
    [
        (["Density_kg_m3", "Density_kg_m3"], [("Density_kg_m3", "7850.000000")] * 2),
        (("IOR", "NoSuchProperty"), [("IOR", "2.500000"), ("NoSuchProperty", "0.000000")]),
    ],
)
def test_vtk_property_blocks(tmp_path: Path, properties: Any, blocks: list[tuple[str, str]]) -> None:
    out = tmp_path / "steel.vtk"
    core.py_export_vtk_legacy(STEEL, str(out), EXAMPLE_BOUNDS, 0.001, properties)
    expected = VTK_HEADER_EXAMPLE + "".join(
        f"SCALARS {name} float 1\nLOOKUP_TABLE default\n{value}\n{value}\n" for name, value in blocks
    )
    assert out.read_text(encoding="utf-8") == expected


def vtk_blocks(text: str) -> dict[str, list[str]]:
    """Value lines of each SCALARS block, by name (the last of duplicates)."""
    lines = text.split("\n")
    assert lines[-1] == ""
    blocks: dict[str, list[str]] = {}
    count = int(lines[7].split()[1])
    for start, line in enumerate(lines):
        if line.startswith("SCALARS "):
            blocks[line.split()[1]] = lines[start + 2 : start + 2 + count]
    return blocks


def test_vtk_points_in_x_fastest_order(tmp_path: Path) -> None:
    out = tmp_path / "mix.vtk"
    core.py_export_vtk_legacy(MIX, str(out), MIX_BOUNDS, 0.001, ["Density_kg_m3"])
    text = out.read_text(encoding="utf-8")
    assert text.splitlines()[4:8] == ["DIMENSIONS 5 3 5", "ORIGIN -0.0031 0.0002 0.001", "SPACING 0.001 0.001 0.001",
                                      "POINT_DATA 75"]
    blocks = vtk_blocks(text)
    expected = reference_phases(MIX_BOUNDS, 0.001, 0.001).ravel()  # [z, y, x] ravels x fastest
    assert blocks["phase_id"] == [str(i) for i in expected]
    # Below one centimetre the property is the value of the voxel's own phase.
    values = [DENSITY[name] for name in "abc"]
    assert blocks["Density_kg_m3"] == [format(values[i], ".6f") for i in expected]


def test_vtk_scale_of_a_centimetre_gives_the_volume_weighted_mean(tmp_path: Path) -> None:
    out = tmp_path / "mix.vtk"
    core.py_export_vtk_legacy(MIX, str(out), MIX_BOUNDS, 0.001, ["Density_kg_m3"], scale_m=0.01)
    mean = sum(FRACTIONS[n] * DENSITY[n] for n in "abc") / sum(FRACTIONS.values())
    assert vtk_blocks(out.read_text(encoding="utf-8"))["Density_kg_m3"] == [format(mean, ".6f")] * 75


def test_vtk_creates_directories_and_truncates(tmp_path: Path) -> None:
    out = tmp_path / "a" / "b" / "steel.vtk"
    core.py_export_vtk_legacy(STEEL, str(out), EXAMPLE_BOUNDS, 0.001)
    out.write_text("x" * 10_000)
    core.py_export_vtk_legacy(STEEL, str(out), EXAMPLE_BOUNDS, 0.001)
    assert out.read_text(encoding="utf-8") == VTK_HEADER_EXAMPLE


@pytest.mark.parametrize(
    ("name", "voxel_size", "properties", "message"),
    [("", 0.001, None, "export_vtk_legacy: name required"),
     (STEEL, 0.0, None, "export_vtk_legacy: voxel_size must be positive"),
     (STEEL, -0.0, None, "export_vtk_legacy: voxel_size must be positive"),
     ("VolExMissing", 0.001, ["IOR"], "sample::lookup_entry: no datasheet found for 'VolExMissing'")],
)
def test_vtk_failures_leave_the_disk_untouched(tmp_path: Path, name: str, voxel_size: float,
                                               properties: list[str] | None, message: str) -> None:
    with pytest.raises(RuntimeError) as caught:
        core.py_export_vtk_legacy(name, str(tmp_path / "new" / "v.vtk"), EXAMPLE_BOUNDS, voxel_size, properties)
    assert str(caught.value) == message
    assert files_below(tmp_path) == set()


@pytest.mark.parametrize(
    ("voxel_size", "properties", "message"),
    [(float("nan"), None, "voxel_phase_map: voxel_size must be positive"),
     (0.001, [""], "voxel_sample: property must be non-empty"),
     (0.001, ["IOR", ""], "voxel_sample: property must be non-empty")],
)
def test_vtk_internal_faults_write_nothing(tmp_path: Path, voxel_size: float, properties: list[str] | None,
                                           message: str) -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_export_vtk_legacy(STEEL, str(tmp_path / "new" / "v.vtk"), EXAMPLE_BOUNDS, voxel_size, properties)
    assert caught.value.args == (message,)
    assert files_below(tmp_path) == set()


def test_vtk_unwritable_path_is_a_runtime_error(tmp_path: Path) -> None:
    blocker = tmp_path / "file"
    blocker.write_text("")
    with pytest.raises(RuntimeError) as caught:
        core.py_export_vtk_legacy(STEEL, str(blocker / "v.vtk"), EXAMPLE_BOUNDS, 0.001)
    assert str(caught.value) == f"{os.strerror(errno.ENOTDIR)}: '{blocker}'"


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        ((STEEL, "v.vtk", EXAMPLE_BOUNDS, 0.001, "IOR"), TypeError,
         "argument 'properties': a 'str' cannot be converted to a list; pass a list or tuple"),
        ((STEEL, "v.vtk", EXAMPLE_BOUNDS, 0.001, [b"IOR"]), TypeError,
         "argument 'properties': 'bytes' object cannot be converted to 'str'"),
        ((STEEL, "v.vtk", list(EXAMPLE_BOUNDS), 0.001), TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        ((STEEL, "v.vtk", ((0, 0, 0),), 0.001), ValueError, "expected tuple of length 2, but got tuple of length 1"),
        ((STEEL, "v.vtk", EXAMPLE_BOUNDS, 0.001, None, "1"), TypeError,
         "argument 'scale_m': must be real number, not str"),
        ((STEEL, "v.vtk", EXAMPLE_BOUNDS, 0.001, None, None, 1), TypeError,
         "py_export_vtk_legacy() takes from 4 to 6 positional arguments but 7 were given"),
    ],
)
def test_vtk_argument_errors(tmp_path: Path, monkeypatch: pytest.MonkeyPatch, args: tuple[Any, ...],
                             exception: type[Exception], message: str) -> None:
    monkeypatch.chdir(tmp_path)
    with pytest.raises(exception) as caught:
        core.py_export_vtk_legacy(*args)
    assert type(caught.value) is exception
    assert str(caught.value) == message
    assert files_below(tmp_path) == set()


def test_vtk_docstring() -> None:
    assert core.py_export_vtk_legacy.__text_signature__ == (
        "(name, out_path, bounds, voxel_size, properties=None, scale_m=None)"
    )
    assert core.py_export_vtk_legacy.__doc__ == "Write an ASCII VTK STRUCTURED_POINTS file. Returns output path."


# --- Grids too large to hold ----------------------------------------------------------------------

HUGE = [((0, 0, 0), (1e6, 1e6, 1e6)), ((0, 0, 0), (1e5, 1e5, 1e5))]  # 10^27 (overflows) and 10^15 voxels


@pytest.mark.parametrize("bounds", HUGE)
def test_grids_too_large_are_memory_errors_that_touch_nothing(tmp_path: Path, bounds: Bounds) -> None:
    with pytest.raises(MemoryError):
        core.py_export_sdf_raw(STEEL, str(tmp_path / "v.raw"), bounds, 0.001)
    with pytest.raises(MemoryError):
        core.py_export_vtk_legacy(STEEL, str(tmp_path / "new" / "v.vtk"), bounds, 0.001, ["IOR"])
    assert files_below(tmp_path) == set()


# --- The vtk package reads our files --------------------------------------------------------------


def test_vtk_reader_reads_dimensions_origin_spacing_and_values(tmp_path: Path) -> None:
    vtk = pytest.importorskip("vtkmodules.vtkIOLegacy", reason="the vtk package is not installed")
    from vtkmodules.util.numpy_support import vtk_to_numpy

    out = tmp_path / "mix.vtk"
    core.py_export_vtk_legacy(MIX, str(out), MIX_BOUNDS, 0.001, ["Density_kg_m3"])
    reader = vtk.vtkStructuredPointsReader()
    reader.SetFileName(os.fspath(out))
    reader.ReadAllScalarsOn()
    reader.Update()
    image = reader.GetOutput()
    assert image.GetDimensions() == (5, 3, 5)
    assert image.GetOrigin() == MIX_BOUNDS[0]
    assert image.GetSpacing() == (0.001, 0.001, 0.001)
    point_data = image.GetPointData()
    phases = vtk_to_numpy(point_data.GetArray("phase_id")).reshape(5, 3, 5)
    numpy.testing.assert_array_equal(phases, reference_phases(MIX_BOUNDS, 0.001, 0.001))
    density = vtk_to_numpy(point_data.GetArray("Density_kg_m3")).reshape(5, 3, 5)
    numpy.testing.assert_array_equal(density, numpy.array([1.5, 2.25, 3.125], dtype=numpy.float32)[phases])
