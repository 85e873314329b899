"""corvalith.units: every numeric property of the bundled library has a unit, the units pint
reads are the ones meant, values become quantities, and the document's table is the package's."""

from __future__ import annotations

import importlib.util
import sys
from pathlib import Path
from typing import Any

import pytest

from data_library import REPO, sheets

from corvalith import _unit_table, units


def numeric_keys(sheet: Any) -> set[str]:
    """The numeric members sampling, tables and the shader writers read: top level, "Properties"
    and each phase's property table."""
    tables = [sheet, sheet.get("Properties")]
    tables += list((sheet.get("phase_properties") or {}).values())
    return {key for table in tables if isinstance(table, dict)
            for key, value in table.items() if isinstance(value, (int, float)) and not isinstance(value, bool)}


def test_every_numeric_key_of_the_library_has_a_unit() -> None:
    keys = set().union(*(numeric_keys(sheet) for sheet in sheets().values()))
    assert "AtomicNumber" in keys and "Density_kg_m3" in keys
    assert {key for key in keys if units.unit_of(key) is None} == set()
    assert units.unit_of("AtomicNumber") == "1"


@pytest.mark.parametrize("suffix", list(_unit_table.SUFFIXES))
def test_each_unit_is_one_pint_reads(suffix: str) -> None:
    unit = _unit_table.SUFFIXES[suffix]
    assert units.registry().Quantity(1.0, unit.pint).magnitude == 1.0


@pytest.mark.parametrize(("key", "value", "target", "expected"), [
    ("Density_kg_m3", 1.0, "g/cm**3", 1e-3),
    ("MeltingPoint_K", 273.15, "degC", 0.0),
    ("CovalentRadius_pm", 100.0, "angstrom", 1.0),
    ("Mass_MeV", 1.0, "eV", 1e6),
    ("SedimentationCoefficient_S", 1.0, "s", 1e-13),
    ("DoublingTime_min", 1.0, "s", 60.0),
    ("Lifespan_d", 1.0, "hour", 24.0),
    ("SpecificCapacitance_uF_cm2", 1.0, "F/m**2", 1e-2),
    ("MolecularMass_u", 1.0, "Da", 1.0),
    ("Spin_hbar", 1.0, "J*s", 1.054571817e-34),
])
def test_quantities_convert_to_what_the_suffix_means(key: str, value: float, target: str, expected: float) -> None:
    converted = units.quantity({key: value}, key).to(target).magnitude
    assert converted == pytest.approx(expected, rel=1e-9, abs=1e-12)


def test_quantity_of_a_named_entry() -> None:
    density = units.quantity("Fe", "Density_kg_m3")
    assert density.to("g/cm**3").magnitude == pytest.approx(7.874, rel=1e-15)
    assert units.quantity("iron", "AtomicNumber").dimensionless


@pytest.mark.parametrize(("call", "error", "message"), [
    (lambda: units.quantity("Fe", "Density"), KeyError, "no known unit for 'Density'"),
    (lambda: units.quantity("Fe", "Viscosity_Pa"), KeyError, "no numeric property 'Viscosity_Pa' in 'Fe'"),
    (lambda: units.quantity({"Phase_K": "solid"}, "Phase_K"), KeyError,
     "no numeric property 'Phase_K' in the datasheet"),
    (lambda: units.quantity("Unobtainium", "Density_kg_m3"), KeyError, "unknown name: 'Unobtainium'"),
    (lambda: units.quantity(7, "Density_kg_m3"), TypeError, "entry_or_name must be a datasheet dict or an entry name"),
    (lambda: units.unit_of(5), TypeError, "key must be a str such as 'Density_kg_m3', not int"),
])
def test_mistakes_name_what_to_pass(call: Any, error: type[Exception], message: str) -> None:
    with pytest.raises(error) as caught:
        call()
    assert message in str(caught.value)


@pytest.mark.parametrize(("key", "shown"), [
    ("Density_kg_m3", "Density [kg/m³]"), ("SpecificHeat_J_kgK", "SpecificHeat [J/(kg·K)]"),
    ("AtomicNumber", "AtomicNumber"), ("Protofilaments_count", "Protofilaments [count]"), ("density", "density"),
    ("", ""), ("_K", " [K]"),
])
def test_display_names(key: str, shown: str) -> None:
    assert units.display_name(key) == shown


def test_without_pint_the_message_names_the_extra(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setitem(sys.modules, "pint", None)
    monkeypatch.setattr(units, "_registry", None)
    with pytest.raises(ImportError, match=r"pip install 'corvalith\[units\]'"):
        units.quantity("Fe", "Density_kg_m3")
    assert units.unit_of("Density_kg_m3") == "kilogram / meter ** 3"  # names need no pint


def test_the_documents_table_is_generated_from_the_package() -> None:
    spec = importlib.util.spec_from_file_location("units_doc", REPO / "tools" / "units_doc.py")
    assert spec is not None and spec.loader is not None
    tool = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(tool)
    document = Path(tool.DOCUMENT).read_text(encoding="utf-8")
    assert tool.rendered() in document, "docs/datasheets.md is out of date: run python tools/units_doc.py"
    assert all(f"| `{suffix}` |" in tool.rendered() for suffix in _unit_table.SUFFIXES)
