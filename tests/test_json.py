"""The JSON reader as Python sees it: the case table shared with the C++ tests through py_save,
the JSONTestSuite corpus through py_save and through the start-up loader, and values coming back
through the compact writer and json.loads."""

from __future__ import annotations

import json
import re
from pathlib import Path
from typing import Any, NamedTuple

import pytest
from shared_data import SHARED_DATA

import corvalith._corvalith_core as core

CORPUS = SHARED_DATA / "jsontestsuite"
needs_corpus = pytest.mark.shared_data("jsontestsuite")
PREFIX = "data_json is not valid JSON: "


def same(actual: Any, expected: Any) -> bool:
    """Equal with the same types throughout: 1 is not 1.0, -0.0 is not 0.0, dict keys in the same order."""
    if type(actual) is not type(expected):
        return False
    if isinstance(expected, float):
        return repr(actual) == repr(expected)
    if isinstance(expected, list):
        return len(actual) == len(expected) and all(map(same, actual, expected))
    if isinstance(expected, dict):
        return list(actual) == list(expected) and all(same(actual[key], expected[key]) for key in expected)
    return actual == expected


CASES_FILE = Path(__file__).parent / "data" / "json_diagnostics.tsv"
REPEAT = re.compile(rb"%\{(\d+):(.*?)%\}")
BYTE = re.compile(rb"%([0-9a-fA-F]{2})")


class Case(NamedTuple):
    """A document of the reader's case table; `expected` is the message when `kind` is "error",
    otherwise the value as the compact writer writes it."""

    line: int
    text: str
    kind: str
    expected: str


def decode_field(field: str) -> bytes:
    """%HH is one byte, %{N:piece%} is piece N times, the rest as written."""
    def unescape(raw: bytes) -> bytes:
        return BYTE.sub(lambda match: bytes([int(match[1], 16)]), raw)

    parts = REPEAT.split(field.encode())
    decoded = [unescape(part) for part in parts[0::3]]
    repeats = [unescape(piece) * int(times) for times, piece in zip(parts[1::3], parts[2::3])]
    return b"".join(part + repeat for part, repeat in zip(decoded, repeats + [b""]))


def read_cases() -> list[Case]:
    cases = []
    for number, line in enumerate(CASES_FILE.read_text(encoding="utf-8").split("\n"), start=1):
        if not line or line.startswith("#"):
            continue
        text, kind, expected = line.split("\t")
        cases.append(Case(number, decode_field(text).decode(), kind, decode_field(expected).decode()))
    return cases


@pytest.mark.parametrize("case", read_cases(), ids=lambda case: f"line{case.line}")
def test_diagnostics(case: Case) -> None:
    name = f"json-table-{case.line}"
    if case.kind == "error":
        with pytest.raises(ValueError) as caught:
            core.py_save(name, case.text, "atom")
        assert str(caught.value) == PREFIX + case.expected
        with pytest.raises(KeyError):
            core.py_data_sheet(name)
    else:
        assert core.py_save(name, case.text, "atom") is None
        assert same(core.py_data_sheet(name), json.loads(case.expected))


def read_corpus() -> dict[str, bytes]:
    return {path.stem: path.read_bytes() for path in sorted(CORPUS.glob("*.json"))} if CORPUS.is_dir() else {}


CORPUS_FILES = read_corpus()


def utf8_text(content: bytes) -> str | None:
    try:
        return content.decode("utf-8")
    except UnicodeDecodeError:
        return None


def corpus_params(prefix: str) -> list:
    """The corpus documents of one kind that are UTF-8 text, the only ones a Python str can carry."""
    if not CORPUS_FILES:
        return [pytest.param(None, None, marks=needs_corpus, id="missing")]
    return [
        pytest.param(name, text, id=name)
        for name, content in CORPUS_FILES.items()
        if name.startswith(prefix) and (text := utf8_text(content)) is not None
    ]


def save_outcome(name: str, text: str) -> tuple[str, Any]:
    """("stored", value) or ("rejected", message) for one py_save of the text."""
    try:
        core.py_save(name, text, "atom")
    except ValueError as error:
        return "rejected", str(error)
    return "stored", core.py_data_sheet(name)


@pytest.mark.parametrize(("name", "text"), corpus_params("y_"))
def test_corpus_documents_that_must_parse(name: str, text: str) -> None:
    assert save_outcome(f"json-y-{name}", text) == ("stored", json.loads(text))


@pytest.mark.parametrize(("name", "text"), corpus_params("n_"))
def test_corpus_documents_that_must_fail(name: str, text: str) -> None:
    outcome, message = save_outcome(f"json-n-{name}", text)
    assert outcome == "rejected"
    assert message.startswith(PREFIX)


@pytest.mark.parametrize(("name", "text"), corpus_params("i_"))
def test_corpus_documents_left_to_the_reader(name: str, text: str) -> None:
    outcome, message = save_outcome(f"json-i-{name}", text)
    assert outcome == "stored" or message.startswith(PREFIX)


LOAD_AND_REPORT = """
import json, corvalith._corvalith_core as core
loaded = {}
for name in NAMES:
    try:
        loaded[name] = core.py_data_sheet(name)
    except KeyError:
        pass
print(json.dumps(loaded))
"""


@needs_corpus
def test_corpus_through_the_loader(fixture_package) -> None:
    for name, content in CORPUS_FILES.items():
        fixture_package.write(f"atom/{name}.json", content)
    result = fixture_package.run(f"NAMES = {list(CORPUS_FILES)!r}\n" + LOAD_AND_REPORT)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    loaded = json.loads(result.stdout)

    texts = {name: utf8_text(content) for name, content in CORPUS_FILES.items()}
    assert [name for name, text in texts.items() if text is None and name in loaded] == []
    assert [name for name in texts if name.startswith("n_") and name in loaded] == []
    wrong_y = [name for name, text in texts.items()
               if name.startswith("y_") and (name not in loaded or loaded[name] != json.loads(text))]
    assert wrong_y == []
    # The loader and py_save read with the same reader: each UTF-8 document is kept by both or by neither.
    for name, text in texts.items():
        if text is not None:
            outcome, value = save_outcome(f"json-loader-{name}", text)
            assert (outcome == "stored") == (name in loaded), name
            if name in loaded:
                assert loaded[name] == value, name


# Documents whose values must come back exactly as json.loads reads the same text.
ROUND_TRIPS = [
    "18446744073709551615",
    "-9223372036854775808",
    "0.1",
    "-0.0",
    "1e300",
    "-1.5e-300",
    "5e-324",
    "1.7976931348623157e308",
    "2.0",
    "-3.0",
    "1e15",
    "1e16",
    "123456789.125",
    "1e-7",
    json.dumps("".join(map(chr, range(0x20))) + "\"\\/\x7f"),
    '"\\u0000"',
    '"a\\u0000b\\u001f"',
    '"caf\\u00e9 caf\u00e9 \\u65e5\u672c \\ud83d\\ude00 \U0001f600 \\ud834\\udd1e \\u2028"',
    '{"k\\u0000ey": [1.5, "\\n", 2.0, -0.0, 18446744073709551615], "\\ud834\\udd1e": {"z": null, "\u00e9": true}}',
    '[[], {}, [[[]]], ""]',
]


@pytest.mark.parametrize("text", ROUND_TRIPS, ids=lambda text: ascii(text)[:40])
def test_values_come_back_as_json_loads_reads_them(text: str) -> None:
    name = f"json-round-trip-{ROUND_TRIPS.index(text)}"
    expected = json.loads(text)
    assert core.py_save(name, text, "atom") is None
    assert same(core.py_data_sheet(name), expected)
    # The displaced entry py_save hands back takes the same way to Python.
    assert same(core.py_save(name, "null", "atom"), expected)
