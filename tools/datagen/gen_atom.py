"""The 118 element datasheets, from the mendeleev element database (which cites the CRC Handbook and IUPAC
per property) and the periodictable package (CRC densities of the condensed elements).

Run: python tools/datagen/gen_atom.py [--check]"""

from __future__ import annotations

import importlib.util
import sqlite3
from pathlib import Path
from typing import Any

import periodictable

import references as ref
from common import Entry, add_property, celsius_noise_free, main_of, sig

TIER = "atom"
PACKAGES = ("mendeleev", "periodictable")
ROOM_K = 298.15

# mendeleev fills these densities with theoretical estimates (its own metadata says so); we never ship them.
MENDELEEV_ESTIMATED_DENSITY = frozenset(
    ["At", "Fr", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl",
     "Mc", "Lv", "Ts", "Og"])
# periodictable marks these densities as not measured.
ESTIMATE_CAVEATS = frozenset(["calculated", "estimated", "unavailable"])
# The allotrope whose density both libraries report; its phase transitions go with it.
DENSITY_ALLOTROPE = {"C": "graphite", "P": "white", "Se": "gray", "S": "rhombic", "Sn": "white", "As": "gray"}
# Radioactive elements whose mendeleev weight is the relative mass of one isotope, not a standard weight.
ISOTOPE_WEIGHT = {"Tc": "98Tc", "Pm": "145Pm"}
STANDARD_WEIGHT_RADIOACTIVE = frozenset(["Th", "Pa", "U"])
LATIN_NAMES = {"Na": "Natrium", "K": "Kalium", "Fe": "Ferrum", "Cu": "Cuprum", "Ag": "Argentum", "Sn": "Stannum",
               "Sb": "Stibium", "W": "Wolfram", "Au": "Aurum", "Hg": "Hydrargyrum", "Pb": "Plumbum"}
OTHER_SPELLINGS = {"Al": "Aluminium", "Cs": "Caesium", "S": "Sulphur"}

MENDELEEV_SOURCE = "mendeleev element database"
PERIODICTABLE_SOURCE = "periodictable (X-ray data booklet density table)"
PERIODICTABLE_COVALENT = "periodictable (covalent radius table)"
# Cordero et al. list several radii for these; periodictable keeps the first, which is this state.
COVALENT_STATE = {"C": "single bond, sp3 carbon", "Mn": "single bond, low spin", "Fe": "single bond, low spin",
                  "Co": "single bond, low spin"}


def mendeleev_database() -> Path:
    """The database file itself: importing the mendeleev package would open (and leak) a connection."""
    spec = importlib.util.find_spec("mendeleev")
    if spec is None or not spec.submodule_search_locations:
        raise ImportError("mendeleev is not installed", name="mendeleev")
    return Path(spec.submodule_search_locations[0]) / "elements.db"


def element_rows() -> list[dict[str, Any]]:
    connection = sqlite3.connect(f"file:{mendeleev_database()}?mode=ro", uri=True)
    connection.row_factory = sqlite3.Row
    try:
        elements = [dict(row) for row in connection.execute("SELECT * FROM elements ORDER BY atomic_number")]
        transitions: dict[int, list[dict[str, Any]]] = {}
        for row in connection.execute("SELECT * FROM phasetransitions ORDER BY id"):
            transitions.setdefault(row["atomic_number"], []).append(dict(row))
    finally:
        connection.close()
    for element in elements:
        element["transitions"] = transitions.get(element["atomic_number"], [])
    return elements


def transition_of(element: dict[str, Any]) -> dict[str, Any] | None:
    rows = element["transitions"]
    if len(rows) == 1:
        return rows[0]
    wanted = DENSITY_ALLOTROPE.get(element["symbol"])
    matching = [row for row in rows if row["allotrope"] == wanted]
    if len(matching) != 1:
        raise ValueError(f"{element['symbol']}: cannot choose among phase-transition rows {rows}")
    return matching[0]


def phase_at_room_temperature(transition: dict[str, Any] | None) -> str | None:
    if transition is None:
        return None
    melting, boiling = transition["melting_point"], transition["boiling_point"]
    if boiling is not None and boiling <= ROOM_K:
        return "gas"  # helium has no melting point at 101.325 kPa, and needs none for this
    if transition["is_sublimation_point"]:
        return "solid" if boiling is not None else None
    if melting is None:
        return None
    if melting > ROOM_K:
        return "solid"
    return "liquid" if boiling is not None else None


def add_weight(entry: Entry, element: dict[str, Any]) -> None:
    symbol, weight = element["symbol"], element["atomic_weight"]
    source = f"{MENDELEEV_SOURCE}: {ref.CIAAW}; {ref.MEIJA_2016}"
    if symbol in ISOTOPE_WEIGHT:
        condition = f"relative atomic mass of {ISOTOPE_WEIGHT[symbol]} (no standard atomic weight)"
    elif element["is_radioactive"] and symbol not in STANDARD_WEIGHT_RADIOACTIVE:
        condition = "mass number of the most stable isotope (no standard atomic weight)"
    elif element["atomic_weight_uncertainty"] is None:
        condition = "conventional atomic weight (IUPAC 2013, Meija et al. 2016, Table 3)"
    else:
        condition = "standard atomic weight"
    add_property(entry, "AtomicMass_u", sig(weight, 10), source, condition)
    if element["atomic_weight_uncertainty"] is not None:
        entry["Uncertainties"]["AtomicMass_u"] = sig(element["atomic_weight_uncertainty"], 3)


def density_condition(caveat: str, allotrope: str | None) -> str:
    if caveat.startswith("T="):
        text = f"at {caveat[2:]} °C"
    elif caveat == "approximate":
        text = "near 20 °C, approximate"
    elif caveat.startswith("1.9-2.3"):
        text = "near 20 °C; reported range 1.9-2.3 g/cm3"
    elif caveat:
        text = f"near 20 °C; reported range {caveat} g/cm3"
    else:
        text = "near 20 °C"
    return f"{text}, {allotrope}" if allotrope else text


def add_density(entry: Entry, element: dict[str, Any], phase: str | None) -> None:
    symbol = element["symbol"]
    allotrope = DENSITY_ALLOTROPE.get(symbol)
    table = getattr(periodictable, symbol)
    caveat = table.density_caveat or ""
    if phase == "gas":
        # periodictable gives the liquid at the boiling point for the gases; the gas density is the useful one.
        add_property(entry, "Density_kg_m3", sig(element["density"] * 1000.0), f"{MENDELEEV_SOURCE}: {ref.CRC_95}",
            "ideal gas at 298.15 K and 101.325 kPa")
    elif table.density is not None and caveat not in ESTIMATE_CAVEATS:
        add_property(entry, "Density_kg_m3", sig(table.density * 1000.0), f"{PERIODICTABLE_SOURCE}: {ref.CRC_80}",
            density_condition(caveat, allotrope))
    elif element["density"] is not None and symbol not in MENDELEEV_ESTIMATED_DENSITY:
        condition = "near room temperature" + (f", {allotrope}" if allotrope else "")
        add_property(entry, "Density_kg_m3", sig(element["density"] * 1000.0), f"{MENDELEEV_SOURCE}: {ref.CRC_95}", condition)


def add_transitions(entry: Entry, transition: dict[str, Any] | None, allotrope: str | None) -> None:
    if transition is None:
        return
    source = f"{MENDELEEV_SOURCE}: {ref.CRC_97}"
    suffix = f", {allotrope}" if allotrope else ""
    # An element that sublimes at 101.325 kPa melts only above its triple-point pressure: the database's
    # melting point is then the triple point, not a melting point at standard pressure.
    if transition["melting_point"] is not None and not transition["is_sublimation_point"]:
        add_property(entry, "MeltingPoint_K", celsius_noise_free(transition["melting_point"]), source, "at 101.325 kPa" + suffix)
    if transition["boiling_point"] is not None:
        key = "SublimationPoint_K" if transition["is_sublimation_point"] else "BoilingPoint_K"
        add_property(entry, key, celsius_noise_free(transition["boiling_point"]), source, "at 101.325 kPa" + suffix)


def add_covalent_radius(entry: Entry, symbol: str) -> None:
    # periodictable holds Cordero's table as published, with its uncertainties; mendeleev averages the
    # hybridisations of carbon and the spin states of Mn, Fe and Co into values the paper does not give.
    table = getattr(periodictable, symbol)
    if table.covalent_radius is None:
        return
    add_property(entry, "CovalentRadius_pm", sig(table.covalent_radius * 100.0), f"{PERIODICTABLE_COVALENT}: {ref.CORDERO_2008}",
        COVALENT_STATE.get(symbol, "single bond"))
    if table.covalent_radius_uncertainty:
        entry["Uncertainties"]["CovalentRadius_pm"] = sig(table.covalent_radius_uncertainty * 100.0)


def entry_of(element: dict[str, Any]) -> Entry:
    symbol = element["symbol"]
    aliases = [element["name"]] + [n for n in (LATIN_NAMES.get(symbol), OTHER_SPELLINGS.get(symbol)) if n]
    entry: Entry = {
        "Symbol": symbol,
        "Aliases": aliases,
        "AtomicNumber": element["atomic_number"],
        "Conditions": {},
        "Uncertainties": {},
        "PropertySources": {},
        "Source": f"{MENDELEEV_SOURCE}; {PERIODICTABLE_SOURCE}; {PERIODICTABLE_COVALENT}",
    }
    entry["PropertySources"]["AtomicNumber"] = MENDELEEV_SOURCE
    transition = transition_of(element) if element["transitions"] else None
    phase = phase_at_room_temperature(transition)
    if phase:
        entry["Phase"] = phase
        entry["Conditions"]["Phase"] = "at 298.15 K and 101.325 kPa, from the melting and boiling points"
    add_weight(entry, element)
    add_density(entry, element, phase)
    add_transitions(entry, transition, DENSITY_ALLOTROPE.get(symbol))
    if element["en_pauling"] is not None:
        add_property(entry, "Electronegativity_Pauling", element["en_pauling"], f"{MENDELEEV_SOURCE}: {ref.CRC_95}")
    add_covalent_radius(entry, symbol)
    if element["specific_heat_capacity"] is not None:
        add_property(entry, "SpecificHeat_J_kgK", sig(element["specific_heat_capacity"] * 1000.0),
            f"{MENDELEEV_SOURCE}: {ref.CRC_95}", "at 298.15 K and 100 kPa")
    cited = {source.split(": ", 1)[1] for source in entry["PropertySources"].values() if ": " in source}
    entry["References"] = sorted({part for text in cited for part in text.split("; ")})
    if not entry["Uncertainties"]:
        del entry["Uncertainties"]
    return entry


def build() -> dict[str, Entry]:
    entries = {element["symbol"]: entry_of(element) for element in element_rows()}
    if len(entries) != 118:
        raise ValueError(f"expected 118 elements, the database holds {len(entries)}")
    return entries


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
