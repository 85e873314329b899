"""Every native function called with random arguments: wrong types, NaN and infinities, huge and
negative numbers, grids too large to hold, empty strings, lone surrogates, deeply nested JSON.
Only ordinary Python exceptions may come out: never SystemError, never a C++ library's text, and
InternalFault only for the documented checks.

Short by default; CORVALITH_FUZZ_EXAMPLES=<n> runs n examples per function instead."""

from __future__ import annotations

import json
import math
import os
import re
from collections.abc import Callable
from pathlib import Path
from typing import Any

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import corvalith._corvalith_core as core

EXAMPLES = int(os.environ.get("CORVALITH_FUZZ_EXAMPLES", "40"))
FUZZ_SETTINGS = settings(max_examples=EXAMPLES, deadline=None, database=None,
                         suppress_health_check=[HealthCheck.function_scoped_fixture, HealthCheck.too_slow])

# The internal faults the module documents (empty names, a voxel size that is not positive, an
# absurd formula count); anything else surfacing as InternalFault is a broken invariant.
DOCUMENTED_FAULTS = {
    "py_get: spec must be non-empty",
    "py_save: name must be non-empty",
    "py_save: tier_str must be non-empty",
    "py_sample: name must be non-empty",
    "py_sample: property must be non-empty",
    "py_data_sheet: name must be non-empty",
    "py_export_glsl: name must be non-empty",
    "build_backbone: sequence must be non-empty",
    "build_backbone_from_entry: name must be non-empty",
    "voxel_phase_map: voxel_size must be positive",
    "voxel_sample: name must be non-empty",
    "voxel_sample: property must be non-empty",
    "voxel_sample: voxel_size must be positive",
    "resolve_formula: implausibly large count",
}
# What the C++ standard library says when it throws: such text must never reach a user.
CPP_TEXT = re.compile(r"std::|vector::|basic_string|::_M_|bad_alloc|bad_array|length_error|out_of_range|"
                      r"bad_variant|bad_optional|map::at|stoi|stod|unordered_map|Resource temporarily")

# --- Values ---------------------------------------------------------------------------------------

SPECIAL_FLOATS = st.sampled_from([0.0, -0.0, math.nan, math.inf, -math.inf, 1e308, -1e308, 5e-324, 1e-300])
FLOATS = st.one_of(SPECIAL_FLOATS, st.floats(allow_nan=True, allow_infinity=True), st.floats(-10, 10))
HUGE_INTS = st.sampled_from([-(2**63) - 1, -(2**63), -1, 2**31, 2**32, 2**62, 2**63, 2**64 - 1, 2**64, 10**30])
INTS = st.one_of(st.integers(-5, 50), HUGE_INTS)
# Lone surrogates cannot be encoded as UTF-8: every str parameter must refuse them cleanly.
TEXT = st.one_of(
    st.text(max_size=12),
    st.sampled_from(["", " ", "\ud800", "a\udfffb", "\x00", "Fe", "fe", "{Fe}", "{Fe2O3}", "{Fe99999999999}", "{",
                     "}", "atom", "ATOM", "alloy", "Ubiquitin", "FzSteel", "FzDuo", "Å", "\u0130", "{Fe}{C}"]),
)
SCALARS = st.one_of(st.none(), st.booleans(), INTS, FLOATS, TEXT, st.binary(max_size=4))
ANY = st.recursive(SCALARS, lambda inner: st.one_of(st.lists(inner, max_size=4), st.tuples(inner, inner, inner),
                                                   st.dictionaries(TEXT, inner, max_size=3)), max_leaves=8)


class ClaimsHugeLength:
    """A sequence that says it holds more items than memory can."""

    def __len__(self) -> int:
        return 2**62

    def __getitem__(self, index: int) -> float:
        if index >= 3:
            raise IndexError(index)
        return 0.0


def sequences_of(item: st.SearchStrategy[Any], max_size: int = 6) -> st.SearchStrategy[Any]:
    return st.one_of(st.lists(item, max_size=max_size), st.lists(item, max_size=max_size).map(tuple),
                     st.just(range(2**62)), st.builds(ClaimsHugeLength), ANY)


# Extents and voxel sizes whose ratio is at most a few voxels per axis or far beyond anything that
# can be held, never in between: a grid either fits in a moment or is refused before allocation.
EXTENTS = st.sampled_from([0.0, 0.5, 1.0, 3.0, -2.0, math.nan, math.inf, -math.inf, 1e300, -1e300])
VOXEL_SIZES = st.one_of(st.sampled_from([0.5, 1.0, 2.0, 0.0, -1.0, math.nan, math.inf, 1e-300, 5e-324]), ANY)
CORNERS = st.tuples(EXTENTS, EXTENTS, EXTENTS)
BOUNDS = st.one_of(st.tuples(st.just((0.0, 0.0, 0.0)), CORNERS), st.tuples(CORNERS, CORNERS), ANY)
POINTS = st.one_of(st.none(), st.tuples(FLOATS, FLOATS, FLOATS), ANY)
# Fourier grids: a few cells per axis, or counts nothing could hold.
GRID_COUNTS = st.sampled_from([0, 1, 2, 3, -1, 2**40, 2**63, 2**64 - 1, 2**64])
GRID_SIZES = st.one_of(st.tuples(GRID_COUNTS, GRID_COUNTS, GRID_COUNTS), ANY)
# Relative paths below the test's own folder, some with a NUL or a doubled extension.
PATHS = st.one_of(
    st.sampled_from(["out.stl", "o.obj", "x.mtl", "v.raw", "v.json", "d/e/f.vtk", "a\x00b", "", ".", "noext",
                     "\ud800.raw", "s.hlsl"]),
    st.text(alphabet="abc.\x00_", min_size=1, max_size=8).map(lambda name: "f_" + name),
    st.none(), INTS,
)
NAMES = st.one_of(st.sampled_from(["Fe", "FzSteel", "FzDuo", "FzOdd", "Ubiquitin", "", "\ud800", "Missing"]), TEXT)
TIERS = st.one_of(st.sampled_from(["alloy", "ALLOY", "atom", "protein", "", "nope", "\ud800"]), ANY)
PROPERTIES = st.one_of(st.sampled_from(["Density_kg_m3", "IOR", "", "Missing", "\ud800"]), ANY)
STRINGS = st.one_of(st.none(), sequences_of(PROPERTIES))


def json_documents() -> st.SearchStrategy[str]:
    leaves = st.one_of(st.none(), st.booleans(), st.integers(), st.floats(allow_nan=False), st.text(max_size=6))
    # Symbols and aliases are left out: a random one could take over a name other tests look up.
    keys = st.one_of(st.sampled_from(["phase_volume_fractions", "phase_model", "phase_properties", "Properties",
                                      "Density_kg_m3", "residues", "Residues", "phi", "psi", "residue"]),
                     st.text(max_size=6).filter(lambda key: key.lower() not in {"symbol", "aliases"}))
    documents = st.recursive(leaves, lambda inner: st.one_of(st.lists(inner, max_size=4),
                                                             st.dictionaries(keys, inner, max_size=4)), max_leaves=12)
    deep = st.integers(100, 100_000).map(lambda depth: "[" * depth + "]" * depth)
    return st.one_of(documents.map(json.dumps), deep, st.sampled_from(["", "{", "{} x", "\ufeff{}", "NaN", "1e400"]),
                     TEXT)


TARGETS = sequences_of(st.one_of(
    st.fixed_dictionaries({"property": PROPERTIES}, optional={"target": ANY, "weight": ANY, "minimize": ANY,
                                                               "mode": ANY}),
    ANY,
))
PHI_PSI = sequences_of(st.one_of(st.tuples(FLOATS, FLOATS), ANY), max_size=12)
POINT_LISTS = sequences_of(st.one_of(st.tuples(FLOATS, FLOATS, FLOATS), ANY))

# Each function's parameters in order, with the values each may take (any value as well).
PARAMETERS: dict[str, list[tuple[str, st.SearchStrategy[Any]]]] = {
    "py_get": [("spec", NAMES), ("scope_str", st.one_of(st.none(), TIERS))],
    "py_save": [("name", NAMES.map(lambda n: "FzSave" + n if isinstance(n, str) and n else n)),
                ("data_json", json_documents()), ("tier_str", TIERS)],
    "py_sample": [("name", NAMES), ("property", PROPERTIES), ("at", POINTS), ("scale_m", st.one_of(st.none(), FLOATS))],
    "py_data_sheet": [("name", NAMES)],
    "py_list_tiers": [],
    "py_export_glsl": [("name", NAMES)] + [(flag, st.one_of(st.booleans(), ANY)) for flag in
                                           ("include_density", "include_ior", "include_sss", "include_caustic")],
    "py_kabsch_rmsd": [("a", POINT_LISTS), ("b", POINT_LISTS)],
    "py_build_backbone": [("sequence", st.one_of(st.text(max_size=12), TEXT)), ("phi_psi_deg", PHI_PSI)],
    "py_build_backbone_from_entry": [("entry_name", NAMES)],
    "py_ramachandran_region": [("phi_deg", FLOATS), ("psi_deg", FLOATS)],
    # Few candidates, any number kept: the search costs one step per candidate.
    "py_optimize_alloy": [("targets", TARGETS), ("base", NAMES), ("alloying_pool", st.one_of(st.none(), STRINGS)),
                          ("n_candidates", st.one_of(st.integers(-3, 30), st.sampled_from([-(2**63), 2**64]))),
                          ("top_k", INTS), ("seed", st.one_of(st.none(), INTS))],
    "py_export_hlsl": [("name", NAMES), ("out_path", PATHS), ("properties", STRINGS)],
    "py_export_sdf_raw": [("name", NAMES), ("out_path", PATHS), ("bounds", BOUNDS), ("voxel_size", VOXEL_SIZES),
                          ("scale_m", st.one_of(st.none(), FLOATS)),
                          ("mode", st.one_of(st.sampled_from(["phase", "occupancy", ""]), TEXT))],
    "py_export_vtk_legacy": [("name", NAMES), ("out_path", PATHS), ("bounds", BOUNDS), ("voxel_size", VOXEL_SIZES),
                             ("properties", STRINGS), ("scale_m", st.one_of(st.none(), FLOATS))],
    "py_export_stl": [("name", NAMES), ("out_path", PATHS), ("bounds", BOUNDS), ("voxel_size", VOXEL_SIZES),
                      ("scale_m", st.one_of(st.none(), FLOATS)), ("binary", st.one_of(st.booleans(), ANY))],
    "py_export_obj": [("name", NAMES), ("obj_path", PATHS), ("bounds", BOUNDS), ("voxel_size", VOXEL_SIZES),
                      ("scale_m", st.one_of(st.none(), FLOATS))],
    "py_bake_fourier": [("entry_name", NAMES), ("property", PROPERTIES), ("bounds", BOUNDS),
                        ("grid_size", GRID_SIZES), ("truncate_threshold", FLOATS)],
    "is_native_backend": [],
    "version_native": [],
}


@st.composite
def calls(draw: st.DrawFn, function: str) -> tuple[list[Any], dict[str, Any]]:
    """Arguments for one call: mostly well-shaped, sometimes any value, sometimes too many or a
    stray keyword; the binder must refuse the malformed ones with TypeError."""
    params = PARAMETERS[function]
    count = draw(st.integers(0, len(params) + 1))
    values = [draw(strategy if draw(st.integers(0, 4)) else ANY) for _, strategy in params[:count]]
    if count > len(params):
        values.append(draw(ANY))
    # Some of the parameters given by keyword instead.
    by_keyword = draw(st.integers(0, len(values))) if values else 0
    positional = values[: len(values) - by_keyword]
    keywords = {name: value for (name, _), value in zip(params[len(positional):], values[len(positional):])}
    if draw(st.integers(0, 9)) == 0:
        keywords[draw(st.sampled_from(["bogus", params[0][0] if params else "x"]))] = draw(ANY)
    return positional, keywords


def check_call(function: Callable[..., Any], args: list[Any], kwargs: dict[str, Any]) -> None:
    try:
        function(*args, **kwargs)
    except core.InternalFault as fault:
        assert str(fault) in DOCUMENTED_FAULTS, f"undocumented internal fault: {fault!r}"
    except SystemError as error:
        pytest.fail(f"SystemError: {error!r}")
    except Exception as error:  # noqa: BLE001 - every ordinary exception is fine, if its text is ours
        assert not CPP_TEXT.search(str(error)), f"C++ text reached Python: {error!r}"


@pytest.fixture(scope="module", autouse=True)
def fuzz_entries() -> None:
    core.py_save("FzSteel", json.dumps({"Density_kg_m3": 7850, "IOR": 1.5}), "alloy")
    core.py_save("FzDuo", json.dumps({"phase_volume_fractions": {"a": 1, "b": 2}, "Density_kg_m3": 1}), "alloy")
    core.py_save("FzOdd", json.dumps({"phase_volume_fractions": {"a": -1, "b": "x", "c": 1e308, "d": None},
                                      "phase_model": "unknown", "phase_properties": {"a": [], "b": {"IOR": "x"}}}),
                 "alloy")


@pytest.mark.parametrize("function", sorted(PARAMETERS))
def test_random_arguments_raise_only_ordinary_exceptions(
    function: str, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    monkeypatch.chdir(tmp_path)  # every output path is relative: files land here

    @FUZZ_SETTINGS
    @given(call=calls(function))
    def run(call: tuple[list[Any], dict[str, Any]]) -> None:
        check_call(getattr(core, function), *call)

    run()


def test_the_table_covers_every_native_function() -> None:
    assert sorted(PARAMETERS) == sorted(name for name in core.__all__ if name != "__version__")
