"""Checks of paths, and of the data a datasheet is stored from."""

from __future__ import annotations

import json
import os
from collections.abc import Mapping
from typing import TypeAlias

import numpy as np

PathLike: TypeAlias = "str | os.PathLike[str]"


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
