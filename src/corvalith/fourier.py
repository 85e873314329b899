"""Baking a property field over a box into a truncated three-dimensional Fourier series."""

from __future__ import annotations

from typing import Any, SupportsFloat

from corvalith import _checks, _memory, _progress
from corvalith import _corvalith_core as core
from corvalith._checks import BoundsLike, CountsLike
from corvalith._progress import Progress

__all__ = ["bake_fourier"]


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
    "boundary_condition" ("periodic"). The field at cell (ix, iy, iz) is rebuilt as base_value +
    Σ amplitude·cos(2π(n·ix/nx + m·iy/ny + l·iz/nz) + phase) when every count is odd.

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
