"""py_save, py_list_tiers and py_data_sheet."""

from __future__ import annotations

import json

import pytest

import corvalith._corvalith_core as core

TIERS = [
    "subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
    "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial",
]


def test_list_tiers() -> None:
    tiers = core.py_list_tiers()
    assert sorted(tiers) == sorted(TIERS)
    assert tiers is not core.py_list_tiers()
    with pytest.raises(TypeError) as caught:
        core.py_list_tiers(1)
    assert str(caught.value) == "corvalith._corvalith_core.py_list_tiers() takes no arguments (1 given)"


def test_save_new_then_replace_returns_the_displaced_entry() -> None:
    assert core.py_save("SaveZz", '{"Density_kg_m3": 1000}', "alloys") is None
    assert core.py_save("SaveZz", '{"Density_kg_m3": 2000}', "alloy") == {"Density_kg_m3": 1000}
    assert core.py_data_sheet("SaveZz") == {"Density_kg_m3": 2000}


@pytest.mark.parametrize(
    ("tier_text", "tier"),
    [("Atoms", "atom"), ("ALLOYS", "alloy"), ("Proteins", "protein"), ("cell_components", "cell_component"),
     ("Subatom", "subatomic"), ("subatomics", "subatomic"), ("atomss", "atom")],
)
def test_tier_names_are_read_leniently(tier_text: str, tier: str) -> None:
    name = f"SaveTier{tier_text}"
    core.py_save(name, "{}", tier_text)
    # Stored in the canonical tier: saving again there displaces it.
    assert core.py_save(name, "[]", tier) == {}


def test_save_keeps_the_name_exactly() -> None:
    core.py_save(" SaveBlank", '{"k": 1}', "atom")
    assert core.py_data_sheet(" SaveBlank") == {"k": 1}
    with pytest.raises(KeyError):
        core.py_data_sheet("SaveBlank")


def test_save_stores_any_json_value() -> None:
    core.py_save("SaveList", "[1, 2]", "alloy")
    assert core.py_data_sheet("SaveList") == [1, 2]


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        (("SaveBad", "{}", "metal"), ValueError, "unknown tier: metal"),
        (("SaveBad", "{}", " atom"), ValueError, "unknown tier:  atom"),
        (("SaveBad", "{}", "sss"), ValueError, "unknown tier: sss"),
        (("SaveBad", "{} {}", "atom"), ValueError, "data_json is not valid JSON: trailing characters at line 1 column 4"),
        (("SaveBad", "", "atom"), ValueError, "data_json is not valid JSON: EOF while parsing a value at line 1 column 0"),
        (("SaveBad", "{", "metal"), ValueError, "data_json is not valid JSON: EOF while parsing an object at line 1 column 1"),
        (("", "{", "atom"), core.InternalFault, "py_save: name must be non-empty"),
        (("SaveBad", "{}", ""), core.InternalFault, "py_save: tier_str must be non-empty"),
        (("SaveBad", 1, "atom"), TypeError, "argument 'data_json': 'int' object cannot be converted to 'str'"),
        (("SaveBad", "{}", None), TypeError, "argument 'tier_str': 'NoneType' object cannot be converted to 'str'"),
    ],
)
def test_save_failures_store_nothing(args, exception, message) -> None:
    with pytest.raises(exception) as caught:
        core.py_save(*args)
    assert str(caught.value) == message
    with pytest.raises(KeyError):
        core.py_data_sheet("SaveBad")


def test_save_argument_binding() -> None:
    with pytest.raises(TypeError) as caught:
        core.py_save("a")
    assert str(caught.value) == "py_save() missing 2 required positional arguments: 'data_json' and 'tier_str'"
    assert core.py_save(tier_str="atom", data_json="{}", name="SaveKw") is None


def test_data_sheet_returns_a_copy_in_byte_wise_key_order() -> None:
    core.py_save("SaveOrder", '{"b": 1, "a": 2, "Properties": {"z": 1, "Y": 2}}', "composite")
    sheet = core.py_data_sheet("SaveOrder")
    assert list(sheet) == ["Properties", "a", "b"]
    assert list(sheet["Properties"]) == ["Y", "z"]
    sheet["a"] = 99
    assert core.py_data_sheet("SaveOrder")["a"] == 2


@pytest.mark.parametrize("name", ["fe", " Fe", "Fe ", "Iron"])
def test_data_sheet_is_exact_name_only(name: str) -> None:
    with pytest.raises(KeyError) as caught:
        core.py_data_sheet(name)
    assert caught.value.args == (f"sample::lookup_entry: no datasheet found for '{name}'",)


def test_data_sheet_of_a_bundled_element() -> None:
    iron = core.py_data_sheet("Fe")
    assert iron["Symbol"] == "Fe"
    assert iron["Density_kg_m3"] == 7874.0


@pytest.mark.parametrize(
    ("text", "value"),
    [
        ("18446744073709551615", 18446744073709551615),
        ("-9223372036854775808", -9223372036854775808),
        ("0.1", 0.1),
        ("2.0", 2.0),
        ("1e16", 1e16),
        ("-0.0", -0.0),
        ('"tab\\t nul\\u0000 quote\\" \\u00e9 \\ud83d\\ude00"', "tab\t nul\x00 quote\" é 😀"),
    ],
)
def test_values_come_back_exactly(text: str, value) -> None:
    core.py_save("SaveValue", text, "molecule")
    result = core.py_data_sheet("SaveValue")
    assert type(result) is type(value)
    assert repr(result) == repr(value)
    assert result == json.loads(text)


def test_tiers_hold_names_independently_and_exact_lookups_take_the_first_tier() -> None:
    core.py_save("SaveTwice", '{"tier": "alloy"}', "alloy")
    assert core.py_data_sheet("SaveTwice") == {"tier": "alloy"}
    assert core.py_save("SaveTwice", '{"tier": "atom"}', "atom") is None  # nothing displaced in atom
    # Tiers are visited in tier order: atom comes before alloy.
    assert core.py_data_sheet("SaveTwice") == {"tier": "atom"}
    assert core.py_save("SaveTwice", '{"tier": "alloy 2"}', "alloy") == {"tier": "alloy"}
    assert core.py_data_sheet("SaveTwice") == {"tier": "atom"}
