"""The lenient name lookup as a plain walk over every entry: exact key, key without case, symbol,
then alias (each of the last two exactly, then without case). Each stage visits the tiers in tier
order; within one tier the byte-wise smallest matching name wins. Lower-casing is str.lower(),
the full Unicode lower-casing the engine's table is generated from."""

from __future__ import annotations

import copy
from collections.abc import Callable
from typing import Any

TIERS = ["subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
         "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial"]


def member(entry: Any, capitalised: str, lower: str) -> Any:
    """The capitalised member if the entry has it (whatever its value), else the lower-case one."""
    if not isinstance(entry, dict):
        return None
    return entry[capitalised] if capitalised in entry else entry.get(lower)


def same_text(wanted: str, fold: Callable[[str], str]) -> Callable[[Any], bool]:
    return lambda text: isinstance(text, str) and fold(text) == wanted


class LinearScan:
    """Entries by tier; `resolve` is the lookup, with the engine's KeyError text on a miss."""

    def __init__(self) -> None:
        self.tiers: dict[str, dict[str, Any]] = {tier: {} for tier in TIERS}

    def save(self, name: str, entry: Any, tier: str) -> None:
        self.tiers[tier][name] = entry

    def resolve(self, name: str, scope: str | None = None) -> Any:
        tiers = [self.tiers[scope]] if scope is not None else list(self.tiers.values())
        for tier in tiers:
            if name in tier:
                return copy.deepcopy(tier[name])
        lowered = name.lower()
        exact, without_case = same_text(name, lambda text: text), same_text(lowered, str.lower)
        stages: list[Callable[[str, Any], bool]] = [lambda key, entry: without_case(key)]
        for matches in (exact, without_case):
            stages.append(lambda key, entry, matches=matches: matches(member(entry, "Symbol", "symbol")))
        for matches in (exact, without_case):
            stages.append(lambda key, entry, matches=matches: isinstance(
                aliases := member(entry, "Aliases", "aliases"), list) and any(map(matches, aliases)))
        for stage in stages:
            for tier in tiers:
                found = [key for key, entry in tier.items() if stage(key, entry)]
                if found:
                    return copy.deepcopy(tier[min(found, key=str.encode)])
        raise KeyError(f"unknown name: {name}")
