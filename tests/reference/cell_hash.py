"""The Voronoi phase model's hashed cells: each cell of a cubic lattice hashes its three integer
indices with 64-bit FNV-1a over their little-endian bytes, the hash read as a fraction of 2**64
picks a phase by cumulative volume fraction, phases in byte-wise name order."""

from __future__ import annotations

import math
import struct
from collections.abc import Mapping, Sequence

import numpy

FNV_OFFSET_BASIS = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
MASK64 = (1 << 64) - 1
INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1


def cell_index(coordinate: float, cell: float) -> int:
    """The lattice index of a coordinate, saturated to a 64-bit integer."""
    return max(INT64_MIN, min(INT64_MAX, math.floor(coordinate / cell)))


def cell_hash(i: int, j: int, k: int) -> int:
    h = FNV_OFFSET_BASIS
    for byte in struct.pack("<qqq", i, j, k):
        h = ((h ^ byte) * FNV_PRIME) & MASK64
    return h


def hash_unit(h: int) -> float:
    return min(h * 2.0**-64, 1.0)


def phase_fractions(fractions: Mapping[str, object]) -> list[tuple[str, float]]:
    """The phases that take part, in byte-wise name order: those whose fraction is a number."""
    return [(name, float(f)) for name, f in sorted(fractions.items(), key=lambda item: item[0].encode())
            if isinstance(f, (int, float)) and not isinstance(f, bool)]


def pick_phase(phases: Sequence[tuple[str, float]], unit: float) -> str:
    """The first phase whose running fraction reaches unit * total (the last one if rounding
    leaves every running sum short), sums taken left to right."""
    total = -0.0
    for _, fraction in phases:
        total += fraction
    target = total * unit
    running = 0.0
    for name, fraction in phases:
        running += fraction
        if running >= target:
            return name
    return phases[-1][0]


def phase_at(fractions: Mapping[str, object], point: Sequence[float], cell: float) -> str:
    i, j, k = (cell_index(c, cell) for c in point)
    return pick_phase(phase_fractions(fractions), hash_unit(cell_hash(i, j, k)))


# --- The same, vectorised over a grid of cells (for benchmarks and whole-grid checks) -----------


def cell_hashes(cells_x: numpy.ndarray, cells_y: numpy.ndarray, cells_z: numpy.ndarray) -> numpy.ndarray:
    """cell_hash of every (x, y, z) combination of the three index vectors, indexed [x, y, z]."""
    h = numpy.full((len(cells_x), len(cells_y), len(cells_z)), FNV_OFFSET_BASIS, dtype=numpy.uint64)
    prime = numpy.uint64(FNV_PRIME)
    for axis, cells in enumerate((cells_x, cells_y, cells_z)):
        shape = [1, 1, 1]
        shape[axis] = -1
        bits = numpy.asarray(cells).astype(numpy.int64).view(numpy.uint64).reshape(shape)
        for byte in range(8):
            h ^= (bits >> numpy.uint64(8 * byte)) & numpy.uint64(0xFF)
            h *= prime
    return h


def pick_phases(hashes: numpy.ndarray, fractions: Sequence[float]) -> numpy.ndarray:
    """pick_phase for every hash, as indices into `fractions` (given in phase order)."""
    unit = numpy.minimum(hashes.astype(numpy.float64) * 2.0**-64, 1.0)
    running = numpy.cumsum(numpy.asarray(fractions, dtype=numpy.float64))
    picked = numpy.searchsorted(running, running[-1] * unit, side="left")
    return numpy.minimum(picked, len(fractions) - 1).astype(numpy.int32)
