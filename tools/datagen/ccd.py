"""Reading chemical components from the wwPDB chemical component dictionary subset that biotite ships."""

from __future__ import annotations

from typing import Any

import biotite.structure.info as info

CCD_SOURCE = "biotite (wwPDB chemical component dictionary)"


def component(code: str) -> dict[str, Any]:
    """The chem_comp fields the generators use, as plain Python values."""
    fields = ("name", "formula", "formula_weight", "type", "one_letter_code", "pdbx_formal_charge")
    values = {}
    for field in fields:
        column = info.get_from_ccd("chem_comp", code, field)
        if column is None:
            raise KeyError(f"chemical component {code!r} has no {field}")
        values[field] = column.as_item()
    return values
