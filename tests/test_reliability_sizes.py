"""Sizes that cannot be held: a sequence that claims more items than memory holds, and grids too
large to allocate, are MemoryErrors that say what was too large, and nothing is written."""

from __future__ import annotations

import json
import os
from collections.abc import Callable
from pathlib import Path

import pytest

import corvalith._corvalith_core as core

HUGE = range(2**62)
# Under AddressSanitizer (make test-asan) an allocation that fails aborts the process instead of
# throwing, so only sizes refused before allocating can be tried there.
ALLOCATES = pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                               reason="AddressSanitizer aborts on a failed allocation instead of throwing")
TARGET = {"property": "Density_kg_m3", "target": 1.0}


@pytest.fixture(scope="module", autouse=True)
def entries() -> None:
    core.py_save("RelSizesSteel", json.dumps({"Density_kg_m3": 7850}), "alloy")


@pytest.mark.parametrize(
    ("param", "call"),
    [
        ("a", lambda out: core.py_kabsch_rmsd(HUGE, [])),
        ("b", lambda out: core.py_kabsch_rmsd([], HUGE)),
        ("phi_psi_deg", lambda out: core.py_build_backbone("AAA", HUGE)),
        ("targets", lambda out: core.py_optimize_alloy(HUGE, "RelSizesSteel")),
        ("alloying_pool", lambda out: core.py_optimize_alloy([TARGET], "RelSizesSteel", HUGE)),
        ("properties", lambda out: core.py_export_hlsl("RelSizesSteel", out, HUGE)),
        ("properties", lambda out: core.py_export_vtk_legacy("RelSizesSteel", out, ((0, 0, 0), (1, 1, 1)), 1, HUGE)),
    ],
)
def test_a_sequence_too_long_to_hold_is_a_memory_error_naming_its_parameter(
    tmp_path: Path, param: str, call: Callable[[str], object]
) -> None:
    with pytest.raises(MemoryError) as caught:
        call(str(tmp_path / "out"))
    assert str(caught.value) == f"argument '{param}': sequence of {2**62} items cannot be held in memory"
    assert list(tmp_path.iterdir()) == []


def test_a_sequence_whose_length_fits_is_still_read_whole() -> None:
    # Long enough that a reservation matters, short enough to hold: no MemoryError.
    points = [(float(i), 0.0, 0.0) for i in range(100_000)]
    assert core.py_kabsch_rmsd(points, points) == 0.0


# 4000 voxels a side is 6.4e10 voxels: the count fits 64 bits, but no machine here holds it.
UNALLOCATABLE = pytest.param(((0, 0, 0), (4000, 4000, 4000)), 1.0, "grid too large: 4000 x 4000 x 4000 voxels",
                             id="alloc", marks=ALLOCATES)
OVERFLOWING = pytest.param(((0, 0, 0), (1e300, 1, 1)), 1e-300,
                           f"grid too large: {2**64 - 1} x {2**64 - 1} x {2**64 - 1} voxels", id="overflow")


@pytest.mark.parametrize(("bounds", "voxel_size", "message"), [UNALLOCATABLE, OVERFLOWING])
@pytest.mark.parametrize(
    "export",
    [
        lambda out, b, v: core.py_export_stl("RelSizesSteel", out, b, v),
        lambda out, b, v: core.py_export_obj("RelSizesSteel", out, b, v),
        lambda out, b, v: core.py_export_sdf_raw("RelSizesSteel", out, b, v),
        lambda out, b, v: core.py_export_vtk_legacy("RelSizesSteel", out, b, v, ["Density_kg_m3"]),
    ],
    ids=["stl", "obj", "raw", "vtk"],
)
def test_a_grid_too_large_names_its_voxel_counts(
    tmp_path: Path, export: Callable[..., object], bounds: object, voxel_size: float, message: str
) -> None:
    with pytest.raises(MemoryError) as caught:
        export(str(tmp_path / "out"), bounds, voxel_size)
    assert str(caught.value) == message
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("grid_size", "message"),
    [
        pytest.param((4000, 4000, 4000), "grid too large: 4000 x 4000 x 4000 voxels", marks=ALLOCATES),
        ((2**40, 2**40, 2**40), f"grid too large: {2**40} x {2**40} x {2**40} voxels"),
        ((2**64 - 1, 1, 1), f"grid too large: {2**64 - 1} x 1 x 1 voxels"),
    ],
)
def test_a_fourier_grid_too_large_names_its_counts(grid_size: tuple[int, int, int], message: str) -> None:
    with pytest.raises(MemoryError) as caught:
        core.py_bake_fourier("RelSizesSteel", "Density_kg_m3", ((0, 0, 0), (1, 1, 1)), grid_size)
    assert str(caught.value) == message
