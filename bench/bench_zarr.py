"""Zarr export of a two-phase material on a 512^3 grid (phase_id uint8 and one float64 property,
1.1 GiB), chunk by chunk on dask's threads.

Printed as ours / anchor / ratio:
- peak memory: the growth of the process's peak resident size over the export, against the
  arrays' size (goal: under 5 %);
- throughput: two workers against one (goal: two at least 1.7 times as fast);
- time: our export with two workers against writing the same arrays, made whole by numpy first,
  to a store with the same chunks and codecs (goal: at most 2 times).

Each measure runs in a fresh process, so that one's memory does not count in another's.
Usage: python bench_zarr.py [N [CHUNK]]
"""

from __future__ import annotations

import json
import subprocess
import sys
import tempfile
from pathlib import Path

N = int(sys.argv[1]) if len(sys.argv) > 1 else 512
CHUNK = int(sys.argv[2]) if len(sys.argv) > 2 else 64

SETUP = f"""
import json, resource, sys, time
import dask, numpy as np, zarr
from corvalith import export, sample
from corvalith.get import Save
Save("BenchZarrTwoPhase", {{
    "phase_model": "voronoi", "phase_volume_fractions": {{"matrix": 0.7, "particle": 0.3}},
    "phase_properties": {{"matrix": {{"Density_kg_m3": 2700.0}}, "particle": {{"Density_kg_m3": 7874.25}}}},
}}, "composite")
N, CHUNK = {N}, {CHUNK}
VOXEL = 1.0 / N
BOX = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
def peak() -> int:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
"""

OURS = SETUP + """
workers = int(sys.argv[2])
# Dask looks for a distributed client on its first compute, importing distributed (once per
# process, under a second): not part of the export's throughput.
dask.compute(dask.delayed(len)(()))
before = peak()
start = time.perf_counter()
with dask.config.set(scheduler="threads", num_workers=workers):
    export.export_zarr("BenchZarrTwoPhase", sys.argv[1], BOX, VOXEL, ["Density_kg_m3"], chunks=CHUNK)
print(json.dumps({"seconds": time.perf_counter() - start, "growth": peak() - before}))
"""

ANCHOR = SETUP + """
density = sample.property_grid("BenchZarrTwoPhase", "Density_kg_m3", BOX, VOXEL)
phases = sample.phase_grid("BenchZarrTwoPhase", BOX, VOXEL)[0].astype(np.uint8)
start = time.perf_counter()
group = zarr.open_group(sys.argv[1], mode="w", zarr_format=3)
for key, values in (("phase_id", phases), ("Density_kg_m3", density)):
    group.create_array(key, shape=values.shape, chunks=(CHUNK,) * 3, dtype=values.dtype)[:] = values
print(json.dumps({"seconds": time.perf_counter() - start}))
"""


def run(code: str, *args: str) -> dict[str, float]:
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run([sys.executable, "-c", code, str(Path(folder) / "bench.zarr"), *args],
                                capture_output=True, text=True, check=True)
    measured: dict[str, float] = json.loads(result.stdout)
    return measured


def line(label: str, ours: float, anchor: float, unit: str) -> None:
    print(f"{label:<44} {ours:10.3f} {anchor:10.3f} {ours / anchor:8.3f}  ({unit})")


def main() -> None:
    array_bytes = N**3 * (8 + 1)
    one = run(OURS, "1")
    two = run(OURS, "2")
    anchor = run(ANCHOR)
    print(f"{N}^3 two-phase Zarr export, chunks of {CHUNK}^3: {array_bytes / 2**20:.0f} MiB of arrays")
    print(f"{'':<44} {'ours':>10} {'anchor':>10} {'ratio':>8}")
    line("peak memory growth / array size", two["growth"] / 2**20, array_bytes / 2**20, "MiB; goal < 0.05")
    line("time, 1 worker / 2 workers", one["seconds"], two["seconds"], "s; goal >= 1.7")
    line("time, 2 workers / numpy arrays written", two["seconds"], anchor["seconds"], "s; goal <= 2")
    line("time, 1 worker / numpy arrays written", one["seconds"], anchor["seconds"], "s")


if __name__ == "__main__":
    main()
