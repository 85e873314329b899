"""Baking a property field over a box into a truncated three-dimensional Fourier series."""

from __future__ import annotations

import json
import math
from collections.abc import Mapping
from typing import Any, SupportsFloat

import numpy as np
import numpy.typing as npt

from corvalith import _checks, _files, _memory, _progress
from corvalith import _corvalith_core as core
from corvalith._checks import BoundsLike, CountsLike, PathLike
from corvalith._progress import Progress

__all__ = ["bake_fourier", "evaluate", "evaluate_grid", "save_bake"]

# The bake's floor for a flat or inverted axis: the extent it reports for it.
_SMALLEST_EXTENT = 2.220446049250313e-16
# Points summed at once are capped so that points × terms stays near this many doubles (32 MiB).
_VALUES_PER_CHUNK = 1 << 22


def bake_fourier(
    entry_name: str,
    property: str,
    bounds: BoundsLike,
    grid_size: CountsLike,
    truncate_threshold: SupportsFloat = 0.01,
    *,
    strict: bool = True,
    progress: Progress | None = None,
) -> dict[str, Any]:
    """Samples `property` of the entry called exactly `entry_name` at the centres of a
    `grid_size` = (nx, ny, nz) grid over `bounds` (metres), removes the mean and keeps the Fourier
    terms whose amplitude is at least `truncate_threshold` times the largest. The box is one period
    on every axis.

    Returns a dict with "property_name", "base_value" (the mean), "domain_size_m", "coefficients"
    (dicts with wave numbers "n", "m", "l", "amplitude" and "phase" in radians) and
    "boundary_condition" ("periodic").

    To rebuild the field, pass the result with the same `bounds` and `grid_size` to
    :func:`evaluate_grid` (the sampled grid) or :func:`evaluate` (any points); with threshold 0 they
    give back the samples. By hand, the value at cell (ix, iy, iz) is base_value +
    Σ w·amplitude·cos(2π(n·ix/nx + m·iy/ny + l·iz/nz) + phase), where w is 1 halved once for each
    axis of even size whose wave number is plus or minus half that size: the terms list that
    frequency under both signs, so it would otherwise count twice.

    With `strict` (the default) a property the entry lacks is a KeyError naming the ones it has;
    ``strict=False`` bakes it as a field of zeros. `progress`, when given, is called with (cells
    sampled, nx·ny·nz) as the baking advances and at its end.

    >>> bake = bake_fourier("Fe", "Density_kg_m3", ((0, 0, 0), (0.01, 0.01, 0.01)), (3, 3, 3))
    >>> bake["base_value"], bake["domain_size_m"]
    (7874.0, [0.01, 0.01, 0.01])
    """
    _checks.entry_name(entry_name, "entry_name")
    _checks.property_name(property)
    box = _checks.bounds(bounds)
    cells = _checks.grid_size(grid_size)
    threshold = _checks.number(truncate_threshold, "truncate_threshold")
    sheet = _checks.entry(entry_name)
    if strict:
        _checks.has_properties(repr(entry_name), [property], _checks.sampled_properties(sheet))
    _memory.require("bake_fourier", _memory.bake(cells), cells)
    report = _progress.callback(progress)
    with _progress.reporting(report, cells[0] * cells[1] * cells[2]):
        return core.py_bake_fourier(entry_name, property, box, cells, threshold)


def save_bake(result: Mapping[str, Any], path: PathLike) -> str:
    """Writes a :func:`bake_fourier` result to `path` as indented JSON (``json.load`` reads it
    back), whole or not at all: a failed write leaves any earlier file in place. Returns the path.

    >>> bake = bake_fourier("Fe", "Density_kg_m3", ((0, 0, 0), (0.01, 0.01, 0.01)), (3, 3, 3))
    >>> save_bake(bake, "fe_terms.json")
    'fe_terms.json'
    """
    if not isinstance(result, Mapping):
        raise TypeError(f"result must be the dict bake_fourier returns, not {type(result).__name__}")
    return _files.write_text(_checks.path(path), json.dumps(dict(result), indent=2) + "\n")


def evaluate(
    result: Mapping[str, Any], points: npt.ArrayLike, bounds: BoundsLike, shape: CountsLike
) -> npt.NDArray[np.float64]:
    """The field a :func:`bake_fourier` `result` describes, at each of `points` (an (N, 3)
    array, metres), as N float64 values. `bounds` and `shape` are the box and grid size the result
    was baked with; the result records neither, and an even and an odd size give the same wave
    numbers. The series is periodic: a point outside the box gets the value of its periodic image.

    >>> box = ((0, 0, 0), (0.01, 0.01, 0.01))
    >>> bake = bake_fourier("Fe", "Density_kg_m3", box, (4, 4, 4), 0)
    >>> evaluate(bake, [(0.005, 0.005, 0.005)], box, (4, 4, 4)).tolist()
    [7874.0]
    """
    cells = _checks.grid_size(shape, "shape")
    box = _checks.bounds(bounds)
    extents = _extents(result, box)
    coordinates = np.asarray(points, dtype=np.float64)
    if coordinates.ndim != 2 or coordinates.shape[1] != 3:
        raise ValueError(f"points must be an (N, 3) array of (x, y, z) in metres, got shape {coordinates.shape}")
    if not np.isfinite(coordinates).all():
        raise ValueError("points must hold finite numbers only")
    # The terms are written over cell indices: cell i has its centre at corner + (i + 0.5)·step.
    steps = np.asarray(extents) / np.asarray(cells)
    indices = (coordinates - np.asarray(box[0])) / steps - 0.5
    return _summed(result, cells, indices)


def evaluate_grid(result: Mapping[str, Any], bounds: BoundsLike, shape: CountsLike) -> npt.NDArray[np.float64]:
    """The field a :func:`bake_fourier` `result` describes, at the centres of a `shape` =
    (nx, ny, nz) grid over `bounds`, as a float64 array of shape (nx, ny, nz) indexed like
    ``sample.property_grid``. With the bake's own bounds and grid size and a threshold of 0 this
    gives back the sampled values.

    >>> box = ((0, 0, 0), (0.01, 0.01, 0.01))
    >>> bake = bake_fourier("Fe", "Density_kg_m3", box, (4, 4, 2), 0)
    >>> evaluate_grid(bake, box, (4, 4, 2)).shape
    (4, 4, 2)
    """
    cells = _checks.grid_size(shape, "shape")
    _extents(result, _checks.bounds(bounds))
    base, waves, amplitudes, phases = _terms(result, cells)
    # On the grid itself the series is an inverse discrete Fourier transform: each cosine is two
    # opposite complex terms, so the whole grid costs one FFT instead of cells × terms cosines.
    spectrum = np.zeros(cells, dtype=np.complex128)
    at = tuple(waves[:, axis].astype(np.int64) % cells[axis] for axis in range(3))
    opposite = tuple(-waves[:, axis].astype(np.int64) % cells[axis] for axis in range(3))
    halves = 0.5 * amplitudes * np.exp(1j * phases)
    np.add.at(spectrum, at, halves)
    np.add.at(spectrum, opposite, np.conj(halves))
    field: npt.NDArray[np.float64] = base + np.fft.ifftn(spectrum).real * spectrum.size
    return field


def _extents(result: Mapping[str, Any], box: _checks.Bounds) -> tuple[float, float, float]:
    """The box's extents as the bake computes them, refused when they are not the ones `result`
    was baked over: the terms would then describe another box."""
    if not isinstance(result, Mapping):
        raise TypeError(f"result must be the dict bake_fourier returns, not {type(result).__name__}")
    extents = tuple(max(high - low, _SMALLEST_EXTENT) for low, high in zip(*box))
    baked = result.get("domain_size_m")
    if (not isinstance(baked, (list, tuple)) or len(baked) != 3
            or not all(math.isclose(a, b, rel_tol=1e-9) for a, b in zip(extents, baked))):
        raise ValueError(f"bounds span {list(extents)} m, but the result was baked over {baked}: "
                         "pass the bounds it was baked with")
    return extents[0], extents[1], extents[2]


def _terms(result: Mapping[str, Any], cells: tuple[int, int, int]) -> tuple[float, Any, Any, Any]:
    """The base value, the wave numbers (T, 3), the weighted amplitudes (T) and the phases (T)."""
    try:
        rows = [(t["n"], t["m"], t["l"], t["amplitude"], t["phase"]) for t in result["coefficients"]]
        base = float(result["base_value"])
    except (KeyError, TypeError) as error:
        raise ValueError(f"result is not a bake_fourier result: {error!r} is missing or malformed") from None
    table = np.asarray(rows, dtype=np.float64).reshape(-1, 5)
    waves, amplitudes, phases = table[:, :3], table[:, 3], table[:, 4]
    halves = np.asarray(cells) // 2
    beyond = np.abs(waves) > halves
    if beyond.any():
        wave = tuple(int(v) for v in waves[beyond.any(axis=1)][0])
        raise ValueError(f"the result holds wave numbers {wave}, beyond half of shape {cells}: "
                         "pass the grid size it was baked with")
    # A half-size wave number on an even axis is one frequency listed under both signs.
    doubled = (np.abs(waves) == halves) & (np.asarray(cells) % 2 == 0)
    weights = 0.5 ** doubled.sum(axis=1)
    return base, waves, amplitudes * weights, phases


def _summed(result: Mapping[str, Any], cells: tuple[int, int, int], indices: Any) -> npt.NDArray[np.float64]:
    base, waves, amplitudes, phases = _terms(result, cells)
    turns_per_index = (waves / np.asarray(cells, dtype=np.float64)).T
    values = np.full(len(indices), base)
    chunk = max(1, _VALUES_PER_CHUNK // max(1, amplitudes.size))
    for start in range(0, len(indices), chunk):
        angles = 2.0 * np.pi * (indices[start:start + chunk] @ turns_per_index) + phases
        values[start:start + chunk] += np.cos(angles) @ amplitudes
    return values
