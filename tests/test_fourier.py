"""py_bake_fourier: argument conversion, validation order and messages, the sampler wired to the
registry (failed samples as 0.0, one lookup per call), the result's shape, and agreement with a
direct-sum reference built from py_sample."""

from __future__ import annotations

import inspect
import json
import math

import numpy as np
import pytest

import corvalith._corvalith_core as core

EPS = 2.220446049250313e-16
BOX = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
COEFFICIENT_KEYS = "n", "m", "l", "amplitude", "phase"
# Two phases of fraction 1 each; with 1 mm cells (0, 0, 0) hashes to b, (1, 0, 0) to a.
VORONOI = {
    "phase_model": "voronoi",
    "phase_volume_fractions": {"a": 1, "b": 1},
    "phase_properties": {"a": {"density": 2.0}, "b": {"density": 6.0, "hardness": 3}},
}


@pytest.fixture(scope="module", autouse=True)
def entries() -> None:
    core.py_save("FourierFxSteel", json.dumps({"density": 7850, "label": "x"}), "alloy")
    core.py_save("FourierFxPhases", json.dumps(VORONOI), "composite")


def term_count(nx: int, ny: int, nz: int) -> int:
    hx, hy, hz = nx // 2, ny // 2, nz // 2
    return hz + hy * (2 * hz + 1) + hx * (2 * hy + 1) * (2 * hz + 1)


def rebuilt_samples(bake: dict, grid: tuple[int, int, int]) -> np.ndarray:
    """The cell values an odd grid baked with threshold 0 is rebuilt to."""
    ix, iy, iz = np.meshgrid(*(np.arange(n) for n in grid), indexing="ij")
    values = np.full(grid, bake["base_value"])
    for t in bake["coefficients"]:
        turns = t["n"] * ix / grid[0] + t["m"] * iy / grid[1] + t["l"] * iz / grid[2]
        values += t["amplitude"] * np.cos(2 * np.pi * turns + t["phase"])
    return values


def test_signature_and_docstring() -> None:
    assert str(inspect.signature(core.py_bake_fourier)) == (
        "(entry_name, property, bounds, grid_size, truncate_threshold=0.01)"
    )
    assert core.py_bake_fourier.__doc__ == (
        "Bake a material property into a Fourier expansion.\n"
        "Returns a dict: {property_name, base_value, domain_size_m, coefficients, boundary_condition}\n"
        "where coefficients is a list of {n, m, l, amplitude, phase}."
    )


@pytest.mark.parametrize(
    ("entry_name", "prop", "grid", "threshold", "message"),
    [
        ("", "", (0, 0, 0), math.nan, "entry_name must not be empty"),
        ("", "density", (1, 1, 1), 0.01, "entry_name must not be empty"),
        ("FourierFxSteel", "", (0, 1, 1), -1.0, "property must not be empty"),
        ("FourierFxSteel", "density", (1, 0, 1), math.nan, "grid_size must be non-zero in all dimensions"),
        ("FourierFxSteel", "density", (1, 1, 0), 0.01, "grid_size must be non-zero in all dimensions"),
        ("FourierFxSteel", "density", (1, 1, 1), -0.5, "truncate_threshold must be a non-negative finite value"),
        ("FourierFxSteel", "density", (1, 1, 1), math.nan, "truncate_threshold must be a non-negative finite value"),
        ("FourierFxSteel", "density", (1, 1, 1), math.inf, "truncate_threshold must be a non-negative finite value"),
        ("FourierFxSteel", "density", (1, 1, 1), -math.inf, "truncate_threshold must be a non-negative finite value"),
    ],
)
def test_validation_order_and_messages(entry_name: str, prop: str, grid: tuple, threshold: float, message: str) -> None:
    with pytest.raises(ValueError) as caught:
        core.py_bake_fourier(entry_name, prop, BOX, grid, threshold)
    assert str(caught.value) == message
    assert caught.value.args == (message,)


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        (("FourierFxSteel", "density", [(0, 0, 0), (1, 1, 1)], (1, 1, 1)), TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        (("FourierFxSteel", "density", ((0, 0, 0), [1, 1, 1]), (1, 1, 1)), TypeError,
         "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        (("FourierFxSteel", "density", ((0, 0, 0),), (1, 1, 1)), ValueError,
         "expected tuple of length 2, but got tuple of length 1"),
        (("FourierFxSteel", "density", ((0, 0), (1, 1, 1)), (1, 1, 1)), ValueError,
         "expected tuple of length 3, but got tuple of length 2"),
        (("FourierFxSteel", "density", ((0, "0", 0), (1, 1, 1)), (1, 1, 1)), TypeError,
         "argument 'bounds': must be real number, not str"),
        (("FourierFxSteel", "density", BOX, [1, 1, 1]), TypeError,
         "argument 'grid_size': 'list' object cannot be converted to 'tuple'"),
        (("FourierFxSteel", "density", BOX, (1, 1)), ValueError,
         "expected tuple of length 3, but got tuple of length 2"),
        (("FourierFxSteel", "density", BOX, (1, 1.0, 1)), TypeError,
         "argument 'grid_size': 'float' object cannot be interpreted as an integer"),
        (("FourierFxSteel", "density", BOX, (1, -1, 1)), OverflowError, "can't convert negative int to unsigned"),
        (("FourierFxSteel", "density", BOX, (1, 1, 1), None), TypeError,
         "argument 'truncate_threshold': must be real number, not NoneType"),
        # Converted in parameter order, before any validation.
        (("", "density", [], (0, 0, 0)), TypeError, "argument 'bounds': 'list' object cannot be converted to 'tuple'"),
        ((5, "density", BOX, (1, 1, 1)), TypeError, "argument 'entry_name': 'int' object cannot be converted to 'str'"),
        (("FourierFxSteel",), TypeError,
         "py_bake_fourier() missing 3 required positional arguments: 'property', 'bounds', and 'grid_size'"),
    ],
)
def test_argument_errors(args: tuple, exception: type, message: str) -> None:
    with pytest.raises(exception) as caught:
        core.py_bake_fourier(*args)
    assert type(caught.value) is exception
    assert str(caught.value) == message


@pytest.mark.parametrize("threshold", [-0.0, 0, 0.0])
def test_zero_thresholds_are_accepted_and_keep_every_term(threshold: float) -> None:
    bake = core.py_bake_fourier("FourierFxPhases", "density", ((0, 0, 0), (0.003, 0.004, 0.002)), (3, 4, 2), threshold)
    assert len(bake["coefficients"]) == 22


def test_result_shape_and_key_order() -> None:
    bake = core.py_bake_fourier("FourierFxSteel", "density", ((1, 2, 3), (3, 3, 7)), (2, 1, 1))
    assert list(bake) == ["property_name", "base_value", "domain_size_m", "coefficients", "boundary_condition"]
    assert bake["property_name"] == "density"
    assert bake["base_value"] == 7850.0 and type(bake["base_value"]) is float
    assert bake["domain_size_m"] == [2.0, 1.0, 4.0] and all(type(v) is float for v in bake["domain_size_m"])
    assert bake["boundary_condition"] == "periodic"
    (term,) = bake["coefficients"]
    assert list(term) == list(COEFFICIENT_KEYS)
    assert [type(term[k]) for k in COEFFICIENT_KEYS] == [int, int, int, float, float]
    assert (term["n"], term["m"], term["l"], term["amplitude"], term["phase"]) == (1, 0, 0, 0.0, 0.0)


def test_single_cell_gives_its_sample_and_no_terms() -> None:
    bake = core.py_bake_fourier("FourierFxSteel", "density", BOX, (1, 1, 1))
    assert bake["base_value"] == 7850.0
    assert bake["coefficients"] == []


def test_inverted_and_flat_bounds_span_epsilon() -> None:
    bake = core.py_bake_fourier("FourierFxSteel", "density", ((1, 1, 1), (0, 3, 1)), (2, 2, 2))
    assert bake["domain_size_m"] == [EPS, 2.0, EPS]
    assert bake["base_value"] == 7850.0


@pytest.mark.parametrize(
    ("entry_name", "prop"),
    [("FourierFxMissing", "density"), ("FourierFxSteel", "hardness"), ("FourierFxSteel", "label")],
)
@pytest.mark.parametrize("threshold", [0.01, 0.9])
def test_unsampleable_field_bakes_to_zero_terms_all_kept(entry_name: str, prop: str, threshold: float) -> None:
    bake = core.py_bake_fourier(entry_name, prop, BOX, (3, 4, 2), threshold)
    assert bake["base_value"] == 0.0
    waves = [(t["n"], t["m"], t["l"]) for t in bake["coefficients"]]
    assert waves == [
        (0, 0, 1), (0, 1, -1), (0, 1, 0), (0, 1, 1), (0, 2, -1), (0, 2, 0), (0, 2, 1),
        (1, -2, -1), (1, -2, 0), (1, -2, 1), (1, -1, -1), (1, -1, 0), (1, -1, 1), (1, 0, -1), (1, 0, 0),
        (1, 0, 1), (1, 1, -1), (1, 1, 0), (1, 1, 1), (1, 2, -1), (1, 2, 0), (1, 2, 1),
    ]
    assert {(t["amplitude"], t["phase"]) for t in bake["coefficients"]} == {(0.0, 0.0)}


@pytest.mark.parametrize("grid", [(2, 2, 2), (4, 1, 5), (1, 6, 3), (5, 5, 5)])
def test_term_count(grid: tuple[int, int, int]) -> None:
    bake = core.py_bake_fourier("FourierFxMissing", "density", BOX, grid)
    assert len(bake["coefficients"]) == term_count(*grid)


def test_omitted_threshold_is_one_hundredth() -> None:
    args = ("FourierFxPhases", "density", ((0, 0, 0), (0.008, 0.006, 0.004)), (8, 6, 4))
    assert core.py_bake_fourier(*args) == core.py_bake_fourier(*args, 0.01)
    assert core.py_bake_fourier(*args) == core.py_bake_fourier(*args, truncate_threshold=0.01)
    assert core.py_bake_fourier(*args) != core.py_bake_fourier(*args, 0.0)


def test_threshold_keeps_terms_reaching_its_fraction_of_the_largest() -> None:
    args = ("FourierFxPhases", "density", ((0, 0, 0), (0.008, 0.006, 0.004)), (8, 6, 4))
    every = core.py_bake_fourier(*args, 0.0)["coefficients"]
    largest = max(t["amplitude"] for t in every)
    half = core.py_bake_fourier(*args, 0.5)["coefficients"]
    assert half == [t for t in every if t["amplitude"] >= 0.5 * largest]
    assert 0 < len(half) < len(every)


def test_voronoi_cells_are_sampled_at_their_centres_with_the_cell_scale() -> None:
    # 1 mm cells over 5 mm: the sampling scale is 1 mm, so each centre gets its own hashed phase.
    bake = core.py_bake_fourier("FourierFxPhases", "density", ((0, 0, 0), (0.005, 0.005, 0.005)), (5, 5, 5), 0.0)
    samples = rebuilt_samples(bake, (5, 5, 5))
    assert np.all(np.isclose(samples, 2.0, atol=1e-9) | np.isclose(samples, 6.0, atol=1e-9))
    assert samples[0, 0, 0] == pytest.approx(6.0, abs=1e-9)  # phase b
    assert samples[1, 0, 0] == pytest.approx(2.0, abs=1e-9)  # phase a
    assert bake["base_value"] == pytest.approx(samples.mean(), abs=1e-12)


def test_failed_samples_count_as_zero() -> None:
    # Only phase b has a hardness: cells of phase a fail and contribute 0.0.
    density = rebuilt_samples(
        core.py_bake_fourier("FourierFxPhases", "density", ((0, 0, 0), (0.005, 0.005, 0.005)), (5, 5, 5), 0.0),
        (5, 5, 5),
    )
    hardness = rebuilt_samples(
        core.py_bake_fourier("FourierFxPhases", "hardness", ((0, 0, 0), (0.005, 0.005, 0.005)), (5, 5, 5), 0.0),
        (5, 5, 5),
    )
    np.testing.assert_allclose(hardness, np.where(density > 4.0, 3.0, 0.0), atol=1e-9)


def direct_bake(name: str, prop: str, bounds: tuple, grid: tuple[int, int, int], threshold: float) -> dict:
    """The bake as one py_sample per cell and a direct sum per term."""
    (x0, y0, z0), (x1, y1, z1) = bounds
    extent = [max(x1 - x0, EPS), max(y1 - y0, EPS), max(z1 - z0, EPS)]
    step = [e / n for e, n in zip(extent, grid)]
    h = min(step)
    samples = np.zeros(grid)
    for index in np.ndindex(*grid):
        centre = tuple(c + (i + 0.5) * d for c, i, d in zip((x0, y0, z0), index, step))
        try:
            samples[index] = core.py_sample(name, prop, centre, h)
        except KeyError:
            pass
    base = samples.mean()
    v = samples - base
    ix, iy, iz = np.meshgrid(*(np.arange(n) for n in grid), indexing="ij")
    (nx, ny, nz), terms = grid, []
    for n in range(nx // 2 + 1):
        for m in range(0 if n == 0 else -(ny // 2), ny // 2 + 1):
            for l in range(1 if n == 0 and m == 0 else -(nz // 2), nz // 2 + 1):
                theta = -2 * np.pi * (iy * m / ny + ix * n / nx + iz * l / nz)
                re, im = float(np.sum(v * np.cos(theta))), float(np.sum(v * np.sin(theta)))
                terms.append({"n": n, "m": m, "l": l, "amplitude": 2 * math.hypot(im, re) / v.size,
                              "phase": math.atan2(im, re)})
    largest = max((t["amplitude"] for t in terms), default=0.0)
    cutoff = threshold * largest if largest > 0 else 0.0
    return {"base_value": base, "domain_size_m": extent, "coefficients": [t for t in terms if t["amplitude"] >= cutoff]}


@pytest.mark.skipif(not hasattr(core, "py_sample"), reason="py_sample is not registered in this build")
@pytest.mark.parametrize("grid", [(3, 4, 2), (5, 5, 5), (8, 6, 4), (7, 1, 37), (12, 10, 9)])
@pytest.mark.parametrize("prop", ["density", "hardness"])
@pytest.mark.parametrize("threshold", [0.0, 0.3])
def test_agrees_with_a_direct_sum_over_py_sample(grid: tuple[int, int, int], prop: str, threshold: float) -> None:
    bounds = ((-0.001, 0.0005, 0.002), (0.0065, 0.0065, 0.006))
    bake = core.py_bake_fourier("FourierFxPhases", prop, bounds, grid, threshold)
    expected = direct_bake("FourierFxPhases", prop, bounds, grid, threshold)
    assert bake["base_value"] == pytest.approx(expected["base_value"], rel=1e-12)
    assert bake["domain_size_m"] == expected["domain_size_m"]
    got, want = bake["coefficients"], expected["coefficients"]
    assert [(t["n"], t["m"], t["l"]) for t in got] == [(t["n"], t["m"], t["l"]) for t in want]
    largest = max((t["amplitude"] for t in want), default=0.0)
    for g, w in zip(got, want):
        difference = g["amplitude"] * np.exp(1j * g["phase"]) - w["amplitude"] * np.exp(1j * w["phase"])
        assert abs(difference) <= 1e-9 * largest
