"""py_get's lenient lookup against the plain walk of reference/lookup.py: the same entries saved
into both, then every name, symbol and alias asked for in several cases, with and without a
scope. The entries collide on purpose (names differing only in case within one tier and across
tiers, members that must not be consulted, Unicode whose lower case changes length), and every
text carries a marker no other entry of the process holds."""

from __future__ import annotations

import json
import random
from typing import Any

from reference.lookup import TIERS, LinearScan

import corvalith._corvalith_core as core

MARK = "refscan\u00b7"
STEMS = ["alpha", "ALPHA", "Alpha", "stra\u00dfe", "STRASSE", "\u01c5ungla", "\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2",
         "\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3", "\u0130stanbul", "i\u0307stanbul", "K\u212aelvin"]


def text(rng: random.Random) -> str:
    return MARK + rng.choice(STEMS) + rng.choice(["", "", "1", "2"])


def entry(rng: random.Random) -> Any:
    shape = rng.randrange(8)
    if shape == 0:
        return rng.choice([[text(rng)], 3, text(rng), None])  # not an object: no symbol, no alias
    sheet: dict[str, Any] = {"Density_kg_m3": rng.randrange(1000)}
    if shape in (1, 2, 3):
        sheet["Symbol"] = text(rng) if shape != 3 else 26
    if shape in (2, 3, 4):
        sheet["symbol"] = text(rng)
    if shape in (5, 6):
        sheet["Aliases"] = [text(rng), 7, text(rng)] if shape == 5 else text(rng)
    if shape in (6, 7):
        sheet["aliases"] = [text(rng)]
    return sheet


def outcome(lookup: Any, *args: Any) -> tuple[str, Any]:
    try:
        return "found", lookup(*args)
    except KeyError as error:
        return "KeyError", str(error)


def test_the_engine_resolves_every_query_as_the_plain_walk_does() -> None:
    rng = random.Random(20261215)
    scan = LinearScan()
    for index in range(400):
        name, sheet, tier = text(rng), entry(rng), rng.choice(TIERS)
        core.py_save(name, json.dumps(sheet), tier)
        scan.save(name, sheet, tier)

    texts = {name for tier in scan.tiers.values() for name in tier}
    for tier in scan.tiers.values():
        for sheet in tier.values():
            if isinstance(sheet, dict):
                texts.update(t for key in ("Symbol", "symbol") if isinstance(t := sheet.get(key), str))
                aliases = [sheet.get("Aliases"), sheet.get("aliases")]
                texts.update(t for a in aliases if isinstance(a, list) for t in a if isinstance(t, str))
    queries = sorted({variant for t in texts for variant in (t, t.lower(), t.upper(), t.swapcase())})
    queries.append(MARK + "missing")

    mismatches = [
        (query, scope)
        for query in queries
        for scope in (None, rng.choice(TIERS))
        if outcome(core.py_get, query, scope) != outcome(scan.resolve, query, scope)
    ]
    assert mismatches == []
