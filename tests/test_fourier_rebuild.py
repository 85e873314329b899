"""fourier.evaluate and evaluate_grid: a bake kept whole rebuilds the grid it sampled, on even and
odd sizes and for multi-phase entries; points between cell centres follow the same series; and
mismatched arguments are refused rather than rebuilt into another field."""

from __future__ import annotations

import json
from pathlib import Path

import numpy as np
import pytest

from corvalith import fourier, get, sample

BOX = ((0.0, 0.001, -0.002), (0.004, 0.005, 0.0))
MULTI_PHASE = "Boral (65% Al-35% B4C)"


def sampled(name: str, property: str, box: tuple, shape: tuple[int, int, int]) -> np.ndarray:
    """The values the bake samples: each cell centre, at the smallest cell step as scale."""
    corner, steps = np.array(box[0]), (np.array(box[1]) - np.array(box[0])) / np.array(shape)
    values = np.empty(shape)
    for index in np.ndindex(*shape):
        centre = corner + (np.array(index) + 0.5) * steps
        values[index] = sample.sample(name, property, at=tuple(centre.tolist()), scale_m=float(steps.min()))
    return values


@pytest.fixture(scope="module")
def layered() -> str:
    """Two phases whose Voronoi cells cut the box unevenly, so every axis carries terms."""
    get.Save("RebuildFxLayers", {"phase_model": "voronoi", "phase_volume_fractions": {"a": 0.5, "b": 0.5},
                                 "phase_properties": {"a": {"Density_kg_m3": 1000.0},
                                                      "b": {"Density_kg_m3": 7700.0}}}, "composite")
    return "RebuildFxLayers"


@pytest.mark.parametrize("shape", [(8, 8, 4), (5, 5, 3), (4, 3, 2), (6, 1, 7), (2, 2, 2), (1, 1, 1)])
@pytest.mark.parametrize("name", [MULTI_PHASE, "fixture"])
def test_a_whole_bake_rebuilds_its_samples(name: str, shape: tuple[int, int, int], layered: str) -> None:
    entry = layered if name == "fixture" else name
    expected = sampled(entry, "Density_kg_m3", BOX, shape)
    bake = fourier.bake_fourier(entry, "Density_kg_m3", BOX, shape, 0)
    rebuilt = fourier.evaluate_grid(bake, BOX, shape)
    assert rebuilt.shape == shape and rebuilt.dtype == np.float64
    field_range = max(float(np.ptp(expected)), 1.0)
    assert np.abs(rebuilt - expected).max() <= 1e-9 * field_range
    if len(np.unique(expected)) > 1:  # the case must exercise the terms, not only the mean
        assert bake["coefficients"]


def test_points_follow_the_grid_and_the_period() -> None:
    shape = (6, 4, 3)
    bake = fourier.bake_fourier(MULTI_PHASE, "Density_kg_m3", BOX, shape, 0)
    corner, steps = np.array(BOX[0]), (np.array(BOX[1]) - np.array(BOX[0])) / np.array(shape)
    centres = corner + (np.indices(shape).reshape(3, -1).T + 0.5) * steps
    grid = fourier.evaluate_grid(bake, BOX, shape).reshape(-1)
    np.testing.assert_allclose(fourier.evaluate(bake, centres, BOX, shape), grid, rtol=0, atol=1e-9 * np.ptp(grid))
    period = np.array(BOX[1]) - corner
    np.testing.assert_allclose(fourier.evaluate(bake, centres + period, BOX, shape), grid, rtol=0,
                               atol=1e-8 * np.ptp(grid))
    # Between centres the series is smooth: a value within the range of its neighbours' span.
    between = fourier.evaluate(bake, [tuple(corner + steps)], BOX, shape)
    assert between.shape == (1,) and grid.min() - np.ptp(grid) <= between[0] <= grid.max() + np.ptp(grid)


def test_a_truncated_bake_keeps_the_mean() -> None:
    # No term reaches twice the largest amplitude.
    bake = fourier.bake_fourier(MULTI_PHASE, "Density_kg_m3", BOX, (4, 4, 4), 2.0)
    assert bake["coefficients"] == []
    assert np.all(fourier.evaluate_grid(bake, BOX, (4, 4, 4)) == bake["base_value"])


@pytest.mark.parametrize(("call", "error", "message"), [
    (lambda b: fourier.evaluate_grid(b, ((0, 0, 0), (1, 1, 1)), (4, 4, 2)), ValueError,
     "bounds span [1.0, 1.0, 1.0] m, but the result was baked over [0.004, 0.004, 0.002]"),
    (lambda b: fourier.evaluate_grid(b, BOX, (3, 4, 2)), ValueError, "beyond half of shape (3, 4, 2)"),
    (lambda b: fourier.evaluate_grid(b, BOX, (4, 4)), ValueError, "shape must be three cell counts"),
    (lambda b: fourier.evaluate(b, [(0.0, 0.0)], BOX, (4, 4, 2)), ValueError, "points must be an (N, 3) array"),
    (lambda b: fourier.evaluate(b, [(0.0, np.nan, 0.0)], BOX, (4, 4, 2)), ValueError, "finite numbers only"),
    (lambda b: fourier.evaluate_grid([b], BOX, (4, 4, 2)), TypeError, "result must be the dict bake_fourier returns"),
    (lambda b: fourier.evaluate_grid({**b, "coefficients": [{"n": 1}]}, BOX, (4, 4, 2)), ValueError,
     "result is not a bake_fourier result"),
])
def test_mismatched_arguments_are_refused(call, error: type[Exception], message: str) -> None:
    bake = fourier.bake_fourier(MULTI_PHASE, "Density_kg_m3", BOX, (4, 4, 2), 0)
    with pytest.raises(error) as caught:
        call(bake)
    assert message in str(caught.value)


def test_a_saved_bake_reads_back_and_rebuilds(tmp_path: Path) -> None:
    bake = fourier.bake_fourier(MULTI_PHASE, "Density_kg_m3", BOX, (4, 2, 2), 0)
    path = fourier.save_bake(bake, tmp_path / "terms.json")
    assert path == str(tmp_path / "terms.json")
    read = json.loads(Path(path).read_text(encoding="utf-8"))
    assert read == bake
    rebuilt = fourier.evaluate_grid(read, BOX, (4, 2, 2))
    np.testing.assert_array_equal(rebuilt, fourier.evaluate_grid(bake, BOX, (4, 2, 2)))
