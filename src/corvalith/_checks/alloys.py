"""Checks of alloy searches: the pool of alloying elements, and why a search kept nothing."""

from __future__ import annotations

import warnings
from collections.abc import Callable, Iterable, Mapping, Sequence
from typing import Any


def pool_without_base(base: str, pool: Sequence[str]) -> None:
    """Refuses an alloying pool that holds the base: a drawn base would take an alloying share
    in place of the base's own."""
    if base in pool:
        raise ValueError(f"alloying_pool holds the base {base!r}; leave it out: the base takes the share "
                         f"the alloying elements leave")


def pool_lacking(pool: Sequence[str], properties: Iterable[str], has: Callable[[str], set[str]]) -> None:
    """Warns, per target property, of the pool elements without it (`has` gives an element's
    numeric properties): they count for nothing in its estimate."""
    for wanted in dict.fromkeys(properties):
        lacking = [element for element in dict.fromkeys(pool) if wanted not in has(element)]
        if lacking:
            warnings.warn(f"alloying elements without {wanted!r} count for nothing in its estimate: "
                          f"{', '.join(lacking)}", UserWarning, stacklevel=3)


def why_no_alloy(targets: Sequence[Mapping[str, Any]], values: Mapping[str, list[float]], candidates: int) -> str:
    """The reason a search with `candidates` draws kept none: a target that no share-weighted
    average of the elements' `values` (per property) can reach, or else too few draws."""
    for target in targets:
        reachable = values.get(target["property"], [])
        low, high = target.get("min_value"), target.get("max_value")
        if reachable and ((low is not None and max(reachable) < low) or (high is not None and min(reachable) > high)):
            return (f"no alloy can meet the target on {target['property']!r}: the estimate, an average of the "
                    f"element values, stays between {min(reachable)!r} and {max(reachable)!r}")
    return (f"none of the {candidates} candidates met every target; pass a larger n_candidates, "
            f"or wider min_value and max_value")
