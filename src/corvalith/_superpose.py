"""Superposing point sets (the rotation and translation, not only the RMSD) and pairing the
residues of two chains."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any

import numpy as np
import numpy.typing as npt

from corvalith._pdb_model import PdbChain, PdbResidue

# Scores of the global sequence alignment: identical residues, different residues, the first
# residue of a gap and each further one.
MATCH_SCORE, MISMATCH_SCORE, GAP_OPEN_SCORE, GAP_EXTEND_SCORE = 2.0, -1.0, -4.0, -1.0
ALIGN_BY = ("number", "sequence")


@dataclass(frozen=True)
class Superposition:
    """The best fit of `mobile` onto `target`: ``moved = mobile @ rotation.T + translation``."""

    rmsd: float
    rotation: npt.NDArray[np.float64]  # (3, 3), a proper rotation (determinant +1)
    translation: npt.NDArray[np.float64]  # (3,)
    moved: npt.NDArray[np.float64]  # (N, 3), mobile after the fit


def _array(value: Any, parameter: str) -> npt.NDArray[np.float64]:
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{parameter} must be an (N, 3) array or a list of (x, y, z) points, not {type(value).__name__}")
    try:
        array = np.array(value, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError(f"{parameter} must be an (N, 3) array or a list of (x, y, z) points of numbers") from None
    if array.ndim != 2 or array.shape[1] != 3:
        raise ValueError(f"{parameter} must be an (N, 3) array of points, got shape {array.shape}")
    if not np.isfinite(array).all():
        raise ValueError(f"{parameter} must hold finite coordinates only")
    return array


def superpose(mobile: Any, target: Any) -> Superposition:
    """The rotation and translation that move `mobile` onto `target` (two (N, 3) point sets in
    the same order) with the least root-mean-square deviation, that deviation, and the moved
    points. The RMSD is the one :func:`kabsch_rmsd` gives.

    >>> square = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    >>> turned = [(5, 5, 5), (5, 6, 5), (4, 6, 5), (4, 5, 5)]
    >>> fit = superpose(turned, square)
    >>> round(fit.rmsd, 12), fit.moved.round(12).tolist()[1]
    (0.0, [1.0, 0.0, 0.0])
    """
    moving, fixed = _array(mobile, "mobile"), _array(target, "target")
    if len(moving) != len(fixed):
        raise ValueError(f"mobile and target must hold the same number of points, got {len(moving)} and {len(fixed)}")
    if not len(moving):
        raise ValueError("mobile and target must hold at least one point each")
    moving_centre, fixed_centre = moving.mean(axis=0), fixed.mean(axis=0)
    covariance = (moving - moving_centre).T @ (fixed - fixed_centre)
    u, _, vt = np.linalg.svd(covariance)
    # A reflection would fit a mirror image better; flipping the least axis keeps the rotation proper.
    handedness = 1.0 if np.linalg.det(vt.T @ u.T) >= 0.0 else -1.0
    rotation = vt.T @ np.diag([1.0, 1.0, handedness]) @ u.T
    translation = fixed_centre - rotation @ moving_centre
    moved = moving @ rotation.T + translation
    rmsd = float(np.sqrt(np.mean(np.sum((moved - fixed) ** 2, axis=1))))
    return Superposition(rmsd, rotation, translation, moved)


@dataclass(frozen=True)
class ResidueAlignment:
    """Residues of two chains paired one to one, how they were paired ("number" or
    "sequence"), and the fraction of pairs with the same residue."""

    pairs: tuple[tuple[PdbResidue, PdbResidue], ...]
    identity: float
    by: str


def _global_alignment(first: str, second: str) -> list[tuple[int, int]]:
    """The index pairs of a global alignment of two sequences with affine gap scores, so that a
    stretch of missing residues costs one opening rather than scattering the pairs."""
    rows, columns = len(first) + 1, len(second) + 1
    steps = np.arange(columns, dtype=np.float64)
    # Best score of a prefix pair ending with a pair (paired), a gap in `second` (down) or a gap
    # in `first` (across).
    paired = np.full((rows, columns), -np.inf)
    down = np.full((rows, columns), -np.inf)
    across = np.full((rows, columns), -np.inf)
    paired[0, 0] = 0.0
    across[0, 1:] = GAP_OPEN_SCORE + GAP_EXTEND_SCORE * (steps[1:] - 1)
    down[1:, 0] = GAP_OPEN_SCORE + GAP_EXTEND_SCORE * np.arange(rows - 1)
    codes = np.array([ord(letter) for letter in second])
    for i in range(1, rows):
        above = np.maximum(np.maximum(paired[i - 1], down[i - 1]), across[i - 1])
        paired[i, 1:] = above[:-1] + np.where(codes == ord(first[i - 1]), MATCH_SCORE, MISMATCH_SCORE)
        down[i, 1:] = np.maximum(above[1:] + GAP_OPEN_SCORE, down[i - 1, 1:] + GAP_EXTEND_SCORE)
        # A run of gaps along the row opened after column k scores best[k] + open + extend * (j - 1 - k).
        opened = np.maximum(paired[i], down[i]) - GAP_EXTEND_SCORE * steps
        across[i, 1:] = np.maximum.accumulate(opened[:-1]) + GAP_OPEN_SCORE + GAP_EXTEND_SCORE * (steps[1:] - 1)
    tables = (paired, down, across)

    def best_state(i: int, j: int) -> int:
        return int(np.argmax([table[i, j] for table in tables]))  # ties go to pairing, then to down

    pairs = []
    i, j = rows - 1, columns - 1
    state = best_state(i, j)
    while i > 0 or j > 0:
        if state == 0:
            pairs.append((i - 1, j - 1))
            i, j = i - 1, j - 1
            state = best_state(i, j)
        elif state == 1:
            extended = i > 1 and down[i, j] == down[i - 1, j] + GAP_EXTEND_SCORE
            i -= 1
            state = 1 if extended or j == 0 else best_state(i, j)
        else:
            extended = j > 1 and across[i, j] == across[i, j - 1] + GAP_EXTEND_SCORE
            j -= 1
            state = 2 if extended or i == 0 else best_state(i, j)
    return pairs[::-1]


def align_residues(a: PdbChain, b: PdbChain, by: str = "number") -> ResidueAlignment:
    """The residues of chains `a` and `b` paired by residue number and insertion code (`by=
    "number"`, for two structures of the same protein), or by a global alignment of the two
    sequences ("sequence": +2 for the same residue, -1 for another, -4 to open a gap and -1 for
    each further residue of it). `identity` is the fraction of pairs with the same residue, 0.0
    when nothing pairs.

    >>> ubiquitin = align_residues(read_structure(pdb_folder / "1ubq.pdb"), read_structure(pdb_folder / "1ubi.pdb"))
    >>> len(ubiquitin.pairs), ubiquitin.identity
    (76, 1.0)
    """
    for chain, parameter in ((a, "a"), (b, "b")):
        if not isinstance(chain, PdbChain):
            raise TypeError(f"{parameter} must be a chain read with read_structure, not {type(chain).__name__}")
    if by == "number":
        by_key = {(residue.number, residue.insertion): residue for residue in b.residues}
        pairs = tuple((residue, by_key[(residue.number, residue.insertion)])
                      for residue in a.residues if (residue.number, residue.insertion) in by_key)
    elif by == "sequence":
        pairs = tuple((a.residues[i], b.residues[j]) for i, j in _global_alignment(a.sequence, b.sequence))
    else:
        raise ValueError(f"by must be 'number' or 'sequence', got {by!r}")
    same = sum(first.code == second.code for first, second in pairs)
    return ResidueAlignment(pairs, same / len(pairs) if pairs else 0.0, by)
