"""Searching alloy compositions that meet property targets."""

from __future__ import annotations

import warnings
from collections.abc import Iterable, Mapping, Sequence
from typing import Any, SupportsIndex

from corvalith import _checks, _progress
from corvalith import _corvalith_core as core
from corvalith._progress import Progress

__all__ = ["optimize_alloy"]

TARGET_KEYS = ("property", "min_value", "max_value", "weight")
# The pool the search draws from when none is given.
DEFAULT_POOL = ("Cr", "Ni", "Mn", "Si", "Cu", "Mo")


def _target(target: object, index: int) -> dict[str, Any]:
    """One target as the search reads it; a key it would ignore or a value it would silently
    drop is refused here instead."""
    where = f"targets[{index}]"
    if not isinstance(target, Mapping):
        raise TypeError(f"{where} must be a dict with the keys {', '.join(TARGET_KEYS)}, not {type(target).__name__}")
    unknown = [key for key in target if key not in TARGET_KEYS]
    if unknown:
        raise ValueError(f"{where} has the unknown key {unknown[0]!r}; a target's keys are: {', '.join(TARGET_KEYS)}")
    if "property" not in target:
        raise ValueError(f"{where} needs a 'property', such as 'Density_kg_m3'")
    plain: dict[str, Any] = {"property": _checks.property_name(target["property"], f"{where}['property']")}
    for key in ("min_value", "max_value", "weight"):
        if target.get(key) is not None:
            plain[key] = _checks.finite_number(target[key], f"{where}[{key!r}]")
    low, high = plain.get("min_value"), plain.get("max_value")
    if low is not None and high is not None and low > high:
        raise ValueError(f"{where} has min_value {low!r} above max_value {high!r}: no alloy can meet it")
    return plain


def _known_properties(elements: Sequence[str]) -> set[str]:
    """Every numeric property the search can estimate from these elements' datasheets (top-level
    numbers and those under "Properties", as the search reads them)."""
    found: set[str] = set()
    for element in elements:
        found |= _checks.shader_properties(_checks.entry(element))
    return found


def _element_values(elements: Sequence[str], properties: Iterable[str]) -> dict[str, list[float]]:
    """Each property's values among the elements, top-level and under "Properties", as the
    search reads them."""
    values: dict[str, list[float]] = {name: [] for name in properties}
    for element in elements:
        sheet = _checks.entry(element)
        for table in (sheet, sheet.get("Properties") if isinstance(sheet, dict) else None):
            if not isinstance(table, dict):
                continue
            for name, found in values.items():
                value = table.get(name)
                if _checks.is_number(value):
                    found.append(float(value))
    return values


def optimize_alloy(
    targets: Sequence[Mapping[str, Any]],
    base: str = "Fe",
    alloying_pool: Sequence[str] | None = None,
    n_candidates: SupportsIndex = 1000,
    top_k: SupportsIndex = 5,
    seed: SupportsIndex | None = None,
    *,
    progress: Progress | None = None,
) -> list[dict[str, Any]]:
    """The `top_k` best of `n_candidates` random alloys: `base` plus up to four elements of
    `alloying_pool` (default Cr, Ni, Mn, Si, Cu, Mo; never the base itself) with shares from 0.05 %
    to 20 %, capped at 50 % in total; the base takes the rest.

    A share is a mass fraction of the alloy (the shares of a composition add up to 1). A candidate's
    estimated properties are the share-weighted averages of its elements' numeric values (an
    element without a property counts for nothing in that property's average): a first guess to
    narrow a search, not a prediction of the alloy's properties, which depend on its phases and
    processing.

    Each target is a dict with a ``property``, an optional ``min_value`` and ``max_value`` and a
    ``weight`` (default 1). Candidates outside any target's bounds are dropped, the rest are scored
    by how far inside the bounds they lie. A `seed` makes the search repeatable. `progress`, when
    given, is called with (candidates drawn, n_candidates) as the search advances and at its end.
    Pool elements without a target property are named in a UserWarning; a search that keeps no
    candidate returns [] with a UserWarning giving the reason.

    Each result is a dict with "composition" (element → share), "estimated_properties" and "score",
    best first.

    >>> best = optimize_alloy([{"property": "Density_kg_m3", "max_value": 7900}], seed=7, top_k=1)
    >>> sorted(best[0])
    ['composition', 'estimated_properties', 'score']
    """
    if isinstance(targets, (str, bytes, Mapping)) or not isinstance(targets, Sequence):
        raise TypeError(f"targets must be a list of dicts, not {type(targets).__name__}")
    if not targets:
        raise ValueError("targets must hold at least one target, such as {'property': 'Density_kg_m3', 'max_value': 8000}")
    plain_targets = [_target(target, index) for index, target in enumerate(targets)]
    _checks.entry_name(base, "base")
    if alloying_pool is not None and (isinstance(alloying_pool, (str, bytes)) or not isinstance(alloying_pool, Sequence)):
        raise TypeError(f"alloying_pool must be a list of element names, not {type(alloying_pool).__name__}")
    pool = [_checks.entry_name(element, "each of alloying_pool") for element in alloying_pool or ()]
    _checks.pool_without_base(base, pool)
    known = _known_properties([base, *pool])
    if not pool:
        # The default pool is the search's choice, not the caller's: an element missing from the
        # data only contributes nothing.
        known |= _known_properties([e for e in DEFAULT_POOL if _checks.exists(e)])
    _checks.has_properties("the base and alloying elements", [target["property"] for target in plain_targets], known)
    candidates = _checks.count(n_candidates, "n_candidates")
    keep = _checks.count(top_k, "top_k")
    seed_value = None if seed is None else _checks.count(seed, "seed")
    if seed_value is not None and seed_value >= 2**64:
        raise ValueError(f"seed must be below 2**64, got {seed_value}")
    wanted = [target["property"] for target in plain_targets]
    _checks.pool_lacking(pool, wanted, lambda element: _known_properties([element]))
    report = _progress.callback(progress)
    with _progress.reporting(report, candidates):
        best = core.py_optimize_alloy(plain_targets, base, pool or None, candidates, keep, seed_value)
    if not best and candidates and keep:
        elements = [base, *(pool or [e for e in DEFAULT_POOL if _checks.exists(e)])]
        reason = _checks.why_no_alloy(plain_targets, _element_values(elements, wanted), candidates)
        warnings.warn(reason, UserWarning, stacklevel=2)
    return best

