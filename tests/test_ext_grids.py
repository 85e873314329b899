"""property_grid and phase_grid: the exporters' values and phase choice voxel for voxel, the
(x, y, z) axis order against the raw export's bytes, numpy views without a copy, and the checks
(failures instead of internal faults or grids of zeros, grids too large to hold)."""

from __future__ import annotations

import json
import gc
import re
from pathlib import Path

import numpy
import pytest

import corvalith._corvalith_core as core
import corvalith._corvalith_ext as ext

MIX = "ExtGrid Mix"
STEEL = "ExtGrid Steel"
BOUNDS = ((-0.0031, 0.0002, 0.001), (0.0019, 0.0032, 0.0051))  # 5 x 3 x 5 voxels of 1 mm
OBLONG = ((0.0, 0.0, 0.0), (0.004, 0.003, 0.002))  # 4 x 3 x 2: every axis its own length
VOXEL = 0.001


@pytest.fixture(scope="module", autouse=True)
def entries() -> None:
    core.py_save(STEEL, json.dumps({"Density_kg_m3": 7850.5}), "alloy")
    core.py_save(MIX, json.dumps({
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1.0, "b": 2.0, "c": 1.0},
        "phase_properties": {
            "a": {"Density_kg_m3": 1.5, "Hardness": 10},
            "b": {"Density_kg_m3": 2.25, "Hardness": 20},
            "c": {"Density_kg_m3": 3.125},  # no hardness: the exporters write 0 for it
        },
    }), "composite")


def centres(bounds, voxel_size: float, shape: tuple[int, int, int]):
    for i in range(shape[0]):
        for j in range(shape[1]):
            for k in range(shape[2]):
                yield (i, j, k), tuple((index + 0.5) * voxel_size + corner
                                       for index, corner in zip((i, j, k), bounds[0]))


# Per-voxel phases, smaller cells, cells spanning runs of two or three voxels on every axis, the mean.
@pytest.mark.parametrize("scale_m", [None, 0.0007, 0.0023, 0.05])
def test_property_grid_is_py_sample_at_every_voxel_centre(scale_m: float | None) -> None:
    grid = numpy.asarray(ext.property_grid(MIX, "Density_kg_m3", BOUNDS, VOXEL, scale_m))
    assert grid.shape == (5, 3, 5) and grid.dtype == numpy.float64
    for index, at in centres(BOUNDS, VOXEL, grid.shape):
        assert grid[index] == core.py_sample(MIX, "Density_kg_m3", at, scale_m or VOXEL)
    if scale_m is None:
        assert set(numpy.unique(grid)) == {1.5, 2.25, 3.125}


def test_property_grid_is_py_sample_at_random_voxels_of_a_large_grid_far_from_the_origin() -> None:
    bounds = ((-1.3, 2.7, -0.4), (-1.2, 2.8, -0.3))  # 143 voxels an axis, negative cells among them
    grid = numpy.asarray(ext.property_grid(MIX, "Density_kg_m3", bounds, 0.0007))
    assert grid.shape == (143, 143, 143)
    rng = numpy.random.default_rng(5)
    for i, j, k in rng.integers(0, 143, size=(300, 3)):
        at = tuple((index + 0.5) * 0.0007 + corner for index, corner in zip((i, j, k), bounds[0]))
        assert grid[i, j, k] == core.py_sample(MIX, "Density_kg_m3", at, 0.0007)


@pytest.mark.parametrize("name, prop, scale_m", [
    (MIX, "Density_kg_m3", None),
    (MIX, "Hardness", None),
    (MIX, "Hardness", 0.0007),
    (STEEL, "Density_kg_m3", None),
])
def test_property_grid_matches_the_legacy_volume_export(tmp_path: Path, name, prop, scale_m) -> None:
    grid = numpy.asarray(ext.property_grid(name, prop, OBLONG, VOXEL, scale_m))
    vtk_file = tmp_path / "v.vtk"
    core.py_export_vtk_legacy(name, str(vtk_file), OBLONG, VOXEL, [prop], scale_m)
    lines = vtk_file.read_text().splitlines()
    block = lines[lines.index(f"SCALARS {prop} float 1") + 2:]
    # The file lists x fastest; the grid is indexed [x, y, z].
    assert block == [f"{value:.6f}" for value in grid.transpose(2, 1, 0).ravel()]


@pytest.mark.parametrize("name, bounds, scale_m", [
    (MIX, BOUNDS, None), (MIX, OBLONG, None), (MIX, BOUNDS, 0.0023), (STEEL, OBLONG, None),
])
def test_phase_grid_is_the_raw_export_read_as_x_y_z(tmp_path: Path, name, bounds, scale_m) -> None:
    grid, phases = ext.phase_grid(name, bounds, VOXEL, scale_m)
    indices = numpy.asarray(grid)
    assert indices.dtype == numpy.uint32
    raw = tmp_path / "v.raw"
    core.py_export_sdf_raw(name, str(raw), bounds, VOXEL, scale_m)
    sidecar = json.loads(raw.with_suffix(".json").read_text())
    nx, ny, nz = sidecar["shape_xyz"]
    assert indices.shape == (nx, ny, nz)
    from_file = numpy.fromfile(raw, dtype="<f4").reshape(nz, ny, nx).transpose(2, 1, 0)
    numpy.testing.assert_array_equal(indices, from_file)
    assert phases == sidecar["phase_names"]


def test_phase_grid_indices_follow_the_phase_list() -> None:
    grid, phases = ext.phase_grid(MIX, BOUNDS, VOXEL)
    densities = numpy.asarray(ext.property_grid(MIX, "Density_kg_m3", BOUNDS, VOXEL))
    by_phase = {"a": 1.5, "b": 2.25, "c": 3.125}
    numpy.testing.assert_array_equal(numpy.vectorize(lambda i: by_phase[phases[i]])(numpy.asarray(grid)), densities)


def test_numpy_views_share_the_grids_memory() -> None:
    grid = ext.property_grid(STEEL, "Density_kg_m3", OBLONG, VOXEL)
    first, second = numpy.asarray(grid), numpy.asarray(grid)
    assert numpy.shares_memory(first, second) and not first.flags.owndata
    assert first.flags.c_contiguous and first.flags.writeable
    first[3, 2, 1] = -1.0
    assert second[3, 2, 1] == -1.0

    view = memoryview(grid)
    assert (view.format, view.itemsize, view.shape, view.strides) == ("d", 8, (4, 3, 2), (48, 16, 8))
    phase_view = memoryview(ext.phase_grid(MIX, OBLONG, VOXEL)[0])
    assert (phase_view.format, phase_view.shape, phase_view.strides) == ("I", (4, 3, 2), (24, 8, 4))
    assert len(bytes(phase_view)) == 4 * 24


def test_an_array_keeps_its_grid_alive() -> None:
    array = numpy.asarray(ext.property_grid(STEEL, "Density_kg_m3", OBLONG, VOXEL))
    gc.collect()
    assert (array == 7850.5).all()


def test_grids_cannot_be_made_from_python() -> None:
    with pytest.raises(TypeError):
        ext.Grid()


@pytest.mark.parametrize("call, exception, message", [
    (lambda: ext.property_grid("", "D", OBLONG, VOXEL), ValueError, "property_grid: name must be non-empty"),
    (lambda: ext.property_grid(STEEL, "", OBLONG, VOXEL), ValueError, "property_grid: property must be non-empty"),
    (lambda: ext.property_grid(STEEL, "D", OBLONG, 0.0), ValueError, "property_grid: voxel_size must be positive"),
    (lambda: ext.property_grid(STEEL, "D", OBLONG, float("nan")), ValueError,
     "property_grid: voxel_size must be positive"),
    (lambda: ext.property_grid("ExtGrid Nothing", "D", OBLONG, VOXEL), KeyError,
     "sample::lookup_entry: no datasheet found for 'ExtGrid Nothing'"),
    (lambda: ext.property_grid(STEEL, "IOR", OBLONG, VOXEL), KeyError,
     "sample: property 'IOR' missing or non-numeric"),
    (lambda: ext.property_grid(MIX, "IOR", OBLONG, VOXEL), KeyError,
     "voronoi sample: phase 'a' missing numeric 'IOR'"),
    (lambda: ext.phase_grid("", OBLONG, VOXEL), ValueError, "phase_grid: name must be non-empty"),
    (lambda: ext.phase_grid(STEEL, OBLONG, -1.0), ValueError, "phase_grid: voxel_size must be positive"),
    (lambda: ext.phase_grid("ExtGrid Nothing", OBLONG, VOXEL), KeyError,
     "sample::lookup_entry: no datasheet found for 'ExtGrid Nothing'"),
    (lambda: ext.phase_grid(STEEL, [[0, 0, 0], [1, 1, 1]], VOXEL), TypeError,
     "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
])
def test_bad_requests_fail_instead_of_returning_zeros(call, exception, message) -> None:
    with pytest.raises(exception) as caught:
        call()
    assert caught.value.args == (message,)


HUGE = ((0.0, 0.0, 0.0), (1e6, 1e6, 1e6))  # 10^18 voxels of 1 m
BEYOND = ((0.0, 0.0, 0.0), (1e7, 1e7, 1e7))  # 10^21 voxels: more bytes than 64 bits count


@pytest.mark.parametrize("call, pattern", [
    (lambda: ext.property_grid(STEEL, "Density_kg_m3", HUGE, 1.0),
     r"property_grid: needs 8000000000000000000 bytes for 1000000x1000000x1000000 cells, \d+ bytes available"),
    (lambda: ext.phase_grid(STEEL, HUGE, 1.0),
     r"phase_grid: needs 4000000000000000000 bytes for 1000000x1000000x1000000 cells, \d+ bytes available"),
    (lambda: ext.phase_grid(MIX, BEYOND, 1.0), re.escape(
     "phase_grid: a grid of 10000000 x 10000000 x 10000000 voxels cannot be held in memory "
     "(more than 18446744073709551615 bytes)")),
    (lambda: ext.property_grid("ExtGrid Nothing", "D", BEYOND, 1.0), re.escape(
     "property_grid: a grid of 10000000 x 10000000 x 10000000 voxels cannot be held in memory "
     "(more than 18446744073709551615 bytes)")),
])
def test_grids_too_large_to_hold_are_refused_with_their_voxel_counts(call, pattern) -> None:
    with pytest.raises(MemoryError) as caught:
        call()
    assert re.fullmatch(pattern, str(caught.value))
