"""py_get: lenient name lookup with its stage precedence across tiers, and braced formulas.

Fixture entries are saved through py_save under names starting with "Gt" (or "gt"), which no
other test file and no bundled datasheet uses, so lenient matches cannot reach foreign entries.
"""

from __future__ import annotations

import json
import math
from typing import Any

import pytest

import corvalith._corvalith_core as core

FIXTURES: list[tuple[str, str, Any]] = [
    # name form
    ("atom", "GtFe", {"who": "GtFe", "Symbol": "Gtf", "Aliases": ["GtIron", "GtFerrum"], "AtomicMass_u": 55}),
    ("atom", "{gtbrace", {"who": "brace open"}),
    ("atom", "gtbrace}", {"who": "brace close"}),
    ("atom", "GtTwin", {"who": "atom twin"}),
    ("alloy", "GtTwin", {"who": "alloy twin"}),
    # formula constituents
    ("atom", "GtA", {"mass": 2, "density": 1.5, "label": "a", "flag": True, "nothing": None, "list": [1]}),
    ("molecule", "GtB", {"mass": 3, "density": "n/a", "label": "b", "extra": {"k": 1}}),
    ("atom", "GtNum", {"density": 2}),
    ("atom", "GtStr", {"density": "n/a"}),
    ("atom", "GtHuge", {"big": 1e308, "neg": -1e308}),
    ("atom", "GtBigInt", {"u": 18446744073709551615, "i": -9223372036854775808}),
    ("atom", "GtArray", [1, 2, 3]),
    ("atom", "GtOwnFormula", {"formula": "X", "v": 1}),
    ("ceramic", "GtSym", {"who": "GtSym", "symbol": "GtSy", "aliases": ["GtSymAlias"], "mass": 10}),
    # stage precedence: each pair puts the stronger kind of match in the later tier
    ("atom", "gtprec1", {"who": "atom key without case"}),
    ("biomaterial", "GtPrec1", {"who": "biomaterial exact key"}),
    ("atom", "GtOther2", {"who": "atom symbol", "Symbol": "GtPrec2"}),
    ("cell", "gtprec2", {"who": "cell key without case"}),
    ("atom", "GtOther3", {"who": "atom symbol without case", "Symbol": "gtprec3"}),
    ("protein", "GtOther3b", {"who": "protein symbol", "Symbol": "GtPrec3"}),
    ("atom", "GtOther4", {"who": "atom alias", "Aliases": ["GtPrec4"]}),
    ("protein", "GtOther4b", {"who": "protein symbol without case", "Symbol": "gtprec4"}),
    ("atom", "GtOther5", {"who": "atom alias without case", "Aliases": ["gtprec5"]}),
    ("nucleic_acid", "GtOther5b", {"who": "nucleic_acid alias", "Aliases": ["GtPrec5"]}),
    # which member is the symbol, which the alias list
    ("atom", "GtSymbolNumber", {"who": "symbol number", "Symbol": 26, "symbol": "GtS6"}),
    ("atom", "GtSymbolLower", {"who": "symbol lower", "symbol": "GtS7"}),
    ("atom", "GtSymbolBoth", {"who": "symbol both", "Symbol": "GtS8a", "symbol": "GtS8b"}),
    ("atom", "GtSymbolOfArray", [{"Symbol": "GtS9"}]),
    ("atom", "GtAliasString", {"who": "alias string", "Aliases": "GtA10", "aliases": ["GtA10"]}),
    ("atom", "GtAliasLower", {"who": "alias lower", "aliases": ["GtA11"]}),
    ("atom", "GtAliasMixed", {"who": "alias mixed", "Aliases": [1, None, ["GtA12"], "GtA12b"]}),
]


@pytest.fixture(scope="module", autouse=True)
def saved_fixtures() -> None:
    for tier, name, value in FIXTURES:
        core.py_save(name, json.dumps(value), tier)


def stored(name: str, tier: str | None = None) -> Any:
    return next(value for t, n, value in FIXTURES if n == name and tier in (None, t))


def key_error(spec: str, scope: str | None = None) -> str:
    with pytest.raises(KeyError) as caught:
        core.py_get(spec, scope)
    assert len(caught.value.args) == 1
    return caught.value.args[0]


# --- name form ----------------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("spec", "scope"),
    [
        ("GtFe", None),
        ("gtfe", None),
        ("GTFE", "atoms"),
        ("Gtf", None),
        ("GTF", None),
        ("GtIron", None),
        ("gtferrum", None),
        ("GtFe", "Atom"),
        ("GtFe", "nonsense"),
        ("GtFe", " atom"),
    ],
)
def test_name_forms_find_the_whole_entry(spec: str, scope: str | None) -> None:
    assert core.py_get(spec, scope) == stored("GtFe")


def test_scope_limits_a_name_to_one_tier() -> None:
    assert key_error("GtFe", "alloy") == "unknown name: GtFe"
    assert core.py_get("GtSy", "ceramics") == stored("GtSym")
    assert key_error("GtSy", "atom") == "unknown name: GtSy"


def test_a_name_in_several_tiers_resolves_to_the_first_tier() -> None:
    assert core.py_get("GtTwin")["who"] == "atom twin"
    assert core.py_get("GtTwin", "alloy")["who"] == "alloy twin"


@pytest.mark.parametrize(
    ("spec", "message"),
    [
        (" ", "unknown name:  "),
        (" GtFe", "unknown name:  GtFe"),
        ("GtFe ", "unknown name: GtFe "),
        ("{", "unknown name: {"),
        ("GtFe}", "unknown name: GtFe}"),
        ("{GtFe", "unknown name: {GtFe"),
        ("GtNoSuch", "unknown name: GtNoSuch"),
    ],
)
def test_names_are_not_trimmed_and_need_both_braces_to_be_a_formula(spec: str, message: str) -> None:
    assert key_error(spec) == message


def test_text_with_one_brace_is_a_name() -> None:
    assert core.py_get("{GTBRACE")["who"] == "brace open"
    assert core.py_get("GtBrace}")["who"] == "brace close"


def test_empty_spec_is_an_internal_fault() -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_get("")
    assert caught.value.args == ("py_get: spec must be non-empty",)


def test_omitted_and_none_scope_are_the_same() -> None:
    assert core.py_get("GtTwin") == core.py_get("GtTwin", None) == core.py_get("GtTwin", scope_str=None)
    assert core.py_get(spec="gtfe") == stored("GtFe")


def test_results_are_fresh_copies() -> None:
    first = core.py_get("GtFe")
    first["Aliases"].append("changed")
    first["who"] = "changed"
    assert core.py_get("GtFe") == stored("GtFe")


@pytest.mark.parametrize(
    ("args", "kwargs", "message"),
    [
        ((5,), {}, "argument 'spec': 'int' object cannot be converted to 'str'"),
        (("GtFe", 3), {}, "argument 'scope_str': 'int' object cannot be converted to 'str'"),
        ((None,), {}, "argument 'spec': 'NoneType' object cannot be converted to 'str'"),
        ((), {}, "py_get() missing 1 required positional argument: 'spec'"),
        (("x", None, 3), {}, "py_get() takes from 1 to 2 positional arguments but 3 were given"),
        (("x",), {"spec": "y"}, "py_get() got multiple values for argument 'spec'"),
        (("x",), {"tier": "atom"}, "py_get() got an unexpected keyword argument 'tier'"),
    ],
)
def test_argument_errors(args: tuple[Any, ...], kwargs: dict[str, Any], message: str) -> None:
    with pytest.raises(TypeError) as caught:
        core.py_get(*args, **kwargs)
    assert str(caught.value) == message


def test_conversion_precedes_the_empty_check() -> None:
    with pytest.raises(TypeError) as caught:
        core.py_get("", 1)
    assert str(caught.value) == "argument 'scope_str': 'int' object cannot be converted to 'str'"


# --- stage precedence -----------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("spec", "who"),
    [
        # an exact key in a late tier beats a key without case in an early one, and vice versa
        ("GtPrec1", "biomaterial exact key"),
        ("GTPREC1", "atom key without case"),
        # a key without case beats an exact symbol
        ("GtPrec2", "cell key without case"),
        # an exact symbol beats a symbol without case
        ("GtPrec3", "protein symbol"),
        ("GTPREC3", "atom symbol without case"),
        # a symbol without case beats an exact alias
        ("GtPrec4", "protein symbol without case"),
        # an exact alias beats an alias without case
        ("GtPrec5", "nucleic_acid alias"),
        ("GTPREC5", "atom alias without case"),
    ],
)
def test_stronger_stage_in_a_later_tier_wins(spec: str, who: str) -> None:
    assert core.py_get(spec)["who"] == who


@pytest.mark.parametrize(
    ("spec", "who"),
    [
        ("GtS7", "symbol lower"),
        ("gts7", "symbol lower"),
        ("GtS8a", "symbol both"),
        ("GtA11", "alias lower"),
        ("gta11", "alias lower"),
        ("GtA12b", "alias mixed"),
    ],
)
def test_symbol_and_alias_members(spec: str, who: str) -> None:
    assert core.py_get(spec)["who"] == who


@pytest.mark.parametrize(
    "spec",
    [
        "GtS6",  # "Symbol" is a number, and "symbol" is not consulted
        "GtS8b",  # "Symbol" is a string, so "symbol" is never read
        "GtS9",  # only objects have a symbol
        "GtA10",  # "Aliases" is a string, and "aliases" is not consulted
        "GtA12",  # a nested list is not an alias
    ],
)
def test_members_that_are_not_consulted(spec: str) -> None:
    assert key_error(spec) == f"unknown name: {spec}"


def test_lenient_matches_use_full_unicode_lower_casing() -> None:
    # Every code point that str.lower() changes, plus final-sigma contexts: a key stored in its
    # Python lower-case form is found from the original text by the key-without-case stage.
    specs = [f"GtU{cp:X}_{chr(cp)}" for cp in range(0x110000) if chr(cp).lower() != chr(cp)]
    specs += [f"GtU_{text}" for text in ("ΟΔΟΣ", "ΑΣ'Α", "Α'Σ", "ΣΣ", "Α\u02b0Σ", "\u02b0Σ", "ΑΣ\u0301Β", "İ")]
    for spec in specs:
        core.py_save(spec.lower(), json.dumps({"who": spec}), "biomaterial")
    misses = [spec for spec in specs if core.py_get(spec)["who"] != spec]
    assert misses == []


# --- formulas --------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("spec", "expected"),
    [
        (
            "{GtA=2, GtB=3}",
            {"density": 3.0, "extra": {"k": 1}, "flag": True, "formula": "GtA2GtB3", "label": "a", "list": [1],
             "mass": 13.0, "nothing": None},
        ),
        (
            "{ GtA = 02 , GtB=1 }",
            {"density": 3.0, "extra": {"k": 1}, "flag": True, "formula": "GtA2GtB1", "label": "a", "list": [1],
             "mass": 7.0, "nothing": None},
        ),
        (
            "{GtB=1,GtA=1}",
            {"density": 1.5, "extra": {"k": 1}, "flag": True, "formula": "GtB1GtA1", "label": "b", "list": [1],
             "mass": 5.0, "nothing": None},
        ),
        ("{GtNum=2}", {"density": 4.0, "formula": "GtNum2"}),
        ("{GtNum=0}", {"density": 0.0, "formula": "GtNum0"}),
        ("{GtNum=1,GtNum=2}", {"density": 6.0, "formula": "GtNum1GtNum2"}),
        ("{GtNum=+3}", {"density": 6.0, "formula": "GtNum3"}),
        ("{GtNum=0003}", {"density": 6.0, "formula": "GtNum3"}),
        ("{GtNum=1000}", {"density": 2000.0, "formula": "GtNum1000"}),
        ("{GtNum=\u00a02\u3000}", {"density": 4.0, "formula": "GtNum2"}),
        # a number after a string overwrites it (the string counting as 0); the reverse keeps the number
        ("{GtStr=1, GtNum=2}", {"density": 4.0, "formula": "GtStr1GtNum2"}),
        ("{GtNum=2, GtStr=1}", {"density": 4.0, "formula": "GtNum2GtStr1"}),
        ("{GtStr=1}", {"density": "n/a", "formula": "GtStr1"}),
        # a count of 0 still adds the keys
        ("{GtStr=0, GtA=0}", {"density": 0.0, "flag": True, "formula": "GtStr0GtA0", "label": "a", "list": [1],
                              "mass": 0.0, "nothing": None}),
        # results that are not finite become null
        ("{GtHuge=2}", {"big": None, "formula": "GtHuge2", "neg": None}),
        ("{GtHuge=1}", {"big": 1e308, "formula": "GtHuge1", "neg": -1e308}),
        ("{GtBigInt=1}", {"formula": "GtBigInt1", "i": -9.223372036854776e18, "u": 1.8446744073709552e19}),
        # a constituent that is not an object adds nothing but its name
        ("{GtArray=5, GtNum=1}", {"density": 2.0, "formula": "GtArray5GtNum1"}),
        ("{GtArray=5}", {"formula": "GtArray5"}),
        # the formula member always replaces a contributed one
        ("{GtOwnFormula=1}", {"formula": "GtOwnFormula1", "v": 1.0}),
        # constituents are found leniently, and the formula keeps the names as written
        ("{gtnum=1}", {"density": 2.0, "formula": "gtnum1"}),
        ("{GtSy=1}", {"aliases": ["GtSymAlias"], "formula": "GtSy1", "mass": 10.0, "symbol": "GtSy", "who": "GtSym"}),
        ("{gtsymalias=2}",
         {"aliases": ["GtSymAlias"], "formula": "gtsymalias2", "mass": 20.0, "symbol": "GtSy", "who": "GtSym"}),
        # blanks around the braces and inside them, in the Unicode sense
        ("  {GtNum=1}  ", {"density": 2.0, "formula": "GtNum1"}),
        ("\u3000\n{\u2003GtNum\u00a0=\t1\u2029}\u0085", {"density": 2.0, "formula": "GtNum1"}),
    ],
)
def test_formula_results(spec: str, expected: dict[str, Any]) -> None:
    result = core.py_get(spec)
    assert result == expected
    assert list(result) == sorted(expected, key=lambda key: key.encode())
    for key, value in result.items():
        if isinstance(expected[key], float):
            assert type(value) is float, key


def test_doubled_integer_members_come_back_as_floats() -> None:
    result = core.py_get("{GtFe=2}")
    assert result["AtomicMass_u"] == 110.0
    assert type(result["AtomicMass_u"]) is float
    assert result["Aliases"] == ["GtIron", "GtFerrum"]
    assert result["formula"] == "GtFe2"


def test_formula_ignores_the_scope() -> None:
    assert core.py_get("{GtNum=1}", "alloy") == core.py_get("{GtNum=1}")


def test_formula_spacing_does_not_change_the_result() -> None:
    assert core.py_get("{GtA=2,GtB=3}") == core.py_get("{ GtA = 2 , GtB = 3 }")


@pytest.mark.parametrize(
    ("spec", "message"),
    [
        ("{}", "invalid formula: {}"),
        ("{ \u3000 }", "invalid formula: { \u3000 }"),
        (" {} ", "invalid formula:  {} "),
        ("{GtNum}", "invalid formula: {GtNum}"),
        ("{=2}", "invalid formula: {=2}"),
        ("{ \u00a0=2}", "invalid formula: { \u00a0=2}"),
        ("{GtNum=1,}", "invalid formula: {GtNum=1,}"),
        ("{GtNum=1,,GtNum=2}", "invalid formula: {GtNum=1,,GtNum=2}"),
        ("{,GtNum=1}", "invalid formula: {,GtNum=1}"),
        ("  {GtNum 1}", "invalid formula:   {GtNum 1}"),
        ("{GtNum=1;GtA=2}", "formula count '1;GtA=2' is not a non-negative integer"),
        ("{Fe=two}", "formula count 'two' is not a non-negative integer"),
        ("{Fe=-1}", "formula count '-1' is not a non-negative integer"),
        ("{Fe=}", "formula count '' is not a non-negative integer"),
        ("{Fe=  }", "formula count '' is not a non-negative integer"),
        ("{Fe=+}", "formula count '+' is not a non-negative integer"),
        ("{Fe=-}", "formula count '-' is not a non-negative integer"),
        ("{Fe=++1}", "formula count '++1' is not a non-negative integer"),
        ("{Fe=1.5}", "formula count '1.5' is not a non-negative integer"),
        ("{Fe=1e3}", "formula count '1e3' is not a non-negative integer"),
        ("{Fe=1 2}", "formula count '1 2' is not a non-negative integer"),
        ("{Fe=2=3}", "formula count '2=3' is not a non-negative integer"),
        ("{Fe=4294967296}", "formula count '4294967296' is not a non-negative integer"),
        ("{Fe=99999999999999999999999}", "formula count '99999999999999999999999' is not a non-negative integer"),
        ("{Fe=\u0663}", "formula count '\u0663' is not a non-negative integer"),
        ("{Fe=\uff12}", "formula count '\uff12' is not a non-negative integer"),
        ("{Fe= 7x }", "formula count '7x' is not a non-negative integer"),
        ("{GtNoSuch=1}", "formula constituent 'GtNoSuch' not found"),
        ("{ GtNoSuch =1}", "formula constituent 'GtNoSuch' not found"),
        ("{GtNum=1, gt no such=1}", "formula constituent 'gt no such' not found"),
        # the whole formula is parsed before anything is looked up
        ("{GtNoSuch=1, GtNum=x}", "formula count 'x' is not a non-negative integer"),
        ("{GtNoSuch=1, =1}", "invalid formula: {GtNoSuch=1, =1}"),
        ("{GtNoSuch=1, GtNum=1001}", "formula constituent 'GtNoSuch' not found"),
    ],
)
def test_formula_failures_are_key_errors(spec: str, message: str) -> None:
    assert key_error(spec) == message


@pytest.mark.parametrize(
    "spec", ["{GtNum=1001}", "{GtNum=4294967295}", "{GtNum=1, GtNum=1001}", "{GtNum=1, GtNoSuch=1001}"]
)
def test_count_above_limit_is_an_internal_fault(spec: str) -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_get(spec)
    assert caught.value.args == ("resolve_formula: implausibly large count",)


def test_failed_formula_leaves_the_registry_unchanged() -> None:
    before = core.py_get("GtNum")
    for spec in ("{GtNum=2, GtNoSuch=1}", "{GtNum=3, GtNum=x}"):
        with pytest.raises(KeyError):
            core.py_get(spec)
    assert core.py_get("GtNum") == before == stored("GtNum")
    assert not math.isnan(core.py_get("{GtNum=1}")["density"])
