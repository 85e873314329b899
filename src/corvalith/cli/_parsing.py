"""Reading command-line values: numbers, points, boxes, grids, name lists and alloy targets, each
with a message that shows what was typed and what is expected."""

from __future__ import annotations

import argparse
import math
import re
import sys
from collections.abc import Sequence
from typing import Any, NoReturn

USAGE_ERROR = 2

# An option followed by a value such as "-0.01,0,0": argparse would read the value as an option.
_NEGATIVE_LIST = re.compile(r"-[0-9.]")


class UsageError(Exception):
    """Options that parse one by one but do not go together; reported as a usage error."""


class Parser(argparse.ArgumentParser):
    """An ArgumentParser whose usage errors are one line on standard error, exit status 2."""

    def error(self, message: str) -> NoReturn:
        print(f"{self.prog}: error: {message} (see '{self.prog} --help')", file=sys.stderr)
        raise SystemExit(USAGE_ERROR)


def joined_negative_values(argv: Sequence[str]) -> list[str]:
    """`argv` with each "--option -1,2,3" written as "--option=-1,2,3", which argparse reads."""
    result: list[str] = []
    for token in argv:
        previous = result[-1] if result else ""
        if (previous.startswith("--") and "=" not in previous and len(previous) > 2
                and _NEGATIVE_LIST.match(token)):
            result[-1] = f"{previous}={token}"
        else:
            result.append(token)
    return result


def number(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}") from None
    if not math.isfinite(value):
        raise argparse.ArgumentTypeError(f"not a finite number: {text!r}")
    return value


def whole(text: str) -> int:
    try:
        return int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}") from None


def _numbers(text: str, count: int, shape: str) -> list[float]:
    parts = text.split(",")
    if len(parts) != count:
        raise argparse.ArgumentTypeError(f"expected {count} numbers {shape}, got {text!r}")
    try:
        return [number(part.strip()) for part in parts]
    except argparse.ArgumentTypeError:
        raise argparse.ArgumentTypeError(f"expected {count} numbers {shape}, got {text!r}") from None


def point(text: str) -> tuple[float, float, float]:
    x, y, z = _numbers(text, 3, "X,Y,Z")
    return (x, y, z)


def box(text: str) -> tuple[tuple[float, float, float], tuple[float, float, float]]:
    x0, y0, z0, x1, y1, z1 = _numbers(text, 6, "X0,Y0,Z0,X1,Y1,Z1")
    return ((x0, y0, z0), (x1, y1, z1))


def grid(text: str) -> tuple[int, int, int]:
    parts = text.split(",")
    try:
        nx, ny, nz = (int(part.strip()) for part in parts)
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected three whole numbers NX,NY,NZ, got {text!r}") from None
    return (nx, ny, nz)


def names(text: str) -> list[str]:
    found = [part.strip() for part in text.split(",")]
    if not all(found):
        raise argparse.ArgumentTypeError(f"expected names separated by commas, got {text!r}")
    return found


_TARGET_FORMS = "PROPERTY>=MIN, PROPERTY<=MAX or MIN<=PROPERTY<=MAX, optionally followed by :WEIGHT"


def target(text: str) -> dict[str, Any]:
    """One alloy target from "PROPERTY>=MIN", "PROPERTY<=MAX" or "MIN<=PROPERTY<=MAX", each
    optionally followed by ":WEIGHT"."""
    body, weight = text, None
    if ":" in text:
        body, _, weight_text = text.rpartition(":")
        weight = _target_number(weight_text, text)
    pieces = [piece.strip() for piece in re.split(r"(<=|>=)", body)]
    found: dict[str, Any] = {}
    if len(pieces) == 3 and pieces[0] and pieces[2]:
        name, operator, limit = pieces
        found = {"property": name, "min_value" if operator == ">=" else "max_value": _target_number(limit, text)}
    elif len(pieces) == 5 and pieces[1] == pieces[3] == "<=" and pieces[2]:
        found = {"property": pieces[2], "min_value": _target_number(pieces[0], text),
                 "max_value": _target_number(pieces[4], text)}
    if not found or re.search(r"[<>=]", found["property"]):
        raise argparse.ArgumentTypeError(f"expected {_TARGET_FORMS}; got {text!r}")
    if weight is not None:
        found["weight"] = weight
    return found


def _target_number(part: str, text: str) -> float:
    try:
        return number(part.strip())
    except argparse.ArgumentTypeError:
        raise argparse.ArgumentTypeError(f"not a number: {part.strip()!r} in {text!r}; expected {_TARGET_FORMS}") from None
