"""Biological tissues and materials of biological origin: densities and element mass fractions from the PNNL
compendium (which takes the tissues from ICRP and ICRU reports), and thermal design values of timber
from DIN EN 12524 through ht.

Run: python tools/datagen/gen_biomaterial.py [--check]"""

from __future__ import annotations

from common import Entry, main_of
from material_sources import compendium_entry, din_entry

TIER = "biomaterial"
PACKAGES = ("materials-compendium", "ht")

COMPENDIUM = {
    "Bone, Compact (ICRU)": ["Compact bone"],
    "Bone, Cortical (ICRP)": ["Cortical bone"],
    "Tissue, Soft (ICRP)": ["Soft tissue"],
    "Tissue, Soft (ICRU four component)": [],
    "Tissue, Lung (ICRP)": ["Lung tissue"],
    "Tissue, Adipose (ICRP)": ["Adipose tissue", "Fat tissue"],
    "Tissue, Breast": ["Breast tissue"],
    "Tissue, Ovary": ["Ovary tissue"],
    "Tissue, Testis (ICRU)": ["Testis tissue"],
    "Muscle, Skeletal": ["Skeletal muscle"],
    "Muscle, Striated": ["Striated muscle"],
    "Skin (ICRP)": ["Skin"],
    "Blood (ICRP)": ["Whole blood"],
    "Brain (ICRP)": ["Brain tissue"],
    "Eye Lens (ICRP)": ["Eye lens"],
    "Cellulose": ["Cellulose (solid)"],
    "Rubber, Natural": ["Natural rubber", "Polyisoprene"],
    "Wood (Southern Pine)": ["Southern pine"],
}
DIN_MATERIALS = ("Timber, 500 kg/m^3", "Timber, 700 kg/m^3", "Floor covering, tiles, cork")


def build() -> dict[str, Entry]:
    entries: dict[str, Entry] = {}
    for name, aliases in COMPENDIUM.items():
        entry = compendium_entry(name)
        if aliases:
            entry["Aliases"] = aliases
        entries[name] = entry
    for name in DIN_MATERIALS:
        entries[f"{name.replace(' kg/m^3', ' kg m-3')} (DIN EN 12524)"] = din_entry(name)
    return entries


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
