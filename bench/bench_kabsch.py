"""py_kabsch_rmsd on (N, 3) float64 numpy arrays, N = 10^5 and 10^6, against a numpy SVD route.

The anchor centres both sets, decomposes their covariance with numpy.linalg.svd, forbids the
reflection and measures the residual, all on the same arrays. Our time is also shown for the
same points passed as lists of lists (the generic conversion). A last row times the public
`protein.kabsch_rmsd` on 300k points against the native function on the same arrays: the public
layer should add only its checks.
"""

from __future__ import annotations

import os
import statistics

# The engine runs on one thread; so does the baseline.
for variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

import corvalith._corvalith_core as core  # noqa: E402
from corvalith import protein  # noqa: E402
from timing import median_time  # noqa: E402

SIZES = (100_000, 1_000_000)
PUBLIC_SIZE = 300_000
RUNS = 7


def numpy_route(a: np.ndarray, b: np.ndarray) -> float:
    a_centred = a - a.mean(axis=0)
    b_centred = b - b.mean(axis=0)
    u, _, vt = np.linalg.svd(a_centred.T @ b_centred)
    d = np.sign(np.linalg.det(u @ vt))
    rotation = u @ np.diag([1.0, 1.0, d]) @ vt
    residual = a_centred - b_centred @ rotation.T
    return float(np.sqrt((residual * residual).sum() / len(a)))


def main() -> None:
    rng = np.random.default_rng(7)
    print(f"{'points':>9} {'ours ms':>9} {'numpy ms':>9} {'ratio':>7} {'ours, lists ms':>15} {'|diff|':>9}")
    for size in SIZES:
        a = rng.normal(size=(size, 3))
        angle = 0.7
        turn = np.array([[np.cos(angle), -np.sin(angle), 0.0], [np.sin(angle), np.cos(angle), 0.0], [0.0, 0.0, 1.0]])
        b = a @ turn.T + rng.normal(scale=0.01, size=(size, 3)) + 5.0
        ours, rmsd = median_time(lambda: core.py_kabsch_rmsd(a, b), RUNS)
        anchor, expected = median_time(lambda: numpy_route(a, b), RUNS)
        a_list, b_list = a.tolist(), b.tolist()
        lists, _ = median_time(lambda: core.py_kabsch_rmsd(a_list, b_list), 3)
        print(f"{size:>9} {ours * 1e3:9.2f} {anchor * 1e3:9.2f} {anchor / ours:7.2f} {lists * 1e3:15.2f} "
              f"{abs(rmsd - expected):9.1e}")
    print(f"ratio = numpy time / our time (median of {RUNS}); both from the same float64 arrays")
    a = rng.normal(size=(PUBLIC_SIZE, 3))
    b = a[::-1] + 1.0
    # Interleaved, so that both see the same moments of a shared machine.
    public_samples, native_samples = [], []
    for _ in range(2 * RUNS + 1):
        public_samples.append(median_time(lambda: protein.kabsch_rmsd(a, b), 1)[0])
        native_samples.append(median_time(lambda: core.py_kabsch_rmsd(a, b), 1)[0])
    public, native = statistics.median(public_samples), statistics.median(native_samples)
    print(f"protein.kabsch_rmsd, {PUBLIC_SIZE} points: ours {public * 1e3:.2f} ms / "
          f"anchor py_kabsch_rmsd {native * 1e3:.2f} ms / ratio {public / native:.2f} (goal <= 1.1)")


if __name__ == "__main__":
    main()
