"""py_optimize_alloy: generator vectors, composition rules, estimation, scoring, ranking and the
conversion of its arguments, checked against the plain-Python search of reference/alloy.py."""

from __future__ import annotations

import math
from typing import Any

import pytest
from reference.alloy import DEFAULT_POOL, reference_optimize_alloy

import corvalith._corvalith_core as core

NAN = float("nan")

# Test datasheets: "D" appears at top level and in "Properties" of the base, so it counts twice;
# strings, booleans and a non-object "Properties" are not numeric members.
SHEETS = {
    "AlloyTBase": '{"D": 10, "Properties": {"D": 20, "E": 1.5, "Note": "x"}, "Flag": true, "Name": "b"}',
    "AlloyTAdd1": '{"D": 40, "E": 2}',
    "AlloyTAdd2": '{"D": 70, "Properties": "not an object", "Big": 18446744073709551615}',
    "AlloyTAdd3": '{"D": -5.5, "Properties": {"E": 0.25}}',
}
TEST_POOL = ["AlloyTAdd1", "AlloyTAdd2", "AlloyTAdd3", "AlloyTMissing"]


@pytest.fixture(scope="module", autouse=True)
def test_sheets() -> None:
    for name, text in SHEETS.items():
        core.py_save(name, text, "atom")


def sheet_of(name: str) -> Any:
    try:
        return core.py_data_sheet(name)
    except KeyError:
        return None


def complete(target: dict) -> dict:
    return {"property": target.get("property", ""), "min_value": target.get("min_value"),
            "max_value": target.get("max_value"), "weight": target.get("weight", 1.0)}


def run_both(targets: list[dict], base: str, pool: list[str] | None, n: int, seed: int) -> tuple[list, list]:
    ours = core.py_optimize_alloy(targets, base, pool, n, n, seed)
    theirs = reference_optimize_alloy([complete(t) for t in targets], base, pool, n, n, seed, sheet_of)
    return ours, theirs


def alloying_of(candidate: dict, base: str) -> dict:
    return {name: share for name, share in candidate["composition"].items() if name != base}


def test_seed_zero_first_three_candidates_with_the_default_pool() -> None:
    # A target on a property only scores 0 for all, so the candidates keep their generation order.
    best = core.py_optimize_alloy([{"property": "AtomicMass_u"}], "Fe", n_candidates=3, top_k=10, seed=0)
    assert [list(c["composition"].items()) for c in best] == [
        [("Fe", 0.6319142437066485), ("Mn", 0.17946726494484508), ("Si", 0.18861849134850647)],
        [("Fe", 0.7561507868275494), ("Mn", 0.04856102188103185), ("Mo", 0.19528819129141875)],
        [("Fe", 0.5806923851142685), ("Cr", 0.15767373742986765), ("Mo", 0.14499626725287904),
         ("Mn", 0.11663761020298491)],
    ]
    assert [c["score"] for c in best] == [0.0, 0.0, 0.0]


@pytest.mark.parametrize(
    ("targets", "base", "pool", "seed"),
    [
        ([{"property": "Density_kg_m3", "min_value": 7000.0, "max_value": 8600.0, "weight": 0.001}], "Fe", None, 1),
        ([{"property": "SpecificHeat_J_kgK", "min_value": 440.0}, {"property": "MeltingPoint_K", "max_value": 1900}],
         "Fe", None, 2),
        ([{"property": "D", "min_value": 15.0, "weight": 2.0}], "AlloyTBase", TEST_POOL, 3),
        ([{"property": "E"}, {"property": "D", "max_value": 40.0, "weight": -1.0}], "AlloyTBase", TEST_POOL, 4),
        ([{"property": "D"}], "AlloyTBase", ["AlloyTAdd1", "AlloyTBase", "AlloyTAdd1"], 5),  # base and duplicates
        ([{"property": "D"}], "AlloyTMissing", ["AlloyTAdd1"], 6),  # a base without a datasheet
        ([{"property": "D"}], "AlloyTBase", ["AlloyTAdd2"], 2**64 - 1),
    ],
)
def test_matches_the_plain_python_search(targets: list[dict], base: str, pool: list[str] | None, seed: int) -> None:
    ours, theirs = run_both(targets, base, pool, 400, seed)
    assert ours == theirs
    assert ours


def test_same_seed_same_list() -> None:
    args = ([{"property": "Density_kg_m3", "min_value": 7500.0}], "Fe", None, 500, 50, 12345)
    first = core.py_optimize_alloy(*args)
    assert len(first) == 50
    assert core.py_optimize_alloy(*args) == first


def test_pure_base_candidate() -> None:
    best = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 300, 300, 8)
    pure = [c for c in best if len(c["composition"]) == 1]
    assert pure
    assert all(c["composition"] == {"AlloyTBase": 1.0} for c in pure)
    # Only the base's members: "D" twice (10 and 20 at equal weight), "E" from "Properties".
    assert pure[0]["estimated_properties"] == {"D": 15.0, "E": 1.5}


def test_shares_base_share_and_cap() -> None:
    best = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 3000, 3000, 9)
    capped = 0
    for candidate in best:
        shares = list(alloying_of(candidate, "AlloyTBase").values())
        total = sum(shares)
        assert len(shares) <= 4
        assert total <= 0.5 + 1e-15
        assert candidate["composition"]["AlloyTBase"] >= 0.5 - 1e-15
        assert all(share < 0.2 for share in shares)
        if total < 0.5 - 1e-12:
            assert all(0.0005 <= share for share in shares)
        else:
            capped += 1
    assert capped


def test_base_drawn_from_the_pool_keeps_one_entry_with_the_drawn_share() -> None:
    best = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", ["AlloyTBase", "AlloyTAdd1"], 300, 300, 10)
    drawn = [c for c in best if c["composition"]["AlloyTBase"] < 0.2]
    assert drawn
    for candidate in best:
        assert list(candidate["composition"])[0] == "AlloyTBase"
        assert set(candidate["composition"]) <= {"AlloyTBase", "AlloyTAdd1"}


def test_estimates_weigh_every_numeric_member() -> None:
    # "D" of the base counts at top level and in "Properties"; the missing sheet adds nothing.
    best = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", ["AlloyTAdd1", "AlloyTMissing"], 200, 200, 11)
    for candidate in best:
        composition = candidate["composition"]
        base, add = composition["AlloyTBase"], composition.get("AlloyTAdd1", 0.0)
        expected_d = (10 * base + 20 * base + 40 * add) / (2 * base + add)
        expected_e = (1.5 * base + 2 * add) / (base + add)
        assert candidate["estimated_properties"] == pytest.approx({"D": expected_d, "E": expected_e}, rel=1e-15)


@pytest.mark.parametrize(
    ("target", "score"),
    [
        ({"property": "D"}, lambda estimate: 0.0),
        ({"property": "D", "weight": 7.0}, lambda estimate: 0.0),
        ({"property": "D", "min_value": -100.0, "max_value": 100.0, "weight": 0.5}, lambda estimate: 100.0),
        ({"property": "D", "min_value": -100.0, "weight": 3.0}, lambda estimate: (estimate + 100.0) * 3.0),
        ({"property": "D", "max_value": 100.0}, lambda estimate: 100.0 - estimate),
    ],
)
def test_score_contribution_of_a_target(target: dict, score: Any) -> None:
    best = core.py_optimize_alloy([target], "AlloyTBase", TEST_POOL, 200, 200, 12)
    assert len(best) == 200
    for candidate in best:
        assert candidate["score"] == pytest.approx(score(candidate["estimated_properties"]["D"]), abs=1e-12)


def test_ranked_best_first_and_ties_keep_generation_order() -> None:
    best = core.py_optimize_alloy([{"property": "D", "min_value": 12.0}], "AlloyTBase", TEST_POOL, 500, 500, 13)
    scores = [c["score"] for c in best]
    assert scores == sorted(scores, reverse=True)
    # All-equal scores: a longer run's list starts with the shorter run's, in generation order.
    short = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 10, 10, 13)
    long = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 40, 40, 13)
    assert long[:10] == short


def test_top_k_returns_the_head_of_the_full_ranking() -> None:
    targets = [{"property": "D", "min_value": 12.0}]
    full = core.py_optimize_alloy(targets, "AlloyTBase", TEST_POOL, 2000, 2000, 14)
    assert core.py_optimize_alloy(targets, "AlloyTBase", TEST_POOL, 2000, 5, 14) == full[:5]
    assert len(core.py_optimize_alloy(targets, "AlloyTBase", TEST_POOL, 2000, 10**6, 14)) == len(full)


@pytest.mark.parametrize(
    ("targets", "n_candidates", "top_k"),
    [
        ([{"property": "D"}], 0, 5),
        ([{"property": "D"}], 100, 0),
        ([{"min_value": 0.0}], 100, 5),  # no property: the empty name, which no estimate carries
        ([{"property": 5}], 100, 5),
        ([{"property": "\ud800"}], 100, 5),  # not encodable: swallowed like any failed conversion
        ([{"property": "Nope"}], 100, 5),
        ([{"property": "D", "min_value": 1000.0}], 100, 5),
        ([{"property": "D", "max_value": -1000.0}], 100, 5),
        ([{"property": "D", "max_value": NAN}], 100, 5),  # an unordered maximum drops
        ([{"property": "D"}, {"property": "Nope"}], 100, 5),
    ],
)
def test_empty_results(targets: list[dict], n_candidates: int, top_k: int) -> None:
    assert core.py_optimize_alloy(targets, "AlloyTBase", TEST_POOL, n_candidates, top_k, 15) == []


def test_nan_minimum_keeps_candidates_with_nan_scores() -> None:
    best = core.py_optimize_alloy([{"property": "D", "min_value": NAN}], "AlloyTBase", TEST_POOL, 20, 5, 16)
    plain = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 20, 5, 16)
    assert [c["composition"] for c in best] == [c["composition"] for c in plain]
    assert all(math.isnan(c["score"]) for c in best)


class FloatRaises:
    def __float__(self) -> float:
        raise RuntimeError("no float")


class IndexFive:
    def __index__(self) -> int:
        return 5


class TargetDict(dict):
    pass


@pytest.mark.parametrize(
    ("given", "meaning"),
    [
        ({"property": "D", "min_value": "12"}, {"property": "D"}),
        ({"property": "D", "min_value": None, "max_value": None, "weight": None}, {"property": "D"}),
        ({"property": "D", "max_value": FloatRaises()}, {"property": "D"}),
        ({"property": "D", "weight": "2", "extra": [1]}, {"property": "D"}),
        ({"property": "D", "min_value": 12}, {"property": "D", "min_value": 12.0}),
        ({"property": "D", "min_value": IndexFive()}, {"property": "D", "min_value": 5.0}),
        ({"property": "D", "min_value": True, "weight": 2}, {"property": "D", "min_value": 1.0, "weight": 2.0}),
        (TargetDict(property="D", max_value=40), {"property": "D", "max_value": 40.0}),
    ],
)
def test_target_dict_reading(given: dict, meaning: dict) -> None:
    args = ("AlloyTBase", TEST_POOL, 300, 300, 17)
    assert core.py_optimize_alloy([given], *args) == core.py_optimize_alloy([meaning], *args)


def test_targets_may_be_any_sequence() -> None:
    args = ("AlloyTBase", TEST_POOL, 50, 50, 18)
    expected = core.py_optimize_alloy([{"property": "D"}], *args)
    assert core.py_optimize_alloy(({"property": "D"},), *args) == expected
    assert core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", tuple(TEST_POOL), 50, 50, 18) == expected


@pytest.mark.parametrize("pool", [None, [], (), DEFAULT_POOL])
def test_default_pool(pool: list[str] | None) -> None:
    default = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", DEFAULT_POOL, 50, 50, 19)
    assert core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", pool, 50, 50, 19) == default


def test_keyword_arguments_and_defaults() -> None:
    by_keyword = core.py_optimize_alloy(targets=[{"property": "D"}], base="AlloyTBase", seed=20)
    assert by_keyword == core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", None, 1000, 5, 20)
    assert len(by_keyword) == 5


def test_seed_none_means_unseeded() -> None:
    first = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 50, 50, None)
    second = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", TEST_POOL, 50, 50)
    assert len(first) == len(second) == 50
    assert [c["composition"] for c in first] != [c["composition"] for c in second]


def test_result_shape() -> None:
    best = core.py_optimize_alloy([{"property": "D", "min_value": 0.0}], "AlloyTBase", TEST_POOL, 100, 3, 21)
    assert isinstance(best, list) and len(best) == 3
    for candidate in best:
        assert list(candidate) == ["composition", "estimated_properties", "score"]
        assert all(type(k) is str and type(v) is float for k, v in candidate["composition"].items())
        assert all(type(k) is str and type(v) is float for k, v in candidate["estimated_properties"].items())
        assert type(candidate["score"]) is float
    big = core.py_optimize_alloy([{"property": "D"}], "AlloyTBase", ["AlloyTAdd2"], 50, 50, 21)
    assert any(c["estimated_properties"].get("Big") == float(2**64 - 1) for c in big)


def test_docstring_and_signature() -> None:
    assert core.py_optimize_alloy.__doc__ == (
        "Accelerated twin of `corvalith.optimize.optimize_alloy`.\n\n"
        "`targets` \u2014 list of dicts with keys: property (str), min_value (float|None),\n"
        " max_value (float|None), weight (float).\n"
        "Returns list of dicts: {composition, estimated_properties, score}."
    )
    assert core.py_optimize_alloy.__text_signature__ == (
        "(targets, base, alloying_pool=None, n_candidates=1000, top_k=5, seed=None)"
    )


TARGETS = [{"property": "D"}]


@pytest.mark.parametrize(
    ("args", "kwargs", "exception", "message"),
    [
        ((), {}, TypeError, "py_optimize_alloy() missing 2 required positional arguments: 'targets' and 'base'"),
        ((TARGETS,), {}, TypeError, "py_optimize_alloy() missing 1 required positional argument: 'base'"),
        ((TARGETS, "Fe", None, 1, 1, 1, 1), {}, TypeError,
         "py_optimize_alloy() takes from 2 to 6 positional arguments but 7 were given"),
        ((TARGETS, "Fe"), {"pool": []}, TypeError, "py_optimize_alloy() got an unexpected keyword argument 'pool'"),
        ((TARGETS, "Fe"), {"base": "Fe"}, TypeError, "py_optimize_alloy() got multiple values for argument 'base'"),
        (("D", "Fe"), {}, TypeError,
         "argument 'targets': a 'str' cannot be converted to a list; pass a list or tuple"),
        ((5, "Fe"), {}, TypeError, "argument 'targets': 'int' object cannot be converted to 'Sequence'"),
        (([{"property": "D"}, 5], 5), {}, TypeError, "argument 'targets': 'int' object cannot be converted to 'dict'"),
        ((TARGETS, 5), {}, TypeError, "argument 'base': 'int' object cannot be converted to 'str'"),
        ((TARGETS, "Fe", "Cr"), {}, TypeError,
         "argument 'alloying_pool': a 'str' cannot be converted to a list; pass a list or tuple"),
        ((TARGETS, "Fe", ["Cr", 1]), {}, TypeError,
         "argument 'alloying_pool': 'int' object cannot be converted to 'str'"),
        ((TARGETS, "Fe", None, None), {}, TypeError,
         "argument 'n_candidates': 'NoneType' object cannot be interpreted as an integer"),
        ((TARGETS, "Fe"), {"n_candidates": -1}, OverflowError, "can't convert negative int to unsigned"),
        ((TARGETS, "Fe"), {"n_candidates": 2**64}, OverflowError, "int too big to convert"),
        ((TARGETS, "Fe"), {"top_k": 1.5}, TypeError,
         "argument 'top_k': 'float' object cannot be interpreted as an integer"),
        ((TARGETS, "Fe"), {"top_k": None}, TypeError,
         "argument 'top_k': 'NoneType' object cannot be interpreted as an integer"),
        ((TARGETS, "Fe"), {"seed": -1}, OverflowError, "can't convert negative int to unsigned"),
        ((TARGETS, "Fe"), {"seed": "1"}, TypeError, "argument 'seed': 'str' object cannot be interpreted as an integer"),
        (([], "Fe"), {}, ValueError, "alloy::optimize_alloy: at least one target is required"),
        (([], ""), {}, ValueError, "alloy::optimize_alloy: at least one target is required"),
        ((TARGETS, ""), {}, ValueError, "alloy::optimize_alloy: base element name required"),
    ],
)
def test_messages(args: tuple, kwargs: dict, exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        core.py_optimize_alloy(*args, **kwargs)
    assert str(caught.value) == message
    assert caught.value.args == (message,)
    assert caught.value.__cause__ is None
