"""Fourier baking of a two-phase material on 16^3, 32^3, 64^3 and 128^3 grids.

Prints the time of py_bake_fourier (sampling included) beside two routes over the same samples:
a direct sum (one cosine and sine per cell and term, numpy-vectorised per term; timed on a slice
of the terms and scaled up where the whole sum would take too long; skipped at 128^3) and the
numpy route: numpy.fft.fftn followed by the same enumeration and truncation and the same list of
term dicts built in Python. The numpy route is handed the samples for free. Also prints the
largest deviation of our terms from the numpy route's, relative to the largest amplitude.
"""

from __future__ import annotations

import json
import os
import time

# The engine runs on one thread; so do the baselines (and a threaded BLAS only thrashes on a busy machine).
for variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(variable, "1")

import numpy as np  # noqa: E402

import corvalith._corvalith_core as core  # noqa: E402
from timing import median_time  # noqa: E402

ENTRY = "BenchFourierPhases"
PROPERTY = "density"
CELL_M = 0.001  # sampling scale below 1 cm, so the Voronoi cells show
GRIDS = (16, 32, 64, 128)
DIRECT_UP_TO = 64  # larger grids skip the direct sum
RUNS = 3
DIRECT_FULL_TERMS = 3000  # up to this many terms the direct sum runs whole
DIRECT_TERMS_TIMED = 400  # otherwise this many evenly spread terms are timed and scaled up
THRESHOLD = 0.01


def wave_numbers(nx: int, ny: int, nz: int) -> np.ndarray:
    waves = [
        (n, m, l)
        for n in range(nx // 2 + 1)
        for m in range(0 if n == 0 else -(ny // 2), ny // 2 + 1)
        for l in range(1 if n == 0 and m == 0 else -(nz // 2), nz // 2 + 1)
    ]
    return np.array(waves, dtype=np.int64).reshape(-1, 3)


def fft_route(samples: np.ndarray, threshold: float) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
    v = samples - samples.mean()
    spectrum = np.fft.fftn(v)
    waves = wave_numbers(*samples.shape)
    picked = spectrum[waves[:, 0] % v.shape[0], waves[:, 1] % v.shape[1], waves[:, 2] % v.shape[2]]
    amplitude = 2.0 * np.abs(picked) / v.size
    phase = np.angle(picked)
    keep = amplitude >= (threshold * amplitude.max() if amplitude.max() > 0 else 0.0)
    return waves[keep], amplitude[keep], phase[keep]


def numpy_route(samples: np.ndarray, threshold: float) -> list[dict[str, float | int]]:
    """The FFT route with the result our bake returns: one dict per kept term."""
    waves, amplitude, phase = fft_route(samples, threshold)
    return [{"n": n, "m": m, "l": l, "amplitude": a, "phase": p}
            for (n, m, l), a, p in zip(waves.tolist(), amplitude.tolist(), phase.tolist())]


def direct_route_seconds(samples: np.ndarray) -> tuple[float, bool]:
    """Seconds for the whole direct sum, and whether it was extrapolated from a slice of terms."""
    v = (samples - samples.mean()).ravel()
    nx, ny, nz = samples.shape
    fx, fy, fz = (a.ravel() for a in np.meshgrid(np.arange(nx) / nx, np.arange(ny) / ny, np.arange(nz) / nz,
                                                 indexing="ij"))
    theta, cos, sin = np.empty(v.size), np.empty(v.size), np.empty(v.size)
    waves = wave_numbers(nx, ny, nz)
    timed = waves if len(waves) <= DIRECT_FULL_TERMS else waves[:: len(waves) // DIRECT_TERMS_TIMED]
    start = time.perf_counter()
    for n, m, l in timed:
        np.multiply(fy, m, out=theta)
        theta += fx * n
        theta += fz * l
        theta *= -6.283185307179586
        re, im = float(v @ np.cos(theta, out=cos)), float(v @ np.sin(theta, out=sin))
        _ = 2.0 * np.sqrt(im * im + re * re) / v.size, np.arctan2(im, re)
    seconds = time.perf_counter() - start
    return seconds * len(waves) / len(timed), len(timed) < len(waves)


def sample_grid(size: int) -> np.ndarray:
    """The values our bake samples: py_sample at every cell centre with the cell scale."""
    centres = [(i + 0.5) * CELL_M for i in range(size)]
    values = [core.py_sample(ENTRY, PROPERTY, (x, y, z), CELL_M) for x in centres for y in centres for z in centres]
    return np.array(values).reshape(size, size, size)


def main() -> None:
    if not hasattr(core, "py_sample"):
        raise SystemExit("bench_fourier: the baselines sample through py_sample, which this build does not register")
    core.py_save(
        ENTRY,
        json.dumps({
            "phase_model": "voronoi",
            "phase_volume_fractions": {"ferrite": 0.7, "cementite": 0.3},
            "phase_properties": {"ferrite": {"density": 7874.0}, "cementite": {"density": 7694.0}},
        }),
        "alloy",
    )
    print(f"{'grid':>6} {'ours s':>9} {'none kept s':>12} {'direct s':>11} {'ratio':>8} {'numpy s':>12} "
          f"{'ratio':>7} {'max dev':>9} {'kept':>13}")
    for size in GRIDS:
        bounds = ((0.0, 0.0, 0.0), (size * CELL_M,) * 3)
        ours, bake = median_time(lambda: core.py_bake_fourier(ENTRY, PROPERTY, bounds, (size,) * 3, THRESHOLD), RUNS)
        # A threshold above 1 keeps no term: sampling and transform without building the result's dicts.
        bare, _ = median_time(lambda: core.py_bake_fourier(ENTRY, PROPERTY, bounds, (size,) * 3, 1.5), RUNS)
        samples = sample_grid(size)
        fft, term_dicts = median_time(lambda: numpy_route(samples, THRESHOLD), RUNS)
        waves = np.array([(t["n"], t["m"], t["l"]) for t in term_dicts], dtype=np.int64).reshape(-1, 3)
        amplitude = np.array([t["amplitude"] for t in term_dicts])
        phase = np.array([t["phase"] for t in term_dicts])
        direct, extrapolated = direct_route_seconds(samples) if size <= DIRECT_UP_TO else (float("nan"), False)

        terms = bake["coefficients"]
        ours_waves = np.array([(t["n"], t["m"], t["l"]) for t in terms], dtype=np.int64).reshape(-1, 3)
        ours_values = np.array([t["amplitude"] * np.exp(1j * t["phase"]) for t in terms])
        if ours_waves.shape == waves.shape and np.array_equal(ours_waves, waves):
            deviation = f"{np.max(np.abs(ours_values - amplitude * np.exp(1j * phase))) / amplitude.max():9.1e}"
        else:
            deviation = "  differ"
        print(f"{size:>4}^3 {ours:9.4f} {bare:12.4f} {direct:10.2f}{'*' if extrapolated else ' '} "
              f"{direct / ours:8.1f} {fft:12.4f} {fft / ours:7.2f} {deviation} "
              f"{len(terms):>6}/{len(wave_numbers(size, size, size)):<6}")
    print("ratio = baseline time / our time (sampling included); none kept = our bake with threshold 1.5;")
    print("numpy = fftn, enumeration, truncation and the list of term dicts, from the samples;")
    print(f"kept = terms kept at threshold {THRESHOLD} / all terms;")
    print(f"* = extrapolated from {DIRECT_TERMS_TIMED} evenly spread terms; the baselines start from the samples;")
    print("max dev = largest difference of our terms from the numpy route's, over the largest amplitude")


if __name__ == "__main__":
    main()
