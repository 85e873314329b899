"""Checks of names: entries, properties, tiers, formulas and the file names entries are saved under.

The tier names and the formula reading are the engine's, asked from the companion module; only the
messages are written here.
"""

from __future__ import annotations

import os
import warnings
from collections.abc import Callable
from typing import Any

from corvalith import _corvalith_core as core
from corvalith import _corvalith_ext as ext
from corvalith._checks.suggestions import unknown_name


def non_empty_text(value: object, parameter: str, example: str) -> str:
    """`value` as a non-empty str; the messages name the parameter and show an example."""
    if not isinstance(value, str):
        raise TypeError(f"{parameter} must be a str such as {example!r}, not {type(value).__name__}")
    if not value:
        raise ValueError(f"{parameter} must not be empty: pass a name such as {example!r}")
    return value


def entry_name(value: object, parameter: str = "name") -> str:
    return non_empty_text(value, parameter, "Fe")


def property_name(value: object, parameter: str = "property") -> str:
    return non_empty_text(value, parameter, "Density_kg_m3")


def _parsed_tier(text: str) -> str | None:
    try:
        return ext.parse_tier(text)
    except UnicodeEncodeError:  # a lone surrogate: no tier name holds one
        return None


def tier(value: object, parameter: str = "tier") -> str:
    """`value` unchanged when it names a tier the way the registry reads tier names (any case,
    plural "s" endings, "subatom"); otherwise a ValueError listing the twelve tiers."""
    if not isinstance(value, str):
        raise TypeError(f"{parameter} must be a str such as 'alloy', not {type(value).__name__}")
    if _parsed_tier(value) is None:
        raise ValueError(f"unknown {parameter}: {value!r}; pass one of: {', '.join(ext.TIERS)}")
    return value


def tier_name(value: object, parameter: str = "tier") -> str:
    """The name of the tier `value` names, as its data folder is called ("Alloys" gives "alloy")."""
    named = _parsed_tier(tier(value, parameter))
    assert named is not None  # tier() refused every text that names no tier
    return named


def file_stem(name: str, parameter: str = "name") -> str:
    """`name` when ``<name>.json`` is one file name, which the loader reads back as `name`."""
    for forbidden in dict.fromkeys(("/", os.sep, os.altsep or "/", "\0")):
        if forbidden in name:
            shown = "NUL" if forbidden == "\0" else repr(forbidden)
            raise ValueError(f"{parameter} {name!r} cannot name a datasheet file: it holds {shown}")
    return name


def formula_counts(spec: str) -> None:
    """Refuses a braced formula with a count above the resolver's limit before it reaches the
    resolver, which treats such a count as a broken invariant; every other formula error is the
    resolver's to report."""
    try:
        parts = ext.formula_parts(spec)
    except (ValueError, UnicodeEncodeError):  # malformed: the resolver says how
        return
    limit = ext.MAX_FORMULA_COUNT
    for name, count in parts or ():
        if count > limit:
            raise ValueError(f"formula count {count} for {name!r} is above {limit}: pass a count from 0 to {limit}")


def exists(name: str, lookup: Callable[[str], object] = core.py_data_sheet) -> bool:
    """Whether `lookup` (by default the exact-name one) finds `name`."""
    try:
        lookup(name)
    except KeyError:
        return False
    return True


def entry(name: str) -> Any:
    """The entry stored under exactly `name`, as sampling and export find it."""
    try:
        return core.py_data_sheet(name)
    except KeyError:
        raise unknown_name(name) from None


def saved_name(name: str, tier: str) -> str:
    """The name to save `name` under in `tier`: an entry there whose name differs only in case
    keeps its own name (and is replaced), with a warning saying so, so that one datasheet never
    becomes two that a lookup ignoring case cannot tell apart."""
    lowered = name.lower()
    for existing in ext.entry_names(tier):
        if existing != name and existing.lower() == lowered:
            warnings.warn(f"{name!r} differs from the saved entry {existing!r} only in case; "
                          f"saved as {existing!r}, replacing it", UserWarning, stacklevel=3)
            return existing
    return name
