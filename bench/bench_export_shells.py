"""The closed per-phase shell writers (binary glTF, PLY, one STL per phase) on an N^3 voxel grid.

Prints, per writer, its time (ours) against the write floor (writing a file of the same size, the
anchor), and the file's size against the binary STL of the same material, for a single-phase
box and for two phases in cells of a few voxels. For scale it also prints the time of the phase
map alone (every writer builds it first) and of the binary STL writer. Run from this folder:

    python bench_export_shells.py --size 128
    python bench_export_shells.py --size 256
"""

from __future__ import annotations

import argparse
import json
import tempfile
from pathlib import Path
from typing import Any, Callable

import corvalith._corvalith_core as core
from corvalith import _corvalith_ext as ext
from timing import median_time, write_only

MATERIALS = {
    "BenchShellBox": {"Density_kg_m3": 1000},
    "BenchShellDuo": {"phase_volume_fractions": {"a": 1.0, "b": 1.0}},
}


def writers(name: str, bounds: Any, voxel: float, cell: float, folder: Path) -> dict[str, Callable[[], Any]]:
    def file(stem: str) -> str:
        return str(folder / stem)
    return {
        "glb merged": lambda: ext.export_glb(name, file("m.glb"), bounds, voxel, cell, True),
        "glb unmerged": lambda: ext.export_glb(name, file("u.glb"), bounds, voxel, cell, False),
        "ply binary merged": lambda: ext.export_ply(name, file("m.ply"), bounds, voxel, cell, True, True),
        "ply binary unmerged": lambda: ext.export_ply(name, file("u.ply"), bounds, voxel, cell, False, True),
        "ply ascii merged": lambda: ext.export_ply(name, file("a.ply"), bounds, voxel, cell, True, False),
        "stl per phase merged": lambda: ext.export_phase_stl(name, file("m.stl"), bounds, voxel, cell, True, True),
    }


def written_size(result: Any) -> int:
    paths = result if isinstance(result, list) else [result]
    return sum(Path(path).stat().st_size for path in paths)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--size", type=int, default=128, help="voxels per axis")
    parser.add_argument("--cell-voxels", type=float, default=4, help="phase cell edge in voxels")
    parser.add_argument("--runs", type=int, default=3, help="runs of each (median)")
    args = parser.parse_args()

    voxel = 0.001
    bounds = ((0.0, 0.0, 0.0), (args.size * voxel,) * 3)
    cell = args.cell_voxels * voxel
    for name, entry in MATERIALS.items():
        core.py_save(name, json.dumps(entry), "composite")

    print(f"{args.size}^3 voxels; two phases in cells of {args.cell_voxels:g} voxels; median of {args.runs} runs")
    print(f"{'material':<14} {'writer':<22} {'MB':>8} {'ours ms':>9} {'floor ms':>9} {'ratio':>6} {'size/STL':>9}")
    with tempfile.TemporaryDirectory() as temporary:
        folder = Path(temporary)
        for name in MATERIALS:
            stl = folder / "plain.stl"
            stl_time = median_time(lambda: core.py_export_stl(name, str(stl), bounds, voxel, cell), args.runs)[0]
            stl_size = stl.stat().st_size
            map_time = median_time(lambda: ext.phase_grid(name, bounds, voxel, cell), args.runs)[0]
            print(f"{name[10:]:<14} phase map alone {map_time * 1e3:.1f} ms; binary STL {stl_size / 1e6:.2f} MB"
                  f" in {stl_time * 1e3:.1f} ms")
            for label, write in writers(name, bounds, voxel, cell, folder).items():
                ours, result = median_time(write, args.runs)
                size = written_size(result)
                floor = median_time(write_only(folder / "floor.bin", size), args.runs)[0]
                print(f"{name[10:]:<14} {label:<22} {size / 1e6:8.2f} {ours * 1e3:9.1f} {floor * 1e3:9.1f}"
                      f" {ours / floor:6.1f} {size / stl_size:9.4f}")


if __name__ == "__main__":
    main()
