"""Datasheets side by side: one row per entry, one column per numeric property, as a pandas
DataFrame (``get.table``)."""

from __future__ import annotations

import math
from typing import TYPE_CHECKING, Any

from corvalith import _checks, _unit_table
from corvalith import _corvalith_core as core
from corvalith import _corvalith_ext as ext

if TYPE_CHECKING:
    import pandas

# Text members shown before the numbers, when any row has them.
LABELS = ("Symbol", "Formula")


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        raise ImportError("get.table needs pandas, which is not installed: install the 'table' extra, "
                          "pip install 'corvalith[table]' (from a clone: pip install '.[table]')") from None
    return pandas


def _rows(tiers: list[str]) -> list[tuple[str, str, dict[str, Any]]]:
    """(tier, name, datasheet) of every entry of `tiers`, in tier order; atoms by atomic number,
    the rest by name."""
    rows = []
    for tier in tiers:
        found = []
        for name in ext.entry_names(tier):
            sheet = core.py_get(name, tier)
            found.append((tier, name, sheet if isinstance(sheet, dict) else {}))
        if tier == "atom":
            found.sort(key=lambda row: (row[2].get("AtomicNumber", math.inf), row[1]))
        rows += found
    return rows


def table(tier: str | None, properties: object, units: bool) -> pandas.DataFrame:
    pd = _pandas()
    tiers = list(ext.TIERS) if tier is None else [_checks.tier_name(tier)]
    wanted = _checks.property_list(properties)
    _checks.flag(units, "units")
    rows = _rows(tiers)
    labels = [label for label in LABELS if any(isinstance(sheet.get(label), str) for _, _, sheet in rows)]
    # A column holds one member: a label that some datasheet has as a number stays a label, unless
    # asked for as a property.
    present = {key for _, _, sheet in rows for key, value in sheet.items() if _checks.is_number(value)} - {"tier"}
    if wanted is None:
        keys = sorted(present - set(labels))
    else:
        _checks.has_properties("any tier" if tier is None else f"the {tiers[0]} tier", wanted, present)
        keys = list(dict.fromkeys(wanted))
        labels = [label for label in labels if label not in keys]
    columns: dict[str, list[Any]] = {"tier": [tier_of for tier_of, _, _ in rows]}
    for label in labels:
        columns[label] = [sheet.get(label) if isinstance(sheet.get(label), str) else None for _, _, sheet in rows]
    for key in keys:
        columns[key] = [sheet[key] if _checks.is_number(sheet.get(key)) else math.nan for _, _, sheet in rows]
    frame: pandas.DataFrame = pd.DataFrame(columns, index=pd.Index([name for _, name, _ in rows], name="name"))
    unit_by_key = {key: _unit_table.unit_of(key) for key in keys}
    if units:
        frame = frame.rename(columns={key: _unit_table.display_name(key) for key in keys})
        frame.attrs["units"] = {_unit_table.display_name(key): unit for key, unit in unit_by_key.items()}
    else:
        frame.attrs["units"] = unit_by_key
    return frame
