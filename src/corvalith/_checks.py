"""Input checks shared by every public entry point.

The native functions are exact but terse: some ordinary mistakes surface there as an internal fault,
as a different exception per function, or as a silently wrong result (a grid of zeros, a search of
every tier). Each check here turns one such mistake into a ValueError, TypeError or KeyError that
says what to pass instead, and is used by every entry point that needs it.
"""

from __future__ import annotations

import difflib
import json
import math
import operator
import os
import re
from collections.abc import Callable, Iterable, Mapping, Sequence
from typing import Any, SupportsFloat, SupportsIndex, TypeAlias

import numpy as np
import numpy.typing as npt

from corvalith import _corvalith_core as core
from corvalith import _corvalith_ext as ext

# The twelve tiers in tier order: the order messages list them in.
TIERS = (
    "subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
    "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial",
)
# The native formula resolver treats a larger count as a broken invariant, not as bad input.
MAX_FORMULA_COUNT = 1000
_FORMULA_COUNT = re.compile(r"\+?[0-9]+")
_CLOSE_MATCHES = 3
# Above difflib's default: short names otherwise suggest unrelated one- and two-letter symbols.
_SIMILARITY = 0.75

Point = tuple[float, float, float]
Bounds = tuple[Point, Point]
# What the public functions accept for points, boxes and counts: tuples, lists or numpy arrays.
PointLike: TypeAlias = "Sequence[SupportsFloat] | npt.NDArray[Any]"
BoundsLike: TypeAlias = "Sequence[PointLike] | npt.NDArray[Any]"
CountsLike: TypeAlias = "Sequence[SupportsIndex] | npt.NDArray[Any]"
PathLike: TypeAlias = "str | os.PathLike[str]"


# ---------------------------------------------------------------------------------------------
# Names, properties and tiers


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


def tier(value: object, parameter: str = "tier") -> str:
    """`value` unchanged when it names a tier the way the registry reads tier names (any case,
    plural "s" endings, "subatom"); otherwise a ValueError listing the twelve tiers."""
    if not isinstance(value, str):
        raise TypeError(f"{parameter} must be a str such as 'alloy', not {type(value).__name__}")
    singular = value.lower().rstrip("s")
    if singular not in TIERS and singular != "subatom":
        raise ValueError(f"unknown {parameter}: {value!r}; pass one of: {', '.join(TIERS)}")
    return value


def tier_name(value: object, parameter: str = "tier") -> str:
    """The name of the tier `value` names, as its data folder is called ("Alloys" gives "alloy")."""
    singular = tier(value, parameter).lower().rstrip("s")
    return "subatomic" if singular == "subatom" else singular


def file_stem(name: str, parameter: str = "name") -> str:
    """`name` when ``<name>.json`` is one file name, which the loader reads back as `name`."""
    for forbidden in dict.fromkeys(("/", os.sep, os.altsep or "/", "\0")):
        if forbidden in name:
            shown = "NUL" if forbidden == "\0" else repr(forbidden)
            raise ValueError(f"{parameter} {name!r} cannot name a datasheet file: it holds {shown}")
    return name


def formula_counts(spec: str) -> None:
    """Refuses a braced formula with a count above the resolver's limit before it reaches the
    resolver; every other formula error is the resolver's to report."""
    trimmed = spec.strip()
    if not (trimmed.startswith("{") and trimmed.endswith("}")):
        return
    for piece in trimmed[1:-1].split(","):
        name, equals, count = piece.partition("=")
        count = count.strip()
        if equals and _FORMULA_COUNT.fullmatch(count) and int(count) > MAX_FORMULA_COUNT:
            raise ValueError(
                f"formula count {count} for {name.strip()!r} is above {MAX_FORMULA_COUNT}: "
                f"pass a count from 0 to {MAX_FORMULA_COUNT}"
            )


# ---------------------------------------------------------------------------------------------
# Known names and suggestions


def known_names() -> list[str]:
    """Every entry name in the registry: bundled, loaded from data folders or saved."""
    return ext.entry_names()


def _labels(entry: object) -> list[str]:
    """The Symbol and Aliases an entry answers to in a lenient lookup."""
    if not isinstance(entry, dict):
        return []
    symbol = entry.get("Symbol", entry.get("symbol"))
    aliases = entry.get("Aliases", entry.get("aliases"))
    labels = [symbol] if isinstance(symbol, str) else []
    if isinstance(aliases, list):
        labels += [alias for alias in aliases if isinstance(alias, str)]
    return labels


def _suggestions(word: str, *, lenient: bool) -> list[str]:
    """The known names closest to `word`, compared without case. A lenient lookup suggests the
    symbol or alias that matched; an exact-name lookup suggests the entry name behind it."""
    targets: dict[str, str] = {}
    for name in known_names():
        try:
            entry = core.py_data_sheet(name)
        except KeyError:
            continue
        for label in [name, *_labels(entry)]:
            targets.setdefault(label.lower(), label if lenient else name)
    lowered = word.lower()
    if lowered in targets:  # only the case (or, for an exact lookup, the alias) was off
        return [targets[lowered]]
    found = _search_matches(word)
    if found:
        return found
    close = difflib.get_close_matches(lowered, list(targets), n=_CLOSE_MATCHES * 2, cutoff=_SIMILARITY)
    return list(dict.fromkeys(targets[label] for label in close))[:_CLOSE_MATCHES]


_WORD = re.compile(r"[^\W_]+")
_SEARCH_SUGGESTIONS = 5
# Shorter texts are contained in too many names to point anywhere.
_SEARCH_MIN_LENGTH = 3


def _search_matches(word: str) -> list[str]:
    """The entries that `search` finds for `word`, or for every one of its words ("stainless 304"): names,
    symbols and aliases containing the text, case ignored. Names starting with the text come first, then
    the shorter ones, so that "bone" lists the bone entries and "stainless" the stainless steel family."""
    if len(word.strip()) < _SEARCH_MIN_LENGTH:
        return []
    found = set(ext.search_names(word, None))
    tokens = _WORD.findall(word)
    if not found and tokens and tokens != [word]:
        found = set.intersection(*(set(ext.search_names(token, None)) for token in tokens))
    lowered = word.lower()
    ranked = sorted(found, key=lambda name: (not name.lower().startswith(lowered), len(name), name))
    return ranked[:_SEARCH_SUGGESTIONS]


def _did_you_mean(word: str, *, lenient: bool) -> str:
    found = _suggestions(word, lenient=lenient)
    return f" (did you mean {' or '.join(repr(s) for s in found)}?)" if found else ""


def unknown_name(name: str, *, lenient: bool = False) -> KeyError:
    return KeyError(f"unknown name: {name!r}{_did_you_mean(name, lenient=lenient)}")


def unknown_constituent(name: str) -> KeyError:
    return KeyError(f"formula constituent {name!r} not found{_did_you_mean(name, lenient=True)}")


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


# ---------------------------------------------------------------------------------------------
# Properties an entry has


def _numeric_members(value: object) -> set[str]:
    if not isinstance(value, dict):
        return set()
    return {key for key, member in value.items() if isinstance(member, (int, float)) and not isinstance(member, bool)}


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


# ---------------------------------------------------------------------------------------------
# Numbers, points and grids


def number(value: object, parameter: str) -> float:
    """A float from any real number, numpy scalars included."""
    if isinstance(value, (bool, np.bool_, str, bytes)):
        raise TypeError(f"{parameter} must be a number, not {type(value).__name__}")
    try:
        return float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise TypeError(f"{parameter} must be a number, not {type(value).__name__}") from None


def optional_number(value: object, parameter: str) -> float | None:
    return None if value is None else number(value, parameter)


def finite_number(value: object, parameter: str) -> float:
    result = number(value, parameter)
    if not math.isfinite(result):
        raise ValueError(f"{parameter} must be a finite number, got {result!r}")
    return result


def angle_pairs(rows: Iterable[object], parameter: str) -> list[tuple[float, float]]:
    """(phi, psi) pairs in degrees, each row a sequence of two finite numbers."""
    pairs = []
    for index, row in enumerate(rows):
        if isinstance(row, (str, bytes)) or not isinstance(row, Sequence) or len(row) != 2:
            raise ValueError(f"{parameter}[{index}] must be one (phi, psi) pair in degrees, got {row!r}")
        pairs.append((finite_number(row[0], f"{parameter}[{index}]"), finite_number(row[1], f"{parameter}[{index}]")))
    return pairs


def count(value: object, parameter: str, *, minimum: int = 0) -> int:
    """A whole number from an int or numpy integer (never a float, which could hide a fraction)."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{parameter} must be an integer, not bool")
    try:
        result = operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(f"{parameter} must be an integer, not {type(value).__name__}") from None
    if result < minimum:
        raise ValueError(f"{parameter} must be at least {minimum}, got {result}")
    return result


def flag(value: object, parameter: str) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{parameter} must be True or False, not {type(value).__name__}")
    return bool(value)


def voxel_size(value: object, parameter: str = "voxel_size") -> float:
    size = number(value, parameter)
    if not (math.isfinite(size) and size > 0.0):
        raise ValueError(f"{parameter} must be a positive finite length in metres (such as 0.001), got {size!r}")
    return size


def _triple(value: object, parameter: str, what: str) -> tuple[Any, Any, Any]:
    items = value.tolist() if isinstance(value, np.ndarray) else value
    if isinstance(items, (str, bytes)) or not isinstance(items, Sequence):
        raise TypeError(f"{parameter} must be {what}, not {type(value).__name__}")
    if len(items) != 3:
        raise ValueError(f"{parameter} must be {what}, got {len(items)} values")
    return items[0], items[1], items[2]


def point(value: object, parameter: str) -> Point:
    """(x, y, z) as floats from a tuple, list or numpy array of three finite numbers."""
    if type(value) is tuple and len(value) == 3 and all(type(v) is float and math.isfinite(v) for v in value):
        return value  # the common case, kept cheap for per-point sampling
    x, y, z = (finite_number(v, parameter) for v in _triple(value, parameter, "three numbers (x, y, z)"))
    return (x, y, z)


def optional_point(value: object, parameter: str) -> Point | None:
    return None if value is None else point(value, parameter)


def bounds(value: object, parameter: str = "bounds") -> Bounds:
    """((x0, y0, z0), (x1, y1, z1)) from nested tuples, lists or a (2, 3) numpy array."""
    corners = value.tolist() if isinstance(value, np.ndarray) else value
    what = "two corners ((x0, y0, z0), (x1, y1, z1))"
    if isinstance(corners, (str, bytes)) or not isinstance(corners, Sequence):
        raise TypeError(f"{parameter} must be {what}, not {type(value).__name__}")
    if len(corners) != 2:
        raise ValueError(f"{parameter} must be {what}, got {len(corners)} values")
    return point(corners[0], parameter), point(corners[1], parameter)


def grid_size(value: object, parameter: str = "grid_size") -> tuple[int, int, int]:
    nx, ny, nz = (count(v, parameter, minimum=1) for v in _triple(value, parameter, "three cell counts (nx, ny, nz)"))
    return (nx, ny, nz)


# ---------------------------------------------------------------------------------------------
# Paths and JSON


def path(value: object, parameter: str = "path") -> str:
    """A str path from a str or any os.PathLike."""
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"{parameter} must be a str or os.PathLike, not {type(value).__name__}")
    return os.fsdecode(value)


def _plain(value: object) -> object:
    """numpy values as the Python values json knows."""
    if isinstance(value, (np.generic, np.ndarray)):
        return value.tolist()
    raise TypeError(f"{type(value).__name__} cannot be stored in a datasheet; use dicts, lists, str, numbers, "
                    f"bool or None")


def json_text(data: object, parameter: str = "data") -> str:
    """JSON text for `data`: a str is taken as JSON text already; anything else is encoded."""
    if isinstance(data, str):
        return data
    if isinstance(data, Mapping):
        data = dict(data)
    try:
        return json.dumps(data, default=_plain, allow_nan=False, ensure_ascii=False)
    except ValueError as error:
        if "Out of range float" not in str(error):
            raise
        raise ValueError(f"{parameter} holds a NaN or infinite number, which JSON cannot store; "
                         f"use None for a missing value") from None
