"""Grids as lazy dask arrays: every chunking gives the whole grid's values exactly, and a chunk's
work is described by plain values that carry the entry to a process that lacks it."""

from __future__ import annotations

import json
import sys

import dask
import numpy as np
import pytest

from corvalith import _chunked, sample
from corvalith import _corvalith_ext as ext
from corvalith.get import Save

THREE_PHASES = "Chunked three-phase test"
# Corners and voxel size that are not multiples of each other, so that a chunk's own corner
# (corner + offset * voxel) would round differently from the whole grid's voxel centres.
BOX = ((0.0013, -0.0021, 0.0007), (0.0091, 0.0043, 0.00512))
VOXEL = 1.3e-4
SCALE = 2.9e-4


@pytest.fixture(scope="module", autouse=True)
def three_phases() -> None:
    Save(THREE_PHASES, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 0.5, "b": 0.3, "c": 0.2},
        "phase_properties": {"a": {"Density_kg_m3": 1000.5}, "b": {"Density_kg_m3": 2000.25}, "c": {}},
    }, "composite")


@pytest.mark.parametrize("chunks", [7, (5, 13, 4), (1000, 1, 3), "auto", [61, 50, 35]])
def test_every_chunking_gives_the_whole_grid(chunks: object) -> None:
    whole = sample.property_grid(THREE_PHASES, "Density_kg_m3", BOX, VOXEL, SCALE)
    phases, names = sample.phase_grid(THREE_PHASES, BOX, VOXEL, SCALE)
    assert len(np.unique(phases)) == 3 and 0.0 in whole  # the third phase lacks the property

    lazy = sample.property_grid(THREE_PHASES, "Density_kg_m3", BOX, VOXEL, SCALE, chunks=chunks)
    lazy_phases, lazy_names = sample.phase_grid(THREE_PHASES, BOX, VOXEL, SCALE, chunks=chunks)
    assert (lazy.shape, lazy.dtype, lazy_phases.dtype, lazy_names) == (whole.shape, whole.dtype, phases.dtype, names)
    with dask.config.set(scheduler="threads"):
        assert np.array_equal(lazy.compute(), whole)
        assert np.array_equal(lazy_phases.compute(), phases)


@pytest.mark.parametrize("name, property", [("Fe", "Density_kg_m3"), (THREE_PHASES, "Density_kg_m3")])
def test_a_grid_beyond_memory_is_lazy_and_any_chunk_holds_the_voxel_centres_values(name: str, property: str) -> None:
    voxel = 1e-4
    box = ((0.0, 0.0, 0.0), (0.4096, 0.4096, 0.4096))  # 4096^3 voxels: 512 GiB of float64
    lazy = sample.property_grid(name, property, box, voxel, chunks=256)
    assert lazy.shape == (4096, 4096, 4096) and lazy.numblocks == (16, 16, 16)
    corner = lazy[1000:1003, 2047:2049, 4094:4096].compute()
    for (i, j, k), value in np.ndenumerate(corner):
        centre = tuple((index + 0.5) * voxel for index in (1000 + i, 2047 + j, 4094 + k))
        try:
            expected = sample.sample(name, property, at=centre, scale_m=voxel)
        except KeyError:  # a phase without the property: the grid holds 0 there
            expected = 0.0
        assert value == expected


@pytest.mark.parametrize("first, counts", [
    ((0, 0, 0), (0, 1, 1)),      # empty
    ((60, 0, 0), (2, 1, 1)),     # reaches past x
    ((0, 0, 2**64 - 1), (1, 1, 2)),  # would wrap
])
def test_a_window_outside_the_grid_is_refused(first: tuple[int, int, int], counts: tuple[int, int, int]) -> None:
    outside = r"property_grid_window: window must hold at least one voxel and lie within the grid of 61 x 50 x 35"
    with pytest.raises(ValueError, match=outside):
        ext.property_grid_window("Fe", "Density_kg_m3", BOX, VOXEL, first, counts)
    with pytest.raises(ValueError, match=r"phase_grid_window: window must hold"):
        ext.phase_grid_window("Fe", BOX, VOXEL, first, counts)


def test_window_failures_are_the_grid_functions_own() -> None:
    with pytest.raises(KeyError, match="Nowhere"):
        ext.property_grid_window("Nowhere", "Density_kg_m3", BOX, VOXEL, (0, 0, 0), (1, 1, 1))
    with pytest.raises(KeyError):
        ext.property_grid_window("Fe", "NoSuchProperty", BOX, VOXEL, (0, 0, 0), (1, 1, 1))
    with pytest.raises(MemoryError, match="property_grid_window: a grid of"):
        ext.property_grid_window("Fe", "Density_kg_m3", ((0, 0, 0), (1e9, 1e9, 1e9)), 1e-3, (0, 0, 0), (10**12,) * 3)


@pytest.mark.parametrize("chunks, error, message", [
    (0, ValueError, "at least 1 voxel"),
    ((4, 4), ValueError, "three axes"),
    (True, TypeError, "chunks must be"),
    (2.5, TypeError, "chunks must be"),
])
def test_bad_chunks_are_refused(chunks: object, error: type[Exception], message: str) -> None:
    with pytest.raises(error, match=message):
        sample.property_grid("Fe", "Density_kg_m3", BOX, VOXEL, chunks=chunks)


def test_unknown_names_and_properties_fail_before_any_graph() -> None:
    with pytest.raises(KeyError, match="did you mean 'Density_kg_m3'"):
        sample.property_grid("Fe", "Density", BOX, VOXEL, chunks=8)
    with pytest.raises(KeyError, match="unknown name"):
        sample.phase_grid("No such entry", BOX, VOXEL, chunks=8)
    # Observed at a centimetre, the mean needs every phase's value, and one phase has none.
    with pytest.raises(KeyError) as whole:
        sample.property_grid(THREE_PHASES, "Density_kg_m3", BOX, VOXEL, 0.01)
    with pytest.raises(KeyError) as chunked:
        sample.property_grid(THREE_PHASES, "Density_kg_m3", BOX, VOXEL, 0.01, chunks=8)
    assert chunked.value.args == whole.value.args


def test_without_dask_chunks_name_the_extra_to_install(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setitem(sys.modules, "dask", None)
    monkeypatch.setitem(sys.modules, "dask.array", None)
    with pytest.raises(ImportError, match=r"pip install 'corvalith\[dask\]'"):
        sample.property_grid("Fe", "Density_kg_m3", BOX, VOXEL, chunks=8)
    assert sample.property_grid("Fe", "Density_kg_m3", BOX, VOXEL).shape == (61, 50, 35)


def test_a_process_without_the_entry_stores_the_shipped_datasheet() -> None:
    sheet = {"Density_kg_m3": 4321.0, "Source": "test"}
    source = _chunked.EntrySource("Chunked shipped entry", "composite", json.dumps(sheet, sort_keys=True))
    plan = _chunked.GridPlan(source, BOX, VOXEL, None)
    assert np.all(plan.properties("Density_kg_m3", ((1, 2, 3), (2, 2, 2))) == 4321.0)
    assert sample.data_sheet("Chunked shipped entry") == sheet
    # Another datasheet under the name is replaced by the caller's.
    changed = _chunked.EntrySource(source.name, "composite", json.dumps({"Density_kg_m3": 5.0}))
    replaced = _chunked.GridPlan(changed, BOX, VOXEL, None).properties("Density_kg_m3", ((0, 0, 0), (1, 1, 1)))
    assert replaced[0, 0, 0] == 5.0
