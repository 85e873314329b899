"""The JSON reader as Python sees it: py_save's diagnostics row for row, the JSONTestSuite corpus
through py_save and through the start-up loader, and values coming back through the compact
writer and json.loads."""

from __future__ import annotations

import json
from pathlib import Path
from typing import Any, NamedTuple

import pytest

import corvalith._corvalith_core as core

CORPUS = Path(__file__).resolve().parents[1].parent / "shared" / "data" / "jsontestsuite"
CORPUS_MISSING = f"JSONTestSuite corpus not found at {CORPUS}"
PREFIX = "data_json is not valid JSON: "


class Rejected(NamedTuple):
    """The reader's description and position for a document it refuses."""

    message: str


def nested_lists(depth: int) -> list:
    value: list = []
    for _ in range(depth - 1):
        value = [value]
    return value


def nested_objects(depth: int) -> dict:
    value: Any = None
    for _ in range(depth):
        value = {"a": value}
    return value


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


# Each document, and the value it stores or the reason it is refused.
DIAGNOSTICS = [
    ('', Rejected('EOF while parsing a value at line 1 column 0')),
    ('   ', Rejected('EOF while parsing a value at line 1 column 3')),
    ('\n\n', Rejected('EOF while parsing a value at line 3 column 0')),
    ('\ufeff{}', Rejected('expected value at line 1 column 1')),
    ('\ufeff', Rejected('expected value at line 1 column 1')),
    (' \ufeff1', Rejected('expected value at line 1 column 2')),
    ('\xa01', Rejected('expected value at line 1 column 1')),
    ('\x00', Rejected('expected value at line 1 column 1')),
    ('true', True),
    ('false', False),
    ('null', None),
    ('tru', Rejected('EOF while parsing a value at line 1 column 3')),
    ('nul', Rejected('EOF while parsing a value at line 1 column 3')),
    ('fals', Rejected('EOF while parsing a value at line 1 column 4')),
    ('trux', Rejected('expected ident at line 1 column 4')),
    ('truex', Rejected('trailing characters at line 1 column 5')),
    ('nulL', Rejected('expected ident at line 1 column 4')),
    ('True', Rejected('expected value at line 1 column 1')),
    ('NaN', Rejected('expected value at line 1 column 1')),
    ('-Infinity', Rejected('invalid number at line 1 column 2')),
    ('undefined', Rejected('expected value at line 1 column 1')),
    ('n', Rejected('EOF while parsing a value at line 1 column 1')),
    (' true ', True),
    ('0', 0),
    ('-0', -0.0),
    ('-0.0', -0.0),
    ('0.0', 0.0),
    ('1', 1),
    ('-1', -1),
    ('01', Rejected('invalid number at line 1 column 2')),
    ('-01', Rejected('invalid number at line 1 column 3')),
    ('00', Rejected('invalid number at line 1 column 2')),
    ('1.', Rejected('EOF while parsing a value at line 1 column 2')),
    ('.5', Rejected('expected value at line 1 column 1')),
    ('+1', Rejected('expected value at line 1 column 1')),
    ('-', Rejected('EOF while parsing a value at line 1 column 1')),
    ('1e', Rejected('EOF while parsing a value at line 1 column 2')),
    ('1e+', Rejected('EOF while parsing a value at line 1 column 3')),
    ('1e-', Rejected('EOF while parsing a value at line 1 column 3')),
    ('1E5', 100000.0),
    ('1e5', 100000.0),
    ('1.5e3', 1500.0),
    ('1e400', Rejected('number out of range at line 1 column 5')),
    ('-1e400', Rejected('number out of range at line 1 column 6')),
    ('1e-400', 0.0),
    ('-1e-400', -0.0),
    ('1e309', Rejected('number out of range at line 1 column 5')),
    ('1.7976931348623157e308', 1.7976931348623157e+308),
    ('1.7976931348623159e308', Rejected('number out of range at line 1 column 22')),
    ('18446744073709551615', 18446744073709551615),
    ('18446744073709551616', 1.8446744073709552e+19),
    ('9223372036854775807', 9223372036854775807),
    ('-9223372036854775808', -9223372036854775808),
    ('-9223372036854775809', -9.223372036854776e+18),
    ('123456789012345678901234567890', 1.2345678901234568e+29),
    ("1" * 400, Rejected("number out of range at line 1 column 400")),
    ('0x10', Rejected('trailing characters at line 1 column 2')),
    ('1 ', 1),
    ('1 2', Rejected('trailing characters at line 1 column 3')),
    ('[01]', Rejected('invalid number at line 1 column 3')),
    ('[-]', Rejected('invalid number at line 1 column 3')),
    ('""', ''),
    ('"abc"', 'abc'),
    ('"abc', Rejected('EOF while parsing a string at line 1 column 4')),
    ('"', Rejected('EOF while parsing a string at line 1 column 1')),
    ('"\\', Rejected('EOF while parsing a string at line 1 column 2')),
    ('"\\x"', Rejected('invalid escape at line 1 column 3')),
    ('"\\a"', Rejected('invalid escape at line 1 column 3')),
    ('"\\"\\\\\\/\\b\\f\\n\\r\\t"', '"\\/\x08\x0c\n\r\t'),
    ('"\\u12', Rejected('EOF while parsing a string at line 1 column 5')),
    ('"\\u12"', Rejected('EOF while parsing a string at line 1 column 6')),
    ('"\\u00E9"', '\xe9'),
    ('"\\u0000"', '\x00'),
    ('"\\uD834\\uDD1E"', '\U0001d11e'),
    ('"\\ud800"', Rejected('unexpected end of hex escape at line 1 column 8')),
    ('"\\ud800\\u0041"', Rejected('lone leading surrogate in hex escape at line 1 column 13')),
    ('"\\udc00"', Rejected('lone leading surrogate in hex escape at line 1 column 7')),
    ('"\\ud800x"', Rejected('unexpected end of hex escape at line 1 column 8')),
    ('"\\ud800', Rejected('EOF while parsing a string at line 1 column 7')),
    ('"\\ud800\\', Rejected('EOF while parsing a string at line 1 column 8')),
    ('"a\x00b"', Rejected('control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3')),
    ('"a\x01b"', Rejected('control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3')),
    ('"a\tb"', Rejected('control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3')),
    ('"\x1f"', Rejected('control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2')),
    ('"\x7f"', '\x7f'),
    ('"é"', '\xe9'),
    ('"😀"', '\U0001f600'),
    ('"\u2028"', '\u2028'),
    ('[]', []),
    ('[', Rejected('EOF while parsing a list at line 1 column 1')),
    ('[1', Rejected('EOF while parsing a list at line 1 column 2')),
    ('[1,', Rejected('EOF while parsing a value at line 1 column 3')),
    ('[1,]', Rejected('trailing comma at line 1 column 4')),
    ('[1 , ]', Rejected('trailing comma at line 1 column 6')),
    ('[1 2]', Rejected('expected `,` or `]` at line 1 column 4')),
    ('[,1]', Rejected('expected value at line 1 column 2')),
    ('[1}', Rejected('expected `,` or `]` at line 1 column 3')),
    ('[}', Rejected('expected value at line 1 column 2')),
    ('[1]]', Rejected('trailing characters at line 1 column 4')),
    ('[[1,]]', Rejected('trailing comma at line 1 column 5')),
    (']', Rejected('expected value at line 1 column 1')),
    ('[] x', Rejected('trailing characters at line 1 column 4')),
    ('{}', {}),
    ('{', Rejected('EOF while parsing an object at line 1 column 1')),
    ('{"a', Rejected('EOF while parsing a string at line 1 column 3')),
    ('{"a"', Rejected('EOF while parsing an object at line 1 column 4')),
    ('{"a":1,', Rejected('EOF while parsing a value at line 1 column 7')),
    ('{"a":1,}', Rejected('trailing comma at line 1 column 8')),
    ('{"a":1 , }', Rejected('trailing comma at line 1 column 10')),
    ('{"a" 1}', Rejected('expected `:` at line 1 column 6')),
    ('{"a"}', Rejected('expected `:` at line 1 column 5')),
    ('{"a",1}', Rejected('expected `:` at line 1 column 5')),
    ('{"a"::1}', Rejected('expected value at line 1 column 6')),
    ('{"a":}', Rejected('expected value at line 1 column 6')),
    ('{"a":1 "b":2}', Rejected('expected `,` or `}` at line 1 column 8')),
    ('{"a":1]', Rejected('expected `,` or `}` at line 1 column 7')),
    ('{1:2}', Rejected('key must be a string at line 1 column 2')),
    ('{null:1}', Rejected('key must be a string at line 1 column 2')),
    ("{'a':1}", Rejected('key must be a string at line 1 column 2')),
    ('{]', Rejected('key must be a string at line 1 column 2')),
    ('{"a":1,,"b":2}', Rejected('key must be a string at line 1 column 8')),
    ('{"a":1,2:3}', Rejected('key must be a string at line 1 column 8')),
    ('{"a":1,"a":2}', {'a': 2}),
    ('{"b":1,"a":2}', {'a': 2, 'b': 1}),
    ('{}}', Rejected('trailing characters at line 1 column 3')),
    ('{"a":{"b":[1,{"c":null}]}}', {'a': {'b': [1, {'c': None}]}}),
    ('{}x', Rejected('trailing characters at line 1 column 3')),
    ('"a""b"', Rejected('trailing characters at line 1 column 4')),
    ('1\x00', Rejected('trailing characters at line 1 column 2')),
    ('[1,\n2,\n]', Rejected('trailing comma at line 3 column 1')),
    ('[\n  1,\n  x\n]', Rejected('expected value at line 3 column 3')),
    ('[1,\r\n2 3]', Rejected('expected `,` or `]` at line 2 column 3')),
    ('[1,\n', Rejected('EOF while parsing a value at line 2 column 0')),
    ('[1\r\n', Rejected('EOF while parsing a list at line 2 column 0')),
    ('["é", x]', Rejected('expected value at line 1 column 8')),
    ('[\n1e999]', Rejected('number out of range at line 2 column 5')),
    ('{}\n\n  x', Rejected('trailing characters at line 3 column 3')),
    ('"abc\\n\ndef', Rejected('control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0')),
    ("[" * 127 + "]" * 127, nested_lists(127)),
    ("[" * 128 + "]" * 128, Rejected("recursion limit exceeded at line 1 column 128")),
    ('{"a":' * 127 + "null" + "}" * 127, nested_objects(127)),
    ('{"a":' * 128 + "null" + "}" * 128, Rejected("recursion limit exceeded at line 1 column 636")),
    ("[" * 128, Rejected("recursion limit exceeded at line 1 column 128")),
    ("[" * 127, Rejected("EOF while parsing a list at line 1 column 127")),
    ("[" * 100_000, Rejected("recursion limit exceeded at line 1 column 128")),
    ('falsy', Rejected('expected ident at line 1 column 5')),
    ('tru\n', Rejected('expected ident at line 2 column 0')),
    ('[truex]', Rejected('expected `,` or `]` at line 1 column 6')),
    ('100e-2', 1.0),
    ('1e-7', 1e-07),
    ('-1.0', -1.0),
    ('1\r\n', 1),
    ('{"a":[1,2}', Rejected('expected `,` or `]` at line 1 column 10')),
    ('[1,2,3', Rejected('EOF while parsing a list at line 1 column 6')),
]


@pytest.mark.parametrize(
    ("index", "text", "expected"),
    [pytest.param(index, text, expected, id=ascii(text)[:40]) for index, (text, expected) in enumerate(DIAGNOSTICS)],
)
def test_diagnostics(index: int, text: str, expected: Any) -> None:
    name = f"json-table-{index}"
    if isinstance(expected, Rejected):
        with pytest.raises(ValueError) as caught:
            core.py_save(name, text, "atom")
        assert str(caught.value) == PREFIX + expected.message
        with pytest.raises(KeyError):
            core.py_data_sheet(name)
    else:
        assert core.py_save(name, text, "atom") is None
        assert same(core.py_data_sheet(name), expected)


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
        return [pytest.param(None, None, marks=pytest.mark.skip(reason=CORPUS_MISSING), id="missing")]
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


def test_corpus_through_the_loader(fixture_package) -> None:
    if not CORPUS_FILES:
        pytest.skip(CORPUS_MISSING)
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
