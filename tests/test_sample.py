"""py_sample: the homogeneous rule, the Voronoi model's mean and hashed single phases, the scale
rule, every failure text, argument conversion, and a plain-Python phase choice to compare with."""

from __future__ import annotations

import json
import math
import random
import subprocess
import sys

import pytest
from reference import cell_hash

import corvalith._corvalith_core as core

DENSITY = "density"
ORIGIN_CELL = (0.0005, 0.0005, 0.0005)
BELOW_A_CENTIMETRE = math.nextafter(0.01, 0.0)

# Four phases with distinct values, so a sampled value names its phase; "aa" is never chosen
# (its fraction is not a number) and neither is "zero" (fraction 0, except at hash 0).
MIXED_FRACTIONS = {"aa": "1", "b": 1, "c": 2.5, "zero": 0, "d": 0.5}
MIXED_VALUES = {"aa": 10.0, "b": 20.0, "c": 30.0, "zero": 40.0, "d": 50.0}

ENTRIES: dict[str, object] = {
    "SampleTestPlain": {DENSITY: 7.5, "integer": 3, "digits": "7"},
    "SampleTestHomogeneousNamed": {DENSITY: 7.5, "phase_model": "homogeneous", "phase_volume_fractions": {"a": 1}},
    "SampleTestUnknownModel": {DENSITY: 7.5, "phase_model": "layered"},
    "SampleTestModelNumber": {DENSITY: 7.5, "phase_model": 3, "phase_volume_fractions": {"a": 1}},
    "SampleTestModelCase": {DENSITY: 7.5, "phase_model": "Voronoi", "phase_volume_fractions": {"a": 1}},
    "SampleTestArray": [{DENSITY: 7.5}],
    "SampleTestOneToThree": {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 3},
        "phase_properties": {"a": {DENSITY: 2}, "b": {DENSITY: 6}},
    },
    "SampleTestMixed": {
        "phase_model": "voronoi",
        "phase_volume_fractions": MIXED_FRACTIONS,
        "phase_properties": {name: {DENSITY: value} for name, value in MIXED_VALUES.items()},
    },
    "SampleTestHalves": {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 1},
        "phase_properties": {"a": {DENSITY: 1}, "b": {DENSITY: 2}},
    },
    "SampleTestStringFractions": {
        DENSITY: 8.5,
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": "1", "b": "2"},
    },
    "SampleTestNoFractions": {DENSITY: 8.5, "phase_model": "voronoi"},
    "SampleTestEmptyFractions": {"phase_model": "voronoi", "phase_volume_fractions": {}},
    "SampleTestNegativeTotal": {"phase_model": "voronoi", "phase_volume_fractions": {"a": -1, "b": 1}},
    "SampleTestNoPhaseTable": {"phase_model": "voronoi", "phase_volume_fractions": {"a": 1}},
    "SampleTestPhaseNotObject": {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1},
        "phase_properties": {"a": 5},
    },
    "SampleTestPhaseLacksProperty": {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"a": 1, "b": 1},
        "phase_properties": {"a": {DENSITY: 2}, "b": {"mass": 1}},
    },
}


@pytest.fixture(scope="module", autouse=True)
def sample_entries() -> None:
    for name, entry in ENTRIES.items():
        core.py_save(name, json.dumps(entry), "alloy")


def mixed_value_at(point: tuple[float, float, float], cell: float) -> float:
    return MIXED_VALUES[cell_hash.phase_at(MIXED_FRACTIONS, point, cell)]


EVERYWHERE = [
    {},
    {"at": ORIGIN_CELL},
    {"at": (1.0, -2.0, 3.0), "scale_m": 0.001},
    {"at": (0, 0, 0), "scale_m": 5},
    {"scale_m": math.nan},
]


@pytest.mark.parametrize(
    "name",
    ["SampleTestPlain", "SampleTestHomogeneousNamed", "SampleTestUnknownModel", "SampleTestModelNumber",
     "SampleTestModelCase"],
)
@pytest.mark.parametrize("where", EVERYWHERE)
def test_homogeneous_entries_give_their_top_level_number(name: str, where: dict[str, object]) -> None:
    value = core.py_sample(name, DENSITY, **where)
    assert type(value) is float
    assert value == 7.5


def test_integers_come_back_as_floats() -> None:
    value = core.py_sample("SampleTestPlain", "integer")
    assert type(value) is float and value == 3.0


@pytest.mark.parametrize("where", [{}, {"scale_m": 1e-9}, {"at": ORIGIN_CELL, "scale_m": 0.01},
                                   {"at": ORIGIN_CELL, "scale_m": 0.02}, {"at": (9.0, 9.0, 9.0), "scale_m": 1e300}])
def test_weighted_mean_without_a_point_or_at_a_centimetre_and_above(where: dict[str, object]) -> None:
    assert core.py_sample("SampleTestOneToThree", DENSITY, **where) == 5.0


def test_just_below_a_centimetre_gives_single_phases() -> None:
    points = [(i * 0.013, 0.004, -i * 0.007) for i in range(40)]
    values = [core.py_sample("SampleTestOneToThree", DENSITY, at=p, scale_m=BELOW_A_CENTIMETRE) for p in points]
    assert set(values) == {2.0, 6.0}


@pytest.mark.parametrize("scale_m", [None, 0.0, -0.0, -0.5, math.inf, -math.inf, math.nan])
def test_unusable_scales_use_millimetre_cells(scale_m: float | None) -> None:
    rng = random.Random(7)
    for _ in range(200):
        point = (rng.uniform(-0.02, 0.02), rng.uniform(-0.02, 0.02), rng.uniform(-0.02, 0.02))
        assert core.py_sample("SampleTestMixed", DENSITY, at=point, scale_m=scale_m) == mixed_value_at(point, 0.001)


def test_reference_hash_points_get_b_a_b() -> None:
    points = [ORIGIN_CELL, (0.0015, 0.0005, 0.0005), (-0.0005, 0.0005, 0.0005)]
    assert [core.py_sample("SampleTestHalves", DENSITY, at=p) for p in points] == [2.0, 1.0, 2.0]
    assert [cell_hash.phase_at({"a": 1, "b": 1}, p, 0.001) for p in points] == ["b", "a", "b"]


def test_agrees_with_the_plain_phase_choice_on_random_points() -> None:
    rng = random.Random(20240611)
    for _ in range(4000):
        point = tuple(rng.uniform(-0.05, 0.05) for _ in range(3))
        scale = rng.choice([rng.uniform(1e-5, BELOW_A_CENTIMETRE), 10 ** rng.uniform(-9, -2)])
        assert core.py_sample("SampleTestMixed", DENSITY, at=point, scale_m=scale) == mixed_value_at(point, scale)


def test_points_with_the_same_cell_floors_share_their_phase() -> None:
    cell = 0.004
    for corner in range(-10, 10):
        low = core.py_sample("SampleTestMixed", DENSITY, at=(corner * cell + 1e-6, 0.0, 0.001), scale_m=cell)
        high = core.py_sample("SampleTestMixed", DENSITY, at=(corner * cell + 0.0039, 0.0039, 0.0), scale_m=cell)
        assert low == high
        assert low in (20.0, 30.0, 50.0)


def test_phase_choice_is_the_same_in_other_processes() -> None:
    rng = random.Random(3)
    points = [tuple(rng.uniform(-0.01, 0.01) for _ in range(3)) for _ in range(300)]
    code = (
        "import json, sys\n"
        "import corvalith._corvalith_core as core\n"
        "entry, points = json.load(sys.stdin)\n"
        "core.py_save('SampleTestMixed', json.dumps(entry), 'alloy')\n"
        "print(json.dumps([core.py_sample('SampleTestMixed', 'density', at=tuple(p)) for p in points]))\n"
    )
    request = json.dumps([ENTRIES["SampleTestMixed"], points])
    runs = [
        subprocess.run([sys.executable, "-c", code], input=request, capture_output=True, text=True, check=True,
                       timeout=120)
        for _ in range(2)
    ]
    here = [core.py_sample("SampleTestMixed", DENSITY, at=p) for p in points]
    assert json.loads(runs[0].stdout) == json.loads(runs[1].stdout) == here


@pytest.mark.parametrize(
    ("name", "property", "where", "message"),
    [
        ("SampleTestAbsent", DENSITY, {}, "sample::lookup_entry: no datasheet found for 'SampleTestAbsent'"),
        ("sampletestplain", DENSITY, {}, "sample::lookup_entry: no datasheet found for 'sampletestplain'"),
        (" SampleTestPlain", DENSITY, {}, "sample::lookup_entry: no datasheet found for ' SampleTestPlain'"),
        ("SampleTestPlain", "mass", {}, "sample: property 'mass' missing or non-numeric"),
        ("SampleTestPlain", "digits", {"at": ORIGIN_CELL}, "sample: property 'digits' missing or non-numeric"),
        ("SampleTestArray", DENSITY, {}, "sample: property 'density' missing or non-numeric"),
        ("SampleTestStringFractions", "mass", {}, "sample: property 'mass' missing or non-numeric"),
        ("SampleTestNoFractions", DENSITY, {"at": ORIGIN_CELL},
         "voronoi sample: entry missing 'phase_volume_fractions' object"),
        ("SampleTestEmptyFractions", DENSITY, {"at": ORIGIN_CELL}, "voronoi sample: phase_volume_fractions is empty"),
        ("SampleTestStringFractions", DENSITY, {"at": ORIGIN_CELL}, "voronoi sample: no numeric phase fractions"),
        ("SampleTestNegativeTotal", DENSITY, {"at": ORIGIN_CELL}, "voronoi sample: total phase volume must be > 0"),
        ("SampleTestNoPhaseTable", DENSITY, {}, "voronoi sample: entry missing 'phase_properties' object"),
        ("SampleTestNoPhaseTable", DENSITY, {"at": ORIGIN_CELL},
         "voronoi sample: entry missing 'phase_properties' object"),
        ("SampleTestPhaseNotObject", DENSITY, {"at": ORIGIN_CELL}, "voronoi sample: no properties for phase 'a'"),
        ("SampleTestPhaseLacksProperty", DENSITY, {}, "voronoi sample: phase 'b' missing numeric 'density'"),
        ("SampleTestOneToThree", "mass", {"at": ORIGIN_CELL, "scale_m": 0.01},
         "voronoi sample: phase 'a' missing numeric 'mass'"),
    ],
)
def test_failures_are_key_errors_with_their_text(name: str, property: str, where: dict[str, object],
                                                  message: str) -> None:
    with pytest.raises(KeyError) as caught:
        core.py_sample(name, property, **where)
    assert caught.value.args == (message,)


@pytest.mark.parametrize("where", [{}, {"scale_m": 0.5}, {"at": (0.0, 0.0, 0.0), "scale_m": 0.01}])
def test_fractions_without_numbers_fall_back_to_the_top_level_for_the_mean(where: dict[str, object]) -> None:
    assert core.py_sample("SampleTestStringFractions", DENSITY, **where) == 8.5
    assert core.py_sample("SampleTestNoFractions", DENSITY, **where) == 8.5


@pytest.mark.parametrize(
    ("args", "message"),
    [
        (("", DENSITY), "py_sample: name must be non-empty"),
        (("", ""), "py_sample: name must be non-empty"),
        (("SampleTestAbsent", ""), "py_sample: property must be non-empty"),
    ],
)
def test_empty_arguments_are_internal_faults(args: tuple[str, str], message: str) -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_sample(*args)
    assert caught.value.args == (message,)


@pytest.mark.parametrize(
    ("call", "exception", "message"),
    [
        (lambda: core.py_sample("", "", at=[0.0, 0.0, 0.0]), TypeError,
         "argument 'at': 'list' object cannot be converted to 'tuple'"),
        (lambda: core.py_sample("", "", at=(1.0, 2.0, "x")), TypeError, "argument 'at': must be real number, not str"),
        (lambda: core.py_sample("", "", at=(1.0, 2.0, 3.0, 4.0)), ValueError,
         "expected tuple of length 3, but got tuple of length 4"),
        (lambda: core.py_sample("", "", scale_m="0.1"), TypeError, "argument 'scale_m': must be real number, not str"),
        (lambda: core.py_sample("x", 5), TypeError, "argument 'property': 'int' object cannot be converted to 'str'"),
        (lambda: core.py_sample("x"), TypeError, "py_sample() missing 1 required positional argument: 'property'"),
        (lambda: core.py_sample("x", "y", None, None, None), TypeError,
         "py_sample() takes from 2 to 4 positional arguments but 5 were given"),
        (lambda: core.py_sample("x", "y", scale=1.0), TypeError,
         "py_sample() got an unexpected keyword argument 'scale'"),
    ],
)
def test_conversions_fail_before_the_empty_checks(call, exception: type[BaseException], message: str) -> None:
    with pytest.raises(exception) as caught:
        call()
    assert type(caught.value) is exception
    assert str(caught.value) == message


class HasFloat:
    def __float__(self) -> float:
        return 0.0005


def test_numbers_convert_like_float_arguments() -> None:
    by_keyword = core.py_sample(property=DENSITY, name="SampleTestHalves", scale_m=HasFloat(), at=(0, 0, True))
    assert by_keyword == core.py_sample("SampleTestHalves", DENSITY, (0.0, 0.0, 1.0), 0.0005)
    assert core.py_sample("SampleTestHalves", DENSITY, None, None) == 1.5
