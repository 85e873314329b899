"""Mesh export of a two-phase 128 x 128 x 128 voxel grid to binary STL and to OBJ + MTL.

Prints the time of py_export_stl and py_export_obj beside a numpy-vectorised implementation of the
same algorithm (phase map, boundary faces, triangulation, vertex merging; numpy-stl holds the STL
facets) that writes the same bytes, and beside merely writing that many bytes.
"""

from __future__ import annotations

import argparse
import json
import sys
import tempfile
from pathlib import Path

import numpy as np
from stl import mesh as stl_mesh

import corvalith._corvalith_core as core
from timing import median_time, write_only

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from reference import cell_hash  # noqa: E402

NAME = "BenchMeshDuo"
FRACTIONS = {"a": 1.0, "b": 1.0}


# --- The numpy baseline -----------------------------------------------------------------------


def cell_hash_phase(grid_shape: tuple[int, int, int], low: np.ndarray, voxel: float, cell: float) -> np.ndarray:
    """The phase index of every voxel centre from the hashed cells (phases in name order)."""
    axes = [np.floor(((np.arange(n, dtype=np.float64) + 0.5) * voxel + low[a]) / cell).astype(np.int64)
            for a, n in enumerate(grid_shape)]
    return cell_hash.pick_phases(cell_hash.cell_hashes(*axes), [FRACTIONS[name] for name in sorted(FRACTIONS)])


def boundary_faces(grid: np.ndarray) -> tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]:
    """Axis, lattice point of corner A (n, 3), normal sign and phase of every face, in pass order."""
    nx, ny, nz = grid.shape
    padded = np.pad(grid, 1, constant_values=-1)
    inner = slice(1, -1)
    passes = [(padded[:-1, inner, inner], padded[1:, inner, inner]),
              (padded[inner, :-1, inner], padded[inner, 1:, inner]),
              (padded[inner, inner, :-1], padded[inner, inner, 1:])]
    axes, origins, signs, phases = [], [], [], []
    for axis, (lower, upper) in enumerate(passes):
        where = np.nonzero(lower != upper)
        low, up = lower[where], upper[where]
        axes.append(np.full(len(low), axis, dtype=np.int8))
        origins.append(np.stack(where, axis=1))
        signs.append(np.where(up >= 0, -1, 1).astype(np.int8))
        phases.append(np.where(up >= 0, up, low))
    return np.concatenate(axes), np.concatenate(origins), np.concatenate(signs), np.concatenate(phases)


def quad_corners(axes: np.ndarray, origins: np.ndarray) -> np.ndarray:
    """Lattice points of corners A, B, C, D: (n, 4, 3)."""
    first = np.where(axes == 0, 1, 0)
    second = np.where(axes == 2, 1, 2)
    corners = np.repeat(origins[:, None, :], 4, axis=1)
    rows = np.arange(len(axes))
    for corner, (step_first, step_second) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1)]):
        corners[rows, corner, first] += step_first
        corners[rows, corner, second] += step_second
    return corners


def winds_along(axes: np.ndarray, signs: np.ndarray) -> np.ndarray:
    """A..D runs counter-clockwise around +x, -y and +z."""
    return np.where(axes == 1, signs < 0, signs > 0)


def numpy_mesh(grid_shape, low, voxel, cell):
    grid = cell_hash_phase(grid_shape, low, voxel, cell)
    axes, origins, signs, phases = boundary_faces(grid)
    planes = [np.arange(n + 1, dtype=np.float64) * voxel + low[a] for a, n in enumerate(grid_shape)]
    lattice = quad_corners(axes, origins)
    coordinates = np.stack([planes[a][lattice[..., a]] for a in range(3)], axis=-1)  # (n, 4, 3)
    return axes, signs, phases, coordinates


def numpy_stl(out: Path, grid_shape, low, voxel, cell) -> None:
    axes, signs, _, coordinates = numpy_mesh(grid_shape, low, voxel, cell)
    along = winds_along(axes, signs)
    order = np.where(along[:, None, None], np.array([[0, 1, 2], [0, 2, 3]]), np.array([[0, 2, 1], [0, 3, 2]]))
    vertices = np.take_along_axis(coordinates[:, None, :, :], order[..., None], axis=2)  # (n, 2, 3, 3)
    normals = np.zeros((len(axes), 3))
    normals[np.arange(len(axes)), axes] = signs
    facets = stl_mesh.Mesh(np.zeros(2 * len(axes), dtype=stl_mesh.Mesh.dtype), calculate_normals=False)
    facets.normals[:] = np.repeat(normals, 2, axis=0)
    facets.vectors[:] = vertices.reshape(-1, 3, 3)
    header = f"corvalith {NAME}".encode()[:80].ljust(80, b"\0")
    out.write_bytes(header + np.uint32(len(facets.data)).tobytes() + facets.data.tobytes())


def fixed4(value: float) -> str:
    return "%.4f" % value


def numpy_obj(obj: Path, grid_shape, low, voxel, cell) -> None:
    axes, signs, phases, coordinates = numpy_mesh(grid_shape, low, voxel, cell)
    names = list(FRACTIONS)
    mtl_blocks = []
    for name in names:
        h = 0xCBF29CE484222325
        for byte in name.encode():
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        kd = [((h >> shift) % 256) / 255 for shift in (48, 32, 16)]
        mtl_blocks.append(f"newmtl {name}\nKd {' '.join(map(fixed4, kd))}\n"
                          f"Ka {' '.join(fixed4(c * 0.2) for c in kd)}\nKs 0.5 0.5 0.5\nNs 32\n\n")
    obj.with_suffix(".mtl").write_text("".join(mtl_blocks))

    # Vertices: corners merged by their coordinate bits, numbered in order of first appearance.
    bits = np.ascontiguousarray(coordinates.reshape(-1, 3)).view(np.uint64)
    _, first, inverse = np.unique(bits, axis=0, return_index=True, return_inverse=True)
    by_appearance = np.argsort(first)
    number = np.empty(len(first), dtype=np.int64)
    number[by_appearance] = np.arange(1, len(first) + 1)
    corner_numbers = number[inverse.ravel()].reshape(-1, 4)
    along = winds_along(axes, signs)
    faces = np.where(along[:, None], corner_numbers, corner_numbers[:, [0, 3, 2, 1]])
    vertices = coordinates.reshape(-1, 3)[first[by_appearance]]

    parts = [f"mtllib {obj.with_suffix('.mtl').name}\n", ("v %.6f %.6f %.6f\n" * len(vertices)) % tuple(vertices.ravel())]
    grouped = np.argsort(phases, kind="stable")
    bounds = np.searchsorted(phases[grouped], np.arange(len(names) + 1))
    for index, name in enumerate(names):
        group = faces[grouped[bounds[index]:bounds[index + 1]]]
        if len(group):
            parts.append(f"o {NAME}_{name}\nusemtl {name}\n")
            parts.append(("f %d %d %d %d\n" * len(group)) % tuple(group.ravel()))
    obj.write_text("".join(parts))


# --- Timing -----------------------------------------------------------------------------------


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--size", type=int, default=128, help="voxels per axis")
    parser.add_argument("--cell-voxels", type=float, default=4, help="phase cell edge in voxels")
    parser.add_argument("--runs", type=int, default=3, help="runs of ours and of writing (median)")
    parser.add_argument("--baseline-runs", type=int, default=1, help="runs of the numpy version (median)")
    args = parser.parse_args()

    voxel = 0.001
    low = np.zeros(3)
    shape = (args.size,) * 3
    bounds = ((0.0, 0.0, 0.0), (args.size * voxel,) * 3)
    cell = args.cell_voxels * voxel
    core.py_save(NAME, json.dumps({"phase_volume_fractions": FRACTIONS}), "composite")

    with tempfile.TemporaryDirectory() as temporary:
        base = Path(temporary)
        # The same file names in two folders, so that the "mtllib" lines agree.
        (base / "ours").mkdir()
        (base / "numpy").mkdir()
        ours_stl, base_stl = base / "ours" / "mesh.stl", base / "numpy" / "mesh.stl"
        ours_obj, base_obj = base / "ours" / "mesh.obj", base / "numpy" / "mesh.obj"
        timings = {
            "stl": (median_time(lambda: core.py_export_stl(NAME, str(ours_stl), bounds, voxel, cell), args.runs)[0],
                    median_time(lambda: numpy_stl(base_stl, shape, low, voxel, cell), args.baseline_runs)[0]),
            "obj": (median_time(lambda: core.py_export_obj(NAME, str(ours_obj), bounds, voxel, cell), args.runs)[0],
                    median_time(lambda: numpy_obj(base_obj, shape, low, voxel, cell), args.baseline_runs)[0]),
        }
        assert ours_stl.read_bytes() == base_stl.read_bytes(), "STL bytes differ"
        assert ours_obj.read_bytes() == base_obj.read_bytes(), "OBJ bytes differ"
        assert ours_obj.with_suffix(".mtl").read_bytes() == base_obj.with_suffix(".mtl").read_bytes()

        facets = int.from_bytes(ours_stl.read_bytes()[80:84], "little")
        print(f"{args.size}^3 voxels, two phases in cells of {args.cell_voxels:g} voxels: {facets // 2} boundary quads;"
              f" median of {args.runs} runs (numpy: {args.baseline_runs})")
        for kind, path in (("stl", ours_stl), ("obj", ours_obj)):
            ours, numpy_time = timings[kind]
            size = path.stat().st_size
            writing = median_time(write_only(base / f"plain.{kind}", size), args.runs)[0]
            label = "binary STL" if kind == "stl" else "OBJ + MTL "
            print(f"{label} ({size / 1e6:6.1f} MB) ours {ours * 1e3:8.1f} ms | numpy {numpy_time * 1e3:8.1f} ms"
                  f" (ours {numpy_time / ours:5.2f}x faster) | writing the bytes only {writing * 1e3:7.1f} ms"
                  f" (ours costs {ours / writing:5.2f}x that)")


if __name__ == "__main__":
    main()
