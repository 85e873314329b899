"""corvalith.sample and corvalith.fourier against their native twins, and the friendly failures."""

from __future__ import annotations

from typing import Any

import numpy as np
import pytest

import corvalith._corvalith_core as core
from corvalith.fourier import bake_fourier
from corvalith.get import Save
from corvalith.sample import data_sheet, sample

TWO_PHASE = "api two-phase"
SINGLE = "api single-phase"


@pytest.fixture(scope="module", autouse=True)
def two_phase() -> None:
    """A Voronoi material of two phases with fractions 1 and 3 and densities 2 and 6."""
    Save(TWO_PHASE, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 3},
        "phase_properties": {"a": {"Density_kg_m3": 2.0}, "b": {"Density_kg_m3": 6.0, "Hardness": 1.0}},
    }, "composite")
    Save(SINGLE, {"Density_kg_m3": 7.0, "Hardness_HV": 2, "Note": "not a number", "Flag": True}, "alloy")


@pytest.mark.parametrize(
    ("name", "prop", "at", "scale_m"),
    [
        ("Fe", "Density_kg_m3", None, None),
        ("Fe", "MeltingPoint_K", (1.0, 2.0, 3.0), 0.5),
        ("Crambin", "ResidueCount_count", None, None),
        (TWO_PHASE, "Density_kg_m3", None, None),
        (TWO_PHASE, "Density_kg_m3", (0.0005, 0.0005, 0.0005), None),
        (TWO_PHASE, "Density_kg_m3", (-0.0005, 0.0005, 0.0005), 0.001),
        (TWO_PHASE, "Density_kg_m3", (0.0015, 0.0005, 0.0005), 0.01),
    ],
)
def test_sample_returns_what_the_twin_returns(name: str, prop: str, at: Any, scale_m: float | None) -> None:
    assert sample(name, prop, at, scale_m) == core.py_sample(name, prop, at, scale_m)


@pytest.mark.parametrize(
    "at", [[0.0015, 0.0005, 0.0005], np.array([0.0015, 0.0005, 0.0005]), (np.float32(0.0015), 0.0005, np.float64(0.0005))]
)
def test_sample_takes_lists_arrays_and_numpy_scalars(at: Any) -> None:
    expected = core.py_sample(TWO_PHASE, "Density_kg_m3", (0.0015, 0.0005, 0.0005), 0.001)
    assert sample(TWO_PHASE, "Density_kg_m3", at, np.float64(0.001)) == expected


def test_data_sheet_returns_what_the_twin_returns() -> None:
    assert data_sheet("Fe") == core.py_data_sheet("Fe")


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        (("", "Density_kg_m3"), ValueError, "name must not be empty: pass a name such as 'Fe'"),
        (("Fe", ""), ValueError, "property must not be empty: pass a name such as 'Density_kg_m3'"),
        (("Iron", "Density_kg_m3"), KeyError, "unknown name: 'Iron' (did you mean 'Fe'?)"),
        ((SINGLE, "Density"), KeyError,
         "no numeric property 'Density' in 'api single-phase' (did you mean 'Density_kg_m3'?); "
         "numeric properties there: Density_kg_m3, Hardness_HV"),
        ((TWO_PHASE, "Symbol"), KeyError,
         "no numeric property 'Symbol' in 'api two-phase'; numeric properties there: Density_kg_m3, Hardness"),
        (("Fe", "Density_kg_m3", (0, 0)), ValueError, "at must be three numbers (x, y, z), got 2 values"),
        (("Fe", "Density_kg_m3", (0, 0, float("nan"))), ValueError, "at must be a finite number, got nan"),
        (("Fe", "Density_kg_m3", "xyz"), TypeError, "at must be three numbers (x, y, z), not str"),
    ],
)
def test_sample_failures(args: tuple[Any, ...], exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        sample(*args)
    assert str(caught.value) == str(exception(message))


def test_strict_false_keeps_the_samplers_own_answer() -> None:
    with pytest.raises(KeyError) as caught:
        sample("Fe", "Density", strict=False)
    assert caught.value.args[0] == "sample: property 'Density' missing or non-numeric"
    # A phase lacking the property is the sampler's own error even when another phase has it.
    with pytest.raises(KeyError) as caught:
        sample(TWO_PHASE, "Hardness")
    assert caught.value.args[0] == "voronoi sample: phase 'a' missing numeric 'Hardness'"


def test_data_sheet_of_an_unknown_name() -> None:
    with pytest.raises(KeyError) as caught:
        data_sheet("crambin")
    assert caught.value.args[0] == "unknown name: 'crambin' (did you mean 'Crambin'?)"


# ---------------------------------------------------------------------------------------------
# Fourier baking

BOX = ((0.0, 0.0, 0.0), (0.004, 0.002, 0.002))


@pytest.mark.parametrize(
    ("name", "prop", "bounds", "grid", "threshold"),
    [
        ("Fe", "Density_kg_m3", BOX, (1, 1, 1), 0.01),
        (TWO_PHASE, "Density_kg_m3", BOX, (4, 2, 2), 0.01),
        (TWO_PHASE, "Density_kg_m3", ((1.0, 1.0, 1.0), (1.0, 3.0, 1.0)), (3, 4, 2), 0.0),
        (TWO_PHASE, "Density_kg_m3", BOX, (3, 3, 3), 0.5),
    ],
)
def test_bake_fourier_returns_what_the_twin_returns(
    name: str, prop: str, bounds: Any, grid: tuple[int, int, int], threshold: float
) -> None:
    assert bake_fourier(name, prop, bounds, grid, threshold) == core.py_bake_fourier(name, prop, bounds, grid, threshold)


def test_bake_fourier_takes_arrays_lists_and_numpy_counts() -> None:
    expected = core.py_bake_fourier(TWO_PHASE, "Density_kg_m3", BOX, (4, 2, 2))
    assert bake_fourier(TWO_PHASE, "Density_kg_m3", np.array(BOX), np.array([4, 2, 2])) == expected
    assert bake_fourier(TWO_PHASE, "Density_kg_m3", [list(BOX[0]), list(BOX[1])],
                        [np.int64(4), 2, np.uint8(2)], np.float64(0.01)) == expected


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        (("", "Density_kg_m3", BOX, (1, 1, 1)), ValueError, "entry_name must not be empty: pass a name such as 'Fe'"),
        # A name that no bundled sheet has, nor any close to it.
        (("Mithril", "Density_kg_m3", BOX, (1, 1, 1)), KeyError, "unknown name: 'Mithril'"),
        ((SINGLE, "hardness", BOX, (1, 1, 1)), KeyError,
         "no numeric property 'hardness' in 'api single-phase' (did you mean 'Hardness_HV'?); "
         "numeric properties there: Density_kg_m3, Hardness_HV"),
        (("Fe", "Density_kg_m3", BOX, (1, 0, 1)), ValueError, "grid_size must be at least 1, got 0"),
        (("Fe", "Density_kg_m3", BOX, (1, 1.0, 1)), TypeError, "grid_size must be an integer, not float"),
        (("Fe", "Density_kg_m3", BOX, (1, 1)), ValueError, "grid_size must be three cell counts (nx, ny, nz), got 2 values"),
        (("Fe", "Density_kg_m3", (BOX[0],), (1, 1, 1)), ValueError,
         "bounds must be two corners ((x0, y0, z0), (x1, y1, z1)), got 1 values"),
        (("Fe", "Density_kg_m3", BOX, (1, 1, 1), -0.5), ValueError,
         "truncate_threshold must be a non-negative finite value"),
    ],
)
def test_bake_fourier_failures(args: tuple[Any, ...], exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        bake_fourier(*args)
    assert str(caught.value) == str(exception(message))


def test_bake_fourier_strict_false_bakes_a_missing_property_as_zeros() -> None:
    bake = bake_fourier("Fe", "density", BOX, (2, 1, 1), strict=False)
    assert bake["base_value"] == 0.0
    assert [term["amplitude"] for term in bake["coefficients"]] == [0.0]
