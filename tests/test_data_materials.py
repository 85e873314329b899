"""The engine on the bundled real materials: the alloy search, the exporters and Fourier baking on a
stainless steel, alumina and cemented carbide, with values traced back to their datasheets."""

from __future__ import annotations

from pathlib import Path

import pytest

import corvalith._corvalith_core as core
from data_library import tier_sheets

STAINLESS = "Steel, Stainless 304"
ALUMINA = "Aluminum Oxide"
CARBIDE = "Cemented carbide WC-6Co"
BOX = ((0.0, 0.0, 0.0), (0.004, 0.004, 0.004))


def sheet(tier: str, name: str) -> dict:
    return tier_sheets(tier)[name]


def test_the_installed_registry_holds_the_bundled_files() -> None:
    for tier, name in (("alloy", STAINLESS), ("ceramic", ALUMINA), ("composite", CARBIDE)):
        assert core.py_data_sheet(name) == sheet(tier, name), "reinstall the package (make install)"


def test_alloy_search_around_a_real_stainless_steel() -> None:
    # Fe with Cr, Ni, Mn and Si at the shares the search draws: candidates within 2 % of 304's density.
    density = sheet("alloy", STAINLESS)["Density_kg_m3"]
    targets = [{"property": "Density_kg_m3", "min_value": 0.98 * density, "max_value": 1.02 * density}]
    best = core.py_optimize_alloy(targets, "Fe", ["Cr", "Ni", "Mn", "Si"], n_candidates=2000, top_k=5, seed=304)
    assert len(best) == 5
    for candidate in best:
        assert 0.98 * density <= candidate["estimated_properties"]["Density_kg_m3"] <= 1.02 * density
        assert candidate["composition"]["Fe"] >= 0.5


def test_glsl_carries_the_measured_density_and_refractive_index() -> None:
    alumina = sheet("ceramic", ALUMINA)
    text = core.py_export_glsl(ALUMINA)
    assert f"return vec4({alumina['Density_kg_m3']:.6f}, {alumina['RefractiveIndex']:.6f}, 0.000000, 0.000000);" in text


def test_hlsl_of_a_real_alloy(tmp_path: Path) -> None:
    out = core.py_export_hlsl(STAINLESS, str(tmp_path / "steel.hlsl"))
    assert f"{sheet('alloy', STAINLESS)['Density_kg_m3']:.6f}" in Path(out).read_text(encoding="utf-8")


def test_meshes_of_a_cemented_carbide_show_both_phases(tmp_path: Path) -> None:
    obj, mtl = core.py_export_obj(CARBIDE, str(tmp_path / "carbide.obj"), BOX, 0.0002)
    materials = {line.split()[1] for line in Path(mtl).read_text().splitlines() if line.startswith("newmtl")}
    assert materials == {"Co", "WC"}
    assert Path(core.py_export_stl(CARBIDE, str(tmp_path / "carbide.stl"), BOX, 0.0002)).stat().st_size > 84


def test_volumes_of_a_cemented_carbide_hold_only_the_phase_densities(tmp_path: Path) -> None:
    phases = {p["Density_kg_m3"] for p in sheet("composite", CARBIDE)["phase_properties"].values()}
    out = core.py_export_vtk_legacy(CARBIDE, str(tmp_path / "carbide.vtk"), BOX, 0.0002, ["Density_kg_m3"])
    lines = Path(out).read_text().splitlines()
    block = lines.index("SCALARS Density_kg_m3 float 1") + 2
    values = {float(v) for v in lines[block:] if v}
    assert values == phases
    raw = core.py_export_sdf_raw(CARBIDE, str(tmp_path / "carbide.raw"), BOX, 0.0002)
    assert Path(raw).stat().st_size == 20 ** 3 * 4


@pytest.mark.parametrize(("name", "tier"), [(CARBIDE, "composite"), (STAINLESS, "alloy"), (ALUMINA, "ceramic")])
def test_fourier_baking_of_real_materials(name: str, tier: str) -> None:
    data = sheet(tier, name)
    baked = core.py_bake_fourier(name, "Density_kg_m3", BOX, (5, 5, 5), 0.0)
    if "phase_properties" in data:
        phases = [p["Density_kg_m3"] for p in data["phase_properties"].values()]
        assert min(phases) < baked["base_value"] < max(phases)
        assert max(c["amplitude"] for c in baked["coefficients"]) > 0.0
    else:
        assert baked["base_value"] == pytest.approx(data["Density_kg_m3"], rel=1e-12)
        assert all(c["amplitude"] < 1e-9 * data["Density_kg_m3"] for c in baked["coefficients"])


def test_sampling_a_composite_gives_the_phase_mean_at_large_scale() -> None:
    data = sheet("composite", CARBIDE)
    fractions, phases = data["phase_volume_fractions"], data["phase_properties"]
    mean = sum(f * phases[p]["Density_kg_m3"] for p, f in fractions.items()) / sum(fractions.values())
    assert core.py_sample(CARBIDE, "Density_kg_m3") == pytest.approx(mean, rel=1e-12)
    assert core.py_sample(CARBIDE, "Density_kg_m3", at=(0.0005, 0.0005, 0.0005), scale_m=0.001) in {
        p["Density_kg_m3"] for p in phases.values()}


def test_sampling_reads_the_room_temperature_value_and_ignores_the_curves() -> None:
    # A temperature curve is a nested object: neither a sampled property nor part of the Voronoi mean.
    from corvalith import sample

    steel = sheet("alloy", "Steel, Stainless 304L")
    assert isinstance(steel["ThermalConductivity_W_mK_vs_T"], dict)
    assert sample.sample("Steel, Stainless 304L", "ThermalConductivity_W_mK") == steel["ThermalConductivity_W_mK"]
    with pytest.raises(KeyError, match="no numeric property 'ThermalConductivity_W_mK_vs_T'"):
        sample.sample("Steel, Stainless 304L", "ThermalConductivity_W_mK_vs_T")
