"""Rebuilding a baked field on its grid: fourier.evaluate_grid beside the direct sum a user would
write from bake_fourier's docstring (one weighted cosine per cell and term, numpy-vectorised per
term), on 16^3, 32^3 and 64^3 grids of a two-phase material, with every term kept (threshold 0)
and with the default threshold. With every term kept it also prints the largest difference of the
rebuilt grid from the sampled one, relative to the field's range.
"""

from __future__ import annotations

import json
import os

# Both routes on one thread (a threaded BLAS only thrashes on a busy machine).
for variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

import corvalith._corvalith_core as core  # noqa: E402
import corvalith._corvalith_ext as ext  # noqa: E402
from corvalith import fourier  # noqa: E402
from timing import median_time  # noqa: E402

ENTRY = "BenchRebuildPhases"
CELL_M = 0.001
GRIDS = (16, 32, 64)
THRESHOLDS = (0.0, 0.01)
RUNS = 3
DIRECT_TERMS_TIMED = 300  # the direct sum is timed on this many evenly spread terms and scaled up


def direct_sum(bake: dict, shape: tuple[int, int, int], terms: list[dict]) -> np.ndarray:
    ix, iy, iz = np.meshgrid(*(np.arange(n, dtype=np.float64) for n in shape), indexing="ij")
    values = np.full(shape, bake["base_value"])
    for t in terms:
        doubled = sum(n % 2 == 0 and abs(k) == n // 2 for k, n in zip((t["n"], t["m"], t["l"]), shape))
        turns = t["n"] * ix / shape[0] + t["m"] * iy / shape[1] + t["l"] * iz / shape[2]
        values += 0.5 ** doubled * t["amplitude"] * np.cos(2 * np.pi * turns + t["phase"])
    return values


def main() -> None:
    core.py_save(ENTRY, json.dumps({
        "phase_model": "voronoi", "phase_volume_fractions": {"a": 0.5, "b": 0.5},
        "phase_properties": {"a": {"density": 1000.0}, "b": {"density": 7700.0}},
    }), "composite")
    print(f"{'grid':>6} {'threshold':>9} {'terms':>7} {'ours s':>9} {'direct s':>10} {'ratio':>8} {'max dev':>9}")
    for size in GRIDS:
        shape = (size, size, size)
        box = ((0.0, 0.0, 0.0), (size * CELL_M,) * 3)
        for threshold in THRESHOLDS:
            bake = core.py_bake_fourier(ENTRY, "density", box, shape, threshold)
            ours, rebuilt = median_time(lambda: fourier.evaluate_grid(bake, box, shape), RUNS)
            terms = bake["coefficients"]
            timed = terms[:: max(1, len(terms) // DIRECT_TERMS_TIMED)]
            part, _ = median_time(lambda: direct_sum(bake, shape, timed), 1)
            direct = part * len(terms) / max(1, len(timed))
            deviation = "-"
            if threshold == 0.0:  # the voxel grid samples the same centres at the same scale
                sampled = np.asarray(ext.property_grid(ENTRY, "density", box, CELL_M, None))
                deviation = f"{np.abs(sampled - rebuilt).max() / np.ptp(sampled):9.1e}"
            print(f"{size:>4}^3 {threshold:9.2f} {len(terms):7d} {ours:9.4f} {direct:10.3f} {direct / ours:8.1f} "
                  f"{deviation:>9}")
    print("ratio = direct-sum time / our time; the direct sum is timed on at most "
          f"{DIRECT_TERMS_TIMED} evenly spread terms and scaled up;")
    print("max dev = largest difference of the rebuilt grid from the sampled one over the field's range")


if __name__ == "__main__":
    main()
