"""Engineering alloys: densities and element mass fractions from the PNNL compendium of material
compositions, which cites the alloy standard (ASTM, UNS) for each composition.

Run: python tools/datagen/gen_alloy.py [--check]"""

from __future__ import annotations

from common import Entry, main_of
from material_sources import compendium_entry

TIER = "alloy"
PACKAGES = ("materials-compendium",)

# Compendium names; aliases only where no other entry of the library uses them.
ALLOYS = {
    "Steel, Stainless 202": ["Stainless steel 202", "UNS S20200"],
    "Steel, Stainless 302": ["Stainless steel 302", "UNS S30200"],
    "Steel, Stainless 304": ["Stainless steel 304", "UNS S30400", "18/8 stainless steel"],
    "Steel, Stainless 304L": ["Stainless steel 304L", "UNS S30403"],
    "Steel, Stainless 316": ["Stainless steel 316", "UNS S31600"],
    "Steel, Stainless 316L": ["Stainless steel 316L", "UNS S31603"],
    "Steel, Stainless 321": ["Stainless steel 321", "UNS S32100"],
    "Steel, Stainless 347": ["Stainless steel 347", "UNS S34700"],
    "Steel, Stainless 409": ["Stainless steel 409", "UNS S40900"],
    "Steel, Stainless 440A": ["Stainless steel 440A", "UNS S44002"],
    "Steel, Stainless 440B": ["Stainless steel 440B", "UNS S44003"],
    "Steel, Stainless 440C": ["Stainless steel 440C", "UNS S44004"],
    "Steel, HT9 Stainless": ["HT9"],
    "Steel, Boron Stainless": [],
    "Steel, Low Carbon (1008)": ["AISI 1008", "Low-carbon steel"],
    "Steel, Medium Carbon (1045)": ["AISI 1045", "Medium-carbon steel"],
    "Steel, High Carbon (1095)": ["AISI 1095", "High-carbon steel"],
    "Iron, Cast (gray)": ["Gray cast iron", "Grey cast iron"],
    "Iron, Wrought (Byers No.1)": ["Wrought iron"],
    "Iron, Armco Ingot": ["Armco iron"],
    "Inconel Alloy 600": ["Inconel 600", "UNS N06600"],
    "Inconel Alloy 625": ["Inconel 625", "UNS N06625"],
    "Inconel Alloy 718": ["Inconel 718", "UNS N07718"],
    "Incoloy Alloy 800": ["Incoloy 800", "UNS N08800"],
    "Aluminum, alloy 2024-O": ["Aluminium 2024", "AA 2024"],
    "Aluminum, alloy 2090-T83": ["Aluminium 2090", "AA 2090"],
    "Aluminum, alloy 3003": ["Aluminium 3003", "AA 3003"],
    "Aluminum, alloy 4043-O": ["Aluminium 4043", "AA 4043"],
    "Aluminum, alloy 5086-O": ["Aluminium 5086", "AA 5086"],
    "Aluminum, alloy 6061-O": ["Aluminium 6061", "AA 6061"],
    "Aluminum, alloy 7075-O": ["Aluminium 7075", "AA 7075"],
    "Titanium alloy, grade 5": ["Ti-6Al-4V", "Ti64"],
    "Brass (typical composition)": ["Brass"],
    "Bronze (typical composition)": ["Bronze"],
    "Zircaloy-2": [],
    "Zircaloy-4": [],
}
# Left out: the compendium's Kennertium (16 800 kg/m3) contradicts its own composition (76 % W, 15 % Cu, 9 % Ni
# gives about 15 100 kg/m3), and no second source settles which of the two is wrong.


def build() -> dict[str, Entry]:
    entries = {}
    for name, aliases in ALLOYS.items():
        entry = compendium_entry(name)
        if aliases:
            entry["Aliases"] = aliases
        entries[name] = entry
    return entries


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
