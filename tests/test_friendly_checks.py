"""Mistakes that used to pass without a word: each is now an exception or a warning that says
what happened and what to pass."""

from __future__ import annotations

from collections.abc import Callable
from pathlib import Path

import pytest

from corvalith import export, fourier, get, optimize, protein, sample

BOX = ((0.0, 0.0, 0.0), (0.002, 0.002, 0.002))
INVERTED = ((1.0, 1.0, 1.0), (0.0, 0.0, 0.0))
TIERS = ("subatomic, atom, molecule, alloy, ceramic, composite, amino_acid, protein, cell, cell_component, "
         "nucleic_acid, biomaterial")
REVERSED_X = ("bounds: the maximum corner (1.0, 1.0, 1.0) is below the minimum corner (2.0, 0.0, 0.0) on the x axis "
              "(1.0 < 2.0); pass ((x0, y0, z0), (x1, y1, z1)) with x1 >= x0, y1 >= y0 and z1 >= z0")
REVERSED_Z = ("bounds: the maximum corner (0.0, 0.0, 0.0) is below the minimum corner (0.0, 0.0, 1.0) on the z axis "
              "(0.0 < 1.0); pass ((x0, y0, z0), (x1, y1, z1)) with x1 >= x0, y1 >= y0 and z1 >= z0")
SCALE = ("scale_m must be a positive finite length in metres (such as 0.001), or None for the voxel size, got {!r}")
SQUARE = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)]


@pytest.mark.parametrize("call, message", [
    (lambda d: export.export_stl("Fe", d / "fe.stl", ((2, 0, 0), (1, 1, 1)), 0.1), REVERSED_X),
    (lambda d: export.export_vti("Fe", d / "fe.vti", ((0, 0, 1), (0, 0, 0)), 0.1), REVERSED_Z),
    (lambda d: sample.property_grid("Fe", "Density_kg_m3", ((2, 0, 0), (1, 1, 1)), 0.1), REVERSED_X),
    (lambda d: fourier.bake_fourier("Fe", "Density_kg_m3", ((0, 0, 1), (0, 0, 0)), (2, 2, 2)), REVERSED_Z),
    (lambda d: export.export_obj("Fe", d / "fe.obj", BOX, 0.0),
     "voxel_size must be a positive finite length in metres (such as 0.001), got 0.0"),
    (lambda d: fourier.bake_fourier("Fe", "Density_kg_m3", BOX, (2, 0, 2)), "grid_size must be at least 1, got 0"),
    (lambda d: sample.sample("Fe", "Density_kg_m3", (0, 0, 0), scale_m=-1), SCALE.format(-1.0)),
    (lambda d: sample.sample("Fe", "Density_kg_m3", (0, 0, 0), scale_m=0), SCALE.format(0.0)),
    (lambda d: sample.phase_grid("Fe", BOX, 0.001, scale_m=float("nan")), SCALE.format(float("nan"))),
    (lambda d: export.export_sdf_raw("Fe", d / "fe.raw", BOX, 0.001, scale_m=float("inf")), SCALE.format(float("inf"))),
    (lambda d: protein.kabsch_rmsd(SQUARE, [(0, 0, 0), (1, float("nan"), 0), (1, 1, 0)]),
     "b[1] holds a NaN or infinite coordinate: [1, nan, 0]; every coordinate must be a finite number"),
    (lambda d: protein.kabsch_rmsd([(float("inf"), 0, 0), *SQUARE[1:]], SQUARE),
     "a[0] holds a NaN or infinite coordinate: [inf, 0, 0]; every coordinate must be a finite number"),
    (lambda d: optimize.optimize_alloy([{"property": "Density_kg_m3"}], alloying_pool=["Cr", "Fe"]),
     "alloying_pool holds the base 'Fe'; leave it out: the base takes the share the alloying elements leave"),
])
def test_silent_mistakes_are_value_errors_saying_what_to_pass(tmp_path: Path, call: Callable[[Path], object],
                                                              message: str) -> None:
    with pytest.raises(ValueError) as caught:
        call(tmp_path)
    assert caught.value.args == (message,)
    assert list(tmp_path.iterdir()) == []


def test_a_flat_axis_is_still_one_slice() -> None:
    assert sample.property_grid("Fe", "Density_kg_m3", ((0, 0, 0.001), (0.002, 0.002, 0.001)), 0.001).shape == (2, 2, 1)


def test_a_name_differing_only_in_case_is_saved_under_the_saved_one(tmp_path: Path) -> None:
    get.Save("Checks lab steel", {"Density_kg_m3": 7800.0}, "alloy", persist_to=tmp_path)
    with pytest.warns(UserWarning) as caught:
        replaced = get.Save("CHECKS LAB STEEL", {"Density_kg_m3": 7900.0}, "alloys", persist_to=tmp_path)
    assert [str(w.message) for w in caught] == [
        "'CHECKS LAB STEEL' differs from the saved entry 'Checks lab steel' only in case; "
        "saved as 'Checks lab steel', replacing it"]
    assert replaced == {"Density_kg_m3": 7800.0}
    assert get.Get("checks lab steel") == {"Density_kg_m3": 7900.0}
    assert [p.name for p in (tmp_path / "alloy").iterdir()] == ["Checks lab steel.json"]
    assert [n for n in get.entries("alloy") if n.lower() == "checks lab steel"] == ["Checks lab steel"]


def test_the_alloy_search_warns_of_pool_elements_without_a_target_property(monkeypatch: pytest.MonkeyPatch) -> None:
    get.Save("ChecksInert", {"Symbol": "Xx", "MeltingPoint_K": 10.0}, "atom")
    with pytest.warns(UserWarning) as caught:
        best = optimize.optimize_alloy([{"property": "Density_kg_m3"}], alloying_pool=["Cr", "ChecksInert"],
                                       n_candidates=50, seed=3)
    assert [str(w.message) for w in caught] == [
        "alloying elements without 'Density_kg_m3' count for nothing in its estimate: ChecksInert"]
    assert best


@pytest.mark.parametrize("target, candidates, reason", [
    ({"property": "Density_kg_m3", "max_value": 100.0}, 100,
     "no alloy can meet the target on 'Density_kg_m3': the estimate, an average of the element values, "
     "stays between 2330.0 and 10220.0"),
    ({"property": "Density_kg_m3", "min_value": 7000.0, "max_value": 7000.001}, 20,
     "none of the 20 candidates met every target; pass a larger n_candidates, or wider min_value and max_value"),
])
def test_an_alloy_search_that_keeps_nothing_says_why(target: dict[str, float], candidates: int, reason: str) -> None:
    with pytest.warns(UserWarning) as caught:
        assert optimize.optimize_alloy([target], n_candidates=candidates, seed=1) == []
    assert [str(w.message) for w in caught] == [reason]


def test_load_reports_datasheets_in_folders_it_never_reads(tmp_path: Path) -> None:
    files = ["aloy/a.json", "metals/b.json", "alloy/old/c.json", "alloy/old/deeper/d.JSON", "e.json",
             "alloy/kept.json", "notes/readme.txt"]
    for name in files:
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text('{"Density_kg_m3": 1.0}')
    report = get.load(tmp_path)
    nested = "in a folder inside the tier folder 'alloy'; datasheets go directly in it"
    assert [(Path(s.path).relative_to(tmp_path).as_posix(), s.reason) for s in report.skipped] == [
        ("alloy/old/c.json", nested),
        ("alloy/old/deeper/d.JSON", nested),
        ("aloy/a.json", f"in the folder 'aloy', which names no tier (did you mean 'alloy'?); tiers: {TIERS}"),
        ("e.json", f"not in a tier folder; datasheets go in <folder>/<tier>/, tiers: {TIERS}"),
        ("metals/b.json", f"in the folder 'metals', which names no tier; tiers: {TIERS}"),
    ]
    assert [entry.name for entry in report.loaded] == ["kept"]
