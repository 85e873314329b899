"""The engine's rules as the companion module exports them: the tier table, the lenient tier
reading and the formula reading, which the public checks rely on instead of restating them."""

from __future__ import annotations

import pytest

from corvalith import _corvalith_core as core
from corvalith import _corvalith_ext as ext
from corvalith import get


def test_the_tier_table_is_the_registrys() -> None:
    assert ext.TIERS[:2] == ("subatomic", "atom") and len(ext.TIERS) == 12
    assert sorted(ext.TIERS) == sorted(core.py_list_tiers()) == get.list_tiers()
    assert get.TIERS == ext.TIERS


@pytest.mark.parametrize(("text", "tier"), [
    ("alloy", "alloy"), ("Alloys", "alloy"), ("ATOMSSS", "atom"), ("subatom", "subatomic"),
    ("Subatomics", "subatomic"), ("cell_components", "cell_component"), ("metal", None), ("", None),
    ("s", None), (" atom", None),
])
def test_tier_names_read_as_saving_reads_them(text: str, tier: str | None) -> None:
    assert ext.parse_tier(text) == tier
    if tier is None:  # the registry refuses the same texts
        with pytest.raises(ValueError, match="unknown tier"):
            ext.entry_names(text)
    else:
        assert ext.entry_names(text) == ext.entry_names(tier)


@pytest.mark.parametrize(("spec", "parts"), [
    ("{Fe=2, O=3}", [("Fe", 2), ("O", 3)]),
    ("  { Fe = +4000 , O=0 }  ", [("Fe", 4000), ("O", 0)]),
    ("Fe", None), ("{Fe=2", None), ("", None),
])
def test_formulas_read_as_lookups_read_them(spec: str, parts: list[tuple[str, int]] | None) -> None:
    assert ext.formula_parts(spec) == parts


@pytest.mark.parametrize(("spec", "message"), [
    ("{Fe=two}", "formula count 'two' is not a non-negative integer"),
    ("{Fe=99999999999}", "formula count '99999999999' is not a non-negative integer"),
    ("{Fe}", "invalid formula: {Fe}"),
    ("{}", "invalid formula: {}"),
])
def test_malformed_formulas_fail_with_the_lookups_message(spec: str, message: str) -> None:
    with pytest.raises(ValueError) as native:
        ext.formula_parts(spec)
    with pytest.raises(KeyError) as looked_up:  # lookups call every failure an unknown name
        core.py_get(spec, None)
    assert native.value.args == looked_up.value.args == (message,)


def test_the_formula_limit_is_the_resolvers() -> None:
    assert ext.MAX_FORMULA_COUNT == 1000
    assert core.py_get(f"{{Fe={ext.MAX_FORMULA_COUNT}}}")["formula"] == "Fe1000"
    with pytest.raises(ValueError, match="formula count 1001 for 'Fe' is above 1000"):
        get.Get("{Fe=1001}")
