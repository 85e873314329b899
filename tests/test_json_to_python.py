"""Stored JSON values come back as the objects json.loads builds from their compact text.

The reference reads the same document with json.loads, told how the reader stores values:
integers that fit 64 bits stay exact (u64, or i64 when negative), every other number is the
nearest double ("-0" included), object keys are sorted byte-wise with the last duplicate kept.
Every bundled datasheet and every JSONTestSuite document the reader accepts is compared with
exact types, float bits and key order."""

from __future__ import annotations

import json
from pathlib import Path
from typing import Any

import pytest

import corvalith._corvalith_core as core
from test_json import CORPUS_FILES, needs_corpus, same, utf8_text

DATA = Path(core.__file__).resolve().parent / "data" / "active"


def stored_integer(text: str) -> int | float:
    value = int(text)
    if text.startswith("-"):
        return value if -(2**63) <= value < 0 else float(text)
    return value if value < 2**64 else float(text)


def sorted_members(pairs: list[tuple[str, Any]]) -> dict[str, Any]:
    members = dict(pairs)
    return dict(sorted(members.items(), key=lambda member: member[0].encode("utf-8")))


def reference(text: str) -> Any:
    return json.loads(text, parse_int=stored_integer, object_pairs_hook=sorted_members)


def accepted_corpus() -> list:
    if not CORPUS_FILES:
        return [pytest.param(None, None, marks=needs_corpus, id="missing")]
    params = []
    for name, content in CORPUS_FILES.items():
        text = utf8_text(content)
        if text is None or name.startswith("n_"):
            continue
        try:
            core.py_save(f"json-direct-{name}", text, "molecule")
        except ValueError:
            continue  # an i_ document this reader refuses
        params.append(pytest.param(name, text, id=name))
    return params


@pytest.mark.parametrize(("name", "text"), accepted_corpus())
def test_accepted_corpus_documents(name: str, text: str) -> None:
    expected = reference(text)
    assert same(core.py_data_sheet(f"json-direct-{name}"), expected)
    # The entry displaced by a second save takes the same conversion.
    assert same(core.py_save(f"json-direct-{name}", text, "molecule"), expected)


@pytest.mark.parametrize("path", sorted(DATA.glob("*/*.json")), ids=lambda path: path.stem)
def test_bundled_datasheets(path: Path) -> None:
    expected = reference(path.read_text(encoding="utf-8"))
    assert same(core.py_get(path.stem, path.parent.name), expected)
    assert same(core.py_data_sheet(path.stem), expected)


@pytest.mark.parametrize(
    "text",
    [
        '{"é":1,"z":2,"a":3,"\\u0000":4,"😀":5,"ÿ":6}',  # byte-wise, not code-unit, order
        '[{"k":1,"j":2},{"k":3,"j":4},{"j":5,"k":[6,{"k":7}]}]',  # keys repeated across objects
        '[18446744073709551615,-9223372036854775808,-0,1e-400,-1e-400,0.1,1e22,5e-324]',
        '["", "\\u0000", "a\\"b", "\\ud83d\\ude00", "\\u2028"]',
    ],
)
def test_values_of_every_kind(text: str) -> None:
    core.py_save("json-direct-kinds", text, "molecule")
    assert same(core.py_data_sheet("json-direct-kinds"), reference(text))


def test_deep_nesting_reaches_the_reader_limit() -> None:
    text = "[" * 127 + "]" * 127
    core.py_save("json-direct-deep", text, "molecule")
    assert same(core.py_data_sheet("json-direct-deep"), reference(text))


def test_large_arrays_beside_and_inside_others() -> None:
    # Arrays past the reader's hand-over size, first in the document, nested, and after another.
    big = list(range(70_000))
    document = {"a": big, "b": [[0.5] * 70_000, big[:3]], "c": [big, "x"]}
    text = json.dumps(document)
    core.py_save("json-direct-large", text, "molecule")
    assert same(core.py_data_sheet("json-direct-large"), reference(text))
    core.py_save("json-direct-large", json.dumps(big), "molecule")
    assert core.py_data_sheet("json-direct-large") == big
