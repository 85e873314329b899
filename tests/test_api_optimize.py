"""corvalith.optimize.optimize_alloy against its native twin, and the checks made before a search."""

from __future__ import annotations

from collections.abc import Mapping
from types import MappingProxyType
from typing import Any

import numpy as np
import pytest

import corvalith._corvalith_core as core
from corvalith.optimize import optimize_alloy

DENSITY = {"property": "Density_kg_m3", "min_value": 7000.0, "max_value": 8000.0, "weight": 2.0}


@pytest.mark.parametrize(
    ("targets", "kwargs", "twin_args"),
    [
        ([DENSITY], {"seed": 0}, ("Fe", None, 1000, 5, 0)),
        ([DENSITY, {"property": "MeltingPoint_K", "min_value": 1700}], {"seed": 3, "top_k": 10},
         ("Fe", None, 1000, 10, 3)),
        ([{"property": "Density_kg_m3"}], {"base": "Cu", "alloying_pool": ["Ni", "Al"], "n_candidates": 50, "seed": 9},
         ("Cu", ["Ni", "Al"], 50, 5, 9)),
        ([DENSITY], {"alloying_pool": [], "seed": 2**64 - 1, "n_candidates": 0}, ("Fe", None, 0, 5, 2**64 - 1)),
        ([{"property": "Density_kg_m3", "max_value": 100}], {"seed": 1}, ("Fe", None, 1000, 5, 1)),
    ],
)
def test_optimize_alloy_returns_what_the_twin_returns(
    targets: list[dict[str, Any]], kwargs: dict[str, Any], twin_args: tuple[Any, ...]
) -> None:
    twin = core.py_optimize_alloy(targets, *twin_args)
    if twin or kwargs.get("n_candidates") == 0:
        assert optimize_alloy(targets, **kwargs) == twin
    else:  # an empty search also says why
        with pytest.warns(UserWarning):
            assert optimize_alloy(targets, **kwargs) == twin


def test_optimize_alloy_takes_numpy_values_and_mappings() -> None:
    target: Mapping[str, Any] = MappingProxyType(
        {"property": "Density_kg_m3", "min_value": np.float32(7000.0), "max_value": np.int64(8000), "weight": None}
    )
    expected = core.py_optimize_alloy([{"property": "Density_kg_m3", "min_value": 7000.0, "max_value": 8000.0}],
                                      "Fe", ("Cr", "Ni"), 200, 3, 5)
    found = optimize_alloy((target,), "Fe", np.array(["Cr", "Ni"]).tolist(), np.int64(200), np.uint8(3), np.int64(5))
    assert found == expected


@pytest.mark.parametrize(
    ("targets", "kwargs", "exception", "message"),
    [
        ([], {}, ValueError, "targets must hold at least one target, such as {'property': 'Density_kg_m3', 'max_value': 8000}"),
        ({"property": "Density_kg_m3"}, {}, TypeError, "targets must be a list of dicts, not dict"),
        (["Density_kg_m3"], {}, TypeError,
         "targets[0] must be a dict with the keys property, min_value, max_value, weight, not str"),
        ([DENSITY, {"property": "Density_kg_m3", "max": 1}], {}, ValueError,
         "targets[1] has the unknown key 'max'; a target's keys are: property, min_value, max_value, weight"),
        ([{"min_value": 1}], {}, ValueError, "targets[0] needs a 'property', such as 'Density_kg_m3'"),
        ([{"property": ""}], {}, ValueError, "targets[0]['property'] must not be empty: pass a name such as 'Density_kg_m3'"),
        ([{"property": "Density_kg_m3", "min_value": "high"}], {}, TypeError, "targets[0]['min_value'] must be a number, not str"),
        ([{"property": "Density_kg_m3", "weight": float("nan")}], {}, ValueError,
         "targets[0]['weight'] must be a finite number, got nan"),
        ([{"property": "Density_kg_m3", "min_value": 9, "max_value": 3}], {}, ValueError,
         "targets[0] has min_value 9.0 above max_value 3.0: no alloy can meet it"),
        ([DENSITY], {"base": "Iorn"}, KeyError, "unknown name: 'Iorn' (did you mean 'Fe'?)"),
        ([DENSITY], {"base": ""}, ValueError, "base must not be empty: pass a name such as 'Fe'"),
        ([DENSITY], {"alloying_pool": ["Cr", "Nickel"]}, KeyError, "unknown name: 'Nickel' (did you mean 'Ni'?)"),
        ([DENSITY], {"alloying_pool": "CrNi"}, TypeError, "alloying_pool must be a list of element names, not str"),
        ([DENSITY], {"n_candidates": -1}, ValueError, "n_candidates must be at least 0, got -1"),
        ([DENSITY], {"top_k": 2.0}, TypeError, "top_k must be an integer, not float"),
        ([DENSITY], {"seed": 2**64}, ValueError, f"seed must be below 2**64, got {2**64}"),
    ],
)
def test_optimize_alloy_failures(
    targets: Any, kwargs: dict[str, Any], exception: type[Exception], message: str
) -> None:
    with pytest.raises(exception) as caught:
        optimize_alloy(targets, **kwargs)
    assert str(caught.value) == str(exception(message))


def test_a_target_no_element_can_estimate_is_refused() -> None:
    """Otherwise every candidate is dropped and the search silently returns nothing."""
    numeric = set()
    for element in ("Cu", "Ni", "Al"):
        numeric |= {k for k, v in core.py_data_sheet(element).items() if type(v) in (int, float)}
    with pytest.raises(KeyError) as caught:
        optimize_alloy([{"property": "Densty_kg_m3"}], "Cu", ["Ni", "Al"])
    assert caught.value.args[0] == (
        "no numeric property 'Densty_kg_m3' in the base and alloying elements (did you mean 'Density_kg_m3'?); "
        f"numeric properties there: {', '.join(sorted(numeric))}"
    )
