"""A 5 KB protein datasheet (Barnase) returned to Python by py_get and py_data_sheet, against
json.loads and orjson.loads of the same datasheet's compact text."""

from __future__ import annotations

import json
import timeit

import orjson

import corvalith._corvalith_core as core

ENTRY = "Barnase"
REPEATS = 9


def per_call_us(action: object, number: int = 2000) -> float:
    return min(timeit.repeat(action, number=number, repeat=REPEATS)) / number * 1e6  # type: ignore[arg-type]


def main() -> None:
    entry = core.py_get(ENTRY)
    text = json.dumps(entry, separators=(",", ":"))
    assert json.loads(text) == entry == orjson.loads(text) == core.py_data_sheet(ENTRY)
    rows = {
        "py_get": per_call_us(lambda: core.py_get(ENTRY)),
        "py_data_sheet": per_call_us(lambda: core.py_data_sheet(ENTRY)),
    }
    anchors = {"json.loads": per_call_us(lambda: json.loads(text)),
               "orjson.loads": per_call_us(lambda: orjson.loads(text))}
    print(f"{ENTRY}: {len(text)} bytes of compact JSON; best of {REPEATS} per-call times (µs)")
    print(f"{'':<14} {'ours µs':>8} " + " ".join(f"{name + ' µs':>16} {'ratio':>6}" for name in anchors))
    for name, ours in rows.items():
        print(f"{name:<14} {ours:8.1f} " + " ".join(f"{anchor:16.1f} {anchor / ours:6.2f}" for anchor in anchors.values()))
    print("ratio = anchor time / our time")


if __name__ == "__main__":
    main()
