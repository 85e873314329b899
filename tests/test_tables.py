"""get.table and `corvalith list TIER --table`: one row per entry in a useful order, numeric
columns with their units, the same values from the command, and get.show's views."""

from __future__ import annotations

import re

import io
import json
import math
import sys

import pandas as pd
import pytest

from cli_run import corvalith as run
from cli_run import fresh, succeeded
from corvalith import get


def test_atoms_come_in_atomic_number_order_with_a_unit_per_column() -> None:
    # Counted in a new process: other tests save atoms of their own into this one.
    shown = fresh("(lambda t: [len(t), t.index[:3].tolist(), t['AtomicNumber'].tolist()])(get.table('atom'))")
    assert shown == [118, ["H", "He", "Li"], list(range(1, 119))]
    atoms = get.table("atom")
    assert atoms.index.name == "name" and list(atoms.columns[:2]) == ["tier", "Symbol"]
    assert set(atoms["tier"]) == {"atom"}
    numeric = [column for column in atoms.columns if column not in ("tier", "Symbol", "Formula")]
    assert sorted(atoms.attrs["units"]) == sorted(numeric)
    bundled = ("AtomicNumber", "Density [kg/m³]", "MeltingPoint [K]", "Electronegativity [Pauling]")
    assert all(atoms.attrs["units"][column] is not None for column in bundled)
    assert atoms.loc["Fe", "Density [kg/m³]"] == 7874.0
    assert atoms.attrs["units"]["Density [kg/m³]"] == "kilogram / meter ** 3"
    assert atoms.attrs["units"]["AtomicNumber"] == "1"


def test_chosen_properties_raw_keys_and_missing_values() -> None:
    ceramics = get.table("Ceramics", ["Density_kg_m3", "SpecificHeat_J_kgK", "Density_kg_m3"], units=False)
    assert ceramics.columns[0] == "tier" and "Formula" in ceramics.columns
    assert list(ceramics.columns[-2:]) == ["Density_kg_m3", "SpecificHeat_J_kgK"]
    assert ceramics.attrs["units"] == {"Density_kg_m3": "kilogram / meter ** 3",
                                       "SpecificHeat_J_kgK": "joule / kilogram / kelvin"}
    assert list(ceramics.index) == sorted(ceramics.index)
    get.Save("TableFxPartial", {"Density_kg_m3": 1.5, "Formula": 7, "tier": 2}, "ceramic")
    partial = get.table("ceramic", ["Density_kg_m3", "SpecificHeat_J_kgK"]).loc["TableFxPartial"]
    assert partial["Density [kg/m³]"] == 1.5 and math.isnan(partial["SpecificHeat [J/(kg·K)]"])
    # A member that is a label elsewhere, or the tier column's name, does not become a second column.
    whole = get.table("ceramic")
    assert whole.loc["TableFxPartial", "tier"] == "ceramic" and pd.isna(whole.loc["TableFxPartial", "Formula"])
    assert whole.columns.is_unique and "Formula" not in whole.attrs["units"]
    assert get.table("ceramic", ["Formula"]).loc["TableFxPartial", "Formula"] == 7


def test_every_tier_at_once() -> None:
    everything = get.table(properties=["Density_kg_m3"])
    assert list(dict.fromkeys(everything["tier"])) == [tier for tier in get.TIERS if get.entries(tier)]
    assert len(everything) == sum(len(get.entries(tier)) for tier in get.TIERS)


@pytest.mark.parametrize(("call", "error", "message"), [
    (lambda: get.table("metal"), ValueError, "unknown tier: 'metal'; pass one of: subatomic, atom,"),
    (lambda: get.table("atom", ["Density"]), KeyError, "no numeric property 'Density' in the atom tier"),
    (lambda: get.table("atom", "Density_kg_m3"), TypeError, "properties must be a list of property names"),
    (lambda: get.table("atom", units="yes"), TypeError, "units must be True or False"),
])
def test_mistakes_name_what_to_pass(call, error: type[Exception], message: str) -> None:
    with pytest.raises(error) as caught:
        call()
    assert message in str(caught.value)


def test_without_pandas_the_message_names_the_extra(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match=r"pip install 'corvalith\[table\]'"):
        get.table("atom")


def test_the_command_prints_the_same_table() -> None:
    # Compared with a new process: this one holds entries other tests saved.
    printed = succeeded(run("list", "atom", "--table", "--csv"))
    assert printed == fresh("get.table('atom').to_csv()")
    assert len(pd.read_csv(io.StringIO(printed), index_col="name")) == 118
    text = succeeded(run("list", "atom", "--table")).splitlines()
    assert "Density [kg/m³]" in text[0] and text[2].split()[:3] == ["H", "atom", "H"]


def test_the_command_refuses_csv_without_a_table() -> None:
    result = run("list", "atom", "--csv")
    assert result.returncode == 2 and "--csv applies to --table" in result.stderr


def test_the_command_tables_every_tier_and_answers_json() -> None:
    everything = pd.read_csv(io.StringIO(succeeded(run("list", "--table", "--csv"))), index_col="name")
    assert list(dict.fromkeys(everything["tier"])) == [tier for tier in get.TIERS if get.entries(tier)]
    rows = json.loads(succeeded(run("list", "amino_acid", "--table", "--json")))
    assert rows == fresh("[{key: None if value != value else value for key, value in row.items()} "
                         "for row in get.table('amino_acid').reset_index().to_dict(orient='records')]")
    glycine = next(row for row in rows if row["name"] == "Glycine")
    assert glycine["MolecularMass [u]"] == fresh("get.Get('Glycine')['MolecularMass_u']")
    assert glycine["SideChainPKa [pH]"] is None


def test_show_lays_a_datasheet_out_as_text_and_html() -> None:
    view = get.show("Fe")
    assert view.sheet == get.Get("Fe") and view.tier == "atom"
    text = str(view)
    assert repr(view) == text
    assert re.search(r"^Density +7874\.0 +kg/m³ ", text, re.MULTILINE) and "  - B. Cordero et al., Covalent radii revisited" in text
    page = view._repr_html_()
    assert "<td>kg/m³</td>" in page and "<h4>Fe (atom)</h4>" in page
    get.Save("ShowFx <b>", {"Note": "<script>", "residues": list(range(50))}, "protein")
    escaped = get.show("ShowFx <b>")._repr_html_()
    assert "<script>" not in escaped and "&lt;script&gt;" in escaped and "<b>" not in escaped.split("</h4>")[0][4:]
    assert "residues: a list of 50 items" in str(get.show("ShowFx <b>"))
    assert str(get.show("{Fe=2, O=3}")).startswith("{Fe=2, O=3}\n")
    get.Save("ShowFx bare", [1, 2], "alloy")
    bare = get.show("ShowFx bare", "alloys")
    assert bare.sheet == [1, 2] and str(bare) == "ShowFx bare (alloy)\n\nvalue: 1, 2"
