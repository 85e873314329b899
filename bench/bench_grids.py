"""Grids as arrays and the .vti writer, for a two-phase material on a 128^3 grid.

- property_grid (and phase_grid) straight into numpy, beside the way there was before: the raw
  volume export read back with numpy.fromfile, transposed to [x, y, z] and, for the property,
  mapped from phase index to value. Both give the same arrays (checked).
- .vti export (compressed binary, phase index and one property) beside the legacy ASCII VTK export
  of the same fields: time and file size.
"""

from __future__ import annotations

import json
import sys
import tempfile
from pathlib import Path

import numpy

from corvalith import export, sample
from corvalith.get import Save
from timing import median_time

N = 128
RUNS = 3
NAME = "BenchGridsTwoPhase"
VOXEL = 1.0 / N
BOUNDS = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
DENSITY = {"matrix": 2700.0, "particle": 7874.25}


def save_material() -> None:
    Save(NAME, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"matrix": 0.7, "particle": 0.3},
        "phase_properties": {phase: {"Density_kg_m3": value} for phase, value in DENSITY.items()},
    }, "composite")


def through_raw_file(path: Path) -> tuple[numpy.ndarray, numpy.ndarray]:
    """Phase indices and densities indexed [x, y, z], by way of the raw export."""
    export.export_sdf_raw(NAME, path, BOUNDS, VOXEL)
    shape = json.loads(path.with_suffix(".json").read_text())["shape_xyz"]
    phases = numpy.fromfile(path, dtype="<f4").reshape(shape[::-1]).transpose(2, 1, 0).astype(numpy.uint32)
    return phases, numpy.array([DENSITY[name] for name in sorted(DENSITY)])[phases]


def line(label: str, ours: float, baseline: float, baseline_label: str) -> None:
    print(f"{label}: ours {ours * 1e3:8.1f} ms | {baseline_label} {baseline * 1e3:8.1f} ms "
          f"(baseline/ours {baseline / ours:6.1f}x)")


def main() -> int:
    save_material()
    print(f"{N}^3 voxels, two phases, median of {RUNS} runs")
    with tempfile.TemporaryDirectory() as directory:
        base = Path(directory)
        raw = base / "volume.raw"

        grid_time, density = median_time(lambda: sample.property_grid(NAME, "Density_kg_m3", BOUNDS, VOXEL), RUNS)
        phase_time, (phases, _) = median_time(lambda: sample.phase_grid(NAME, BOUNDS, VOXEL), RUNS)
        raw_time, (raw_phases, raw_density) = median_time(lambda: through_raw_file(raw), RUNS)
        line("property_grid             ", grid_time, raw_time, "raw export + fromfile + lookup")
        line("phase_grid                ", phase_time, raw_time, "raw export + fromfile + lookup")
        same = numpy.array_equal(density, raw_density) and numpy.array_equal(phases, raw_phases)

        vti, vtk = base / "volume.vti", base / "volume.vtk"
        vti_time = median_time(lambda: export.export_vti(NAME, vti, BOUNDS, VOXEL, ["Density_kg_m3"]), RUNS)[0]
        vtk_time = median_time(lambda: export.export_vtk_legacy(NAME, vtk, BOUNDS, VOXEL, ["Density_kg_m3"]), RUNS)[0]
        vti_size, vtk_size = vti.stat().st_size, vtk.stat().st_size
        line(".vti export, one property ", vti_time, vtk_time, "legacy VTK")
        print(f".vti size: {vti_size / 1e6:8.2f} MB | legacy VTK {vtk_size / 1e6:8.2f} MB "
              f"(legacy/vti {vtk_size / vti_size:6.1f}x)")
        if not same:
            print("property_grid or phase_grid differ from the raw export read back", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
