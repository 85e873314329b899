"""Volume exports of a two-phase material on a 128^3 grid: the raw float32 volume with its sidecar,
and the legacy VTK file with the phase block and one property block.

Each is timed beside a numpy implementation of the same output (phase choice by hashed cells,
x-fastest order, same number texts; its bytes are checked equal to ours) and beside merely
writing the same number of bytes from Python.
"""

from __future__ import annotations

import json
import sys
import tempfile
from pathlib import Path

import numpy

import corvalith._corvalith_core as core
from timing import median_time, write_only

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from reference import cell_hash  # noqa: E402

N = 128
RUNS = 3
NAME = "BenchTwoPhase"
VOXEL = 1.0 / N  # exact, so every axis gets N voxels and every cell is one voxel
BOUNDS = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
FRACTIONS = {"matrix": 0.7, "particle": 0.3}
DENSITY = {"matrix": 2700.0, "particle": 7874.25}


def save_material() -> None:
    entry = {
        "phase_model": "voronoi",
        "phase_volume_fractions": FRACTIONS,
        "phase_properties": {phase: {"Density_kg_m3": value} for phase, value in DENSITY.items()},
    }
    core.py_save(NAME, json.dumps(entry), "composite")


# --- numpy implementation of the same files -------------------------------------------------------


def numpy_phases() -> numpy.ndarray:
    """Phase indices indexed [z, y, x], as the files order voxels (x fastest)."""
    cells = numpy.floor(((numpy.arange(N) + 0.5) * VOXEL + 0.0) / VOXEL)
    hashes = cell_hash.cell_hashes(cells, cells, cells)
    return cell_hash.pick_phases(hashes, [FRACTIONS[name] for name in sorted(FRACTIONS)]).T


def numpy_raw(out: Path) -> None:
    phases = numpy_phases()
    out.write_bytes(phases.astype("<f4").tobytes())
    sidecar = {
        "bounds": [list(BOUNDS[0]), list(BOUNDS[1])], "dtype": "float32", "layout": "x-fastest", "mode": "phase",
        "name": NAME, "phase_names": sorted(FRACTIONS), "shape_xyz": [N, N, N], "voxel_size_m": VOXEL,
    }
    out.with_suffix(".json").write_text(json.dumps(sidecar, indent=2, sort_keys=True, ensure_ascii=False),
                                        encoding="utf-8")


def numpy_vtk(out: Path) -> None:
    phases = numpy_phases().ravel()
    density = numpy.array([DENSITY[n] for n in sorted(FRACTIONS)])[phases]
    header = (
        f"# vtk DataFile Version 3.0\ncorvalith {NAME}\nASCII\nDATASET STRUCTURED_POINTS\n"
        f"DIMENSIONS {N} {N} {N}\nORIGIN 0 0 0\nSPACING {VOXEL} {VOXEL} {VOXEL}\nPOINT_DATA {N**3}\n"
        "SCALARS phase_id int 1\nLOOKUP_TABLE default\n"
    )
    parts = [header, "\n".join(map(str, phases.tolist())), "\nSCALARS Density_kg_m3 float 1\nLOOKUP_TABLE default\n",
             "\n".join(map("{:.6f}".format, density.tolist())), "\n"]
    out.write_text("".join(parts), encoding="utf-8")


# --- timing ---------------------------------------------------------------------------------------


def report(label: str, ours: float, numpy_time: float, write_time: float) -> None:
    print(f"{label}: ours {ours * 1e3:8.1f} ms | numpy {numpy_time * 1e3:8.1f} ms "
          f"(numpy/ours {numpy_time / ours:5.1f}x) | writing the bytes {write_time * 1e3:6.1f} ms "
          f"(ours/write {ours / write_time:5.1f}x)")


def main() -> int:
    save_material()
    with tempfile.TemporaryDirectory() as directory:
        base = Path(directory)
        ours_raw, ref_raw = base / "ours.raw", base / "numpy.raw"
        ours_vtk, ref_vtk = base / "ours.vtk", base / "numpy.vtk"

        def export_raw() -> None:
            core.py_export_sdf_raw(NAME, str(ours_raw), BOUNDS, VOXEL)

        def export_vtk() -> None:
            core.py_export_vtk_legacy(NAME, str(ours_vtk), BOUNDS, VOXEL, ["Density_kg_m3"])

        raw_time, raw_numpy = median_time(export_raw, RUNS)[0], median_time(lambda: numpy_raw(ref_raw), RUNS)[0]
        same_raw = ours_raw.read_bytes() == ref_raw.read_bytes() and \
            ours_raw.with_suffix(".json").read_bytes() == ref_raw.with_suffix(".json").read_bytes()
        raw_write = median_time(write_only(base / "plain.raw", ours_raw.stat().st_size), RUNS)[0]

        vtk_time, vtk_numpy = median_time(export_vtk, RUNS)[0], median_time(lambda: numpy_vtk(ref_vtk), RUNS)[0]
        same_vtk = ours_vtk.read_bytes() == ref_vtk.read_bytes()
        vtk_write = median_time(write_only(base / "plain.vtk", ours_vtk.stat().st_size), RUNS)[0]

        print(f"{N}^3 voxels, two phases, median of {RUNS} runs")
        report(f"raw volume + sidecar ({ours_raw.stat().st_size / 1e6:.1f} MB)", raw_time, raw_numpy, raw_write)
        report(f"VTK, one property    ({ours_vtk.stat().st_size / 1e6:.1f} MB)", vtk_time, vtk_numpy, vtk_write)
        if not (same_raw and same_vtk):
            print(f"output differs from the numpy implementation: raw {same_raw}, vtk {same_vtk}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
