"""Checks that an entry has the numeric properties a call asks for."""

from __future__ import annotations

import difflib
from collections.abc import Iterable
from typing import TypeIs

from corvalith._checks.names import property_name


def is_number(value: object) -> TypeIs[int | float]:
    """Whether a datasheet member is a number: an int or a float, never a bool."""
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _numeric_members(value: object) -> set[str]:
    if not isinstance(value, dict):
        return set()
    return {key for key, member in value.items() if is_number(member)}


def sampled_properties(sheet: object) -> set[str]:
    """Properties sampling can read: top-level numbers, and for a Voronoi entry the numbers in
    its phases' property tables."""
    found = _numeric_members(sheet)
    if isinstance(sheet, dict) and sheet.get("phase_model") == "voronoi":
        phases = sheet.get("phase_properties")
        if isinstance(phases, dict):
            for table in phases.values():
                found |= _numeric_members(table)
    return found


def shader_properties(sheet: object) -> set[str]:
    """Properties the shader writers read: top-level numbers and those under "Properties"."""
    found = _numeric_members(sheet)
    if isinstance(sheet, dict):
        found |= _numeric_members(sheet.get("Properties"))
    return found


def has_properties(owner: str, requested: Iterable[str], available: set[str]) -> None:
    """A KeyError naming the numeric properties `owner` (a quoted entry name, or a description)
    has, for the first requested property it lacks."""
    for wanted in requested:
        if wanted not in available:
            by_lower = {name.lower(): name for name in sorted(available, reverse=True)}
            close = difflib.get_close_matches(wanted.lower(), list(by_lower), n=1)
            hint = f" (did you mean {by_lower[close[0]]!r}?)" if close else ""
            listing = ", ".join(sorted(available)) or "none"
            raise KeyError(f"no numeric property {wanted!r} in {owner}{hint}; numeric properties there: {listing}")


def property_list(value: object, parameter: str = "properties") -> list[str] | None:
    if value is None:
        return None
    if isinstance(value, str) or not isinstance(value, Iterable):
        raise TypeError(f"{parameter} must be a list of property names such as ['Density_kg_m3'], "
                        f"not {type(value).__name__}")
    return [property_name(item, f"each of {parameter}") for item in value]
