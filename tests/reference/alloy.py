"""The alloy candidate search in plain Python: the same generator, draws, estimation order,
scoring and ranking as the engine, so that a seeded run gives identical candidate lists."""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import Any

MASK64 = (1 << 64) - 1
DEFAULT_POOL = ("Cr", "Ni", "Mn", "Si", "Cu", "Mo")
ZERO_STATE_FALLBACK = (0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F, 0xF88BB8A8724C81EC)
SHARE_MIN = 0.0005
SHARE_LIMIT = 0.2
SHARE_SPAN = SHARE_LIMIT - SHARE_MIN


def expand_seed(seed: int) -> list[int]:
    """Eight PCG32 outputs from `seed`, packed little-endian into four 64-bit words."""
    state = seed
    outputs = []
    for _ in range(8):
        state = (state * 6364136223846793005 + 11634580027462260723) & MASK64
        xorshifted = (((state >> 18) ^ state) >> 27) & 0xFFFFFFFF
        rotation = state >> 59
        outputs.append(((xorshifted >> rotation) | (xorshifted << (32 - rotation))) & 0xFFFFFFFF)
    return [outputs[i] | (outputs[i + 1] << 32) for i in range(0, 8, 2)]


class Generator:
    """xoshiro256++ with the search's uniform-integer and uniform-share rules."""

    def __init__(self, words: Sequence[int]) -> None:
        self.s = list(words) if any(words) else list(ZERO_STATE_FALLBACK)

    def next(self) -> int:
        s0, s1, s2, s3 = self.s
        total = (s0 + s3) & MASK64
        result = ((((total << 23) | (total >> 41)) & MASK64) + s0) & MASK64
        t = (s1 << 17) & MASK64
        s2 ^= s0
        s3 ^= s1
        s1 ^= s2
        s0 ^= s3
        s2 ^= t
        s3 = ((s3 << 45) | (s3 >> 19)) & MASK64
        self.s = [s0, s1, s2, s3]
        return result

    def uniform_index(self, n: int) -> int:
        zone = ((n << (64 - n.bit_length())) & MASK64) - 1
        while True:
            product = self.next() * n
            if product & MASK64 <= zone:
                return product >> 64

    def uniform_share(self) -> float:
        while True:
            unit = float.fromhex(f"0x1.{self.next() >> 12:013x}p+0")
            share = (unit - 1.0) * SHARE_SPAN + SHARE_MIN
            if share < SHARE_LIMIT:
                return share


def numeric_members(sheet: Any) -> list[tuple[str, float]]:
    """Numeric top-level members, then those of an object "Properties", each in key order."""
    if not isinstance(sheet, dict):
        return []
    members = []
    for part in (sheet, sheet.get("Properties")):
        if isinstance(part, dict):
            members += [(key, float(value)) for key, value in sorted(part.items())
                        if isinstance(value, (int, float)) and not isinstance(value, bool)]
    return members


def sum_in_order(shares: Sequence[float]) -> float:
    """Plain left-to-right addition from -0.0 (the built-in sum compensates rounding since 3.12)."""
    total = -0.0
    for share in shares:
        total += share
    return total


def score_of(estimates: dict[str, float], targets: Sequence[dict]) -> float | None:
    score = 0.0
    for target in targets:
        estimate = estimates.get(target["property"])
        if estimate is None:
            return None
        if target["min_value"] is not None:
            if estimate < target["min_value"]:
                return None
            score += (estimate - target["min_value"]) * target["weight"]
        if target["max_value"] is not None:
            if not estimate <= target["max_value"]:
                return None
            score += (target["max_value"] - estimate) * target["weight"]
    return score


def reference_optimize_alloy(targets: Sequence[dict], base: str, alloying_pool: Sequence[str] | None,
                             n_candidates: int, top_k: int, seed: int,
                             sheet_of: Callable[[str], Any]) -> list[dict]:
    """The search in plain Python. Targets are complete dicts (property, min_value, max_value,
    weight); `sheet_of` returns an element's datasheet or None."""
    pool = list(alloying_pool) if alloying_pool else list(DEFAULT_POOL)
    generator = Generator(expand_seed(seed))
    members = {name: numeric_members(sheet_of(name)) for name in [base, *pool]}
    most = min(len(pool), 4)
    kept = []
    for _ in range(n_candidates):
        count = generator.uniform_index(most + 1)
        scratch = list(pool)
        chosen = [scratch.pop(generator.uniform_index(len(scratch))) for _ in range(count)]
        shares = [generator.uniform_share() for _ in range(count)]
        total = sum_in_order(shares)
        if total > 0.5:
            factor = 0.5 / total
            shares = [share * factor for share in shares]
            total = sum_in_order(shares)
        left = 1.0 - total
        composition = {base: left if left > 0.0 else 0.0}
        for name, share in zip(chosen, shares):
            composition[name] = share
        sums: dict[str, float] = {}
        weights: dict[str, float] = {}
        for name, share in composition.items():
            for key, value in members[name]:
                sums[key] = sums.get(key, 0.0) + value * share
                weights[key] = weights.get(key, 0.0) + share
        estimates = {key: sums[key] / weights[key] for key in sorted(sums) if weights[key] > 0.0}
        score = score_of(estimates, targets)
        if score is not None:
            kept.append({"composition": composition, "estimated_properties": estimates, "score": score})
    kept.sort(key=lambda candidate: candidate["score"], reverse=True)  # stable, also when reversed
    return kept[:top_k]
