"""Reading one property of a material, at a point and at an observation scale."""

from __future__ import annotations

from typing import Any, SupportsFloat

from corvalith import _checks
from corvalith import _corvalith_core as core
from corvalith._checks import PointLike
from corvalith._plots import plot_slice

__all__ = ["data_sheet", "plot_slice", "sample"]


def sample(
    name: str,
    property: str,
    at: PointLike | None = None,
    scale_m: SupportsFloat | None = None,
    *,
    strict: bool = True,
) -> float:
    """The value of a numeric `property` of the entry called exactly `name`.

    A homogeneous material gives its bulk value everywhere. A multi-phase (Voronoi) material gives,
    at a point `at` (metres) observed at a scale below one centimetre, the value of the phase found
    there; without a point, or at a coarser `scale_m`, the volume-weighted mean of its phases.
    With `strict` (the default) a property the entry does not have is a KeyError naming the ones
    it has; ``strict=False`` passes the request to the sampler as it is.

    >>> sample("Fe", "Density_kg_m3")
    7874.0
    >>> sample("Fe", "Density_kg_m3", at=(0.0, 0.0, 0.001), scale_m=1e-4)
    7874.0
    """
    _checks.entry_name(name)
    _checks.property_name(property)
    point = _checks.optional_point(at, "at")
    scale = _checks.optional_number(scale_m, "scale_m")
    try:
        return core.py_sample(name, property, point, scale)
    except KeyError as error:
        failure = error
    # Sampling is often called per point, so the entry is only looked into once the sampler failed.
    sheet = _checks.entry(name)
    if strict:
        _checks.has_properties(repr(name), [property], _checks.sampled_properties(sheet))
    raise failure


def data_sheet(name: str) -> Any:
    """The whole datasheet stored under exactly `name` (a new dict; changing it changes nothing).

    >>> data_sheet("Fe")["Symbol"]
    'Fe'
    """
    _checks.entry_name(name)
    return _checks.entry(name)
