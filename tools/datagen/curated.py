"""The form of hand-curated datasheets: no machine-readable offline source exists for cells and their
components, so each value is typed from a handbook or paper and carries that citation."""

from __future__ import annotations

from common import Entry

Value = tuple[float, str, str | None]  # value, citation, condition


def curated_entry(values: dict[str, Value], **members: object) -> Entry:
    entry: Entry = {"Curation": "hand", "Source": "hand curation from the literature", "PropertySources": {},
                    "Conditions": {}}
    for key, (value, citation, condition) in values.items():
        entry[key] = value
        entry["PropertySources"][key] = citation
        if condition:
            entry["Conditions"][key] = condition
    if not entry["Conditions"]:
        del entry["Conditions"]
    entry["References"] = sorted(set(entry["PropertySources"].values()))
    entry.update(members)
    return entry
