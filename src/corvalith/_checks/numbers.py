"""Checks of numbers: reals, counts, flags and (phi, psi) angle pairs."""

from __future__ import annotations

import math
import operator
from collections.abc import Iterable, Sequence

import numpy as np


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


def scale(value: object, parameter: str = "scale_m") -> float | None:
    """The sampling scale in metres: None for the default, else a positive finite length."""
    if value is None:
        return None
    length = number(value, parameter)
    if not (math.isfinite(length) and length > 0.0):
        raise ValueError(f"{parameter} must be a positive finite length in metres (such as 0.001), "
                         f"or None for the voxel size, got {length!r}")
    return length
