"""Looking datasheets up, storing new ones and listing the tiers."""

from __future__ import annotations

import re
from typing import Any

from corvalith import _checks
from corvalith import _corvalith_core as core

__all__ = ["Get", "Save", "list_tiers"]

_CONSTITUENT_NOT_FOUND = re.compile(r"formula constituent '(.*)' not found", re.DOTALL)


def Get(spec: str, scope: str | None = None) -> Any:
    """The datasheet named by `spec`, or a compound made from a braced formula.

    A name matches an entry's name exactly, then without case, then its Symbol, then one of its
    Aliases. A formula such as ``"{Fe=2, O=3}"`` sums its constituents' numeric members weighted
    by their counts (0 to 1000). `scope` limits a name lookup to one tier.

    >>> Get("iron", scope="atom")["Density_kg_m3"]
    7874.0
    >>> Get("{Fe=2, O=3}")["formula"]
    'Fe2O3'
    """
    _checks.entry_name(spec, "spec")
    _checks.formula_counts(spec)
    if scope is not None:
        _checks.tier(scope, "scope")
    try:
        return core.py_get(spec, scope)
    except KeyError as error:
        message = str(error.args[0])
        if message == f"unknown name: {spec}":
            if scope is not None and _checks.exists(spec, core.py_get):
                raise KeyError(
                    f"unknown name: {spec!r} in the {scope!r} tier; it is in another tier (pass scope=None to search all)"
                ) from None
            raise _checks.unknown_name(spec, lenient=True) from None
        constituent = _CONSTITUENT_NOT_FOUND.fullmatch(message)
        if constituent:
            raise _checks.unknown_constituent(constituent.group(1)) from None
        raise


def Save(name: str, data: Any, tier: str) -> Any:
    """Stores `data` under `name` in `tier` for the rest of this process; returns the datasheet it
    replaced in that tier, or None.

    `data` is a dict (or any JSON-serialisable value, numpy values included) or JSON text.

    >>> Save("Example steel", {"Density_kg_m3": 7850.0}, "alloy") is None
    True
    >>> Get("example steel")
    {'Density_kg_m3': 7850.0}
    """
    _checks.entry_name(name)
    _checks.tier(tier)
    text = _checks.json_text(data)
    try:
        displaced = core.py_save(name, text, tier)
    except ValueError as error:
        # The native message names its own parameter, data_json.
        raise ValueError(str(error).replace("data_json is not valid JSON", "data is not valid JSON", 1)) from None
    _checks.remember_saved(name)
    return displaced


def list_tiers() -> list[str]:
    """The twelve tier names, sorted.

    >>> list_tiers()[:3]
    ['alloy', 'amino_acid', 'atom']
    """
    return sorted(core.py_list_tiers())
