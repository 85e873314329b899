"""The companion module over the registry: one registry shared with the core module, listing and
searching names, and loading user data folders with a report of every file skipped."""

from __future__ import annotations

import json
import os
import sys
from pathlib import Path

import pytest

import corvalith._corvalith_core as core
import corvalith._corvalith_ext as ext


def save(name: str, entry: object, tier: str = "alloy") -> None:
    core.py_save(name, json.dumps(entry), tier)


def write(root: Path, relative: str, content: str | bytes) -> Path:
    target = root / relative
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(content if isinstance(content, bytes) else content.encode())
    return target


# --- One engine, one registry ---------------------------------------------------------------------


def test_an_entry_saved_or_loaded_through_either_module_is_seen_by_the_other(tmp_path: Path) -> None:
    save("ExtShared Saved", {"Density_kg_m3": 1})
    assert "ExtShared Saved" in ext.entry_names("alloy")
    assert ext.search_names("extshared saved") == ["ExtShared Saved"]

    write(tmp_path, "ceramic/ExtShared Loaded.json", '{"Symbol": "Xsl"}')
    ext.load_directory(tmp_path)
    assert core.py_get("xsl") == {"Symbol": "Xsl"}
    assert core.py_data_sheet("ExtShared Loaded") == {"Symbol": "Xsl"}


CHECK_ONE_ENGINE = """
import corvalith._corvalith_ext as ext
import corvalith._corvalith_core as core
engines = {line.split()[-1] for line in open('/proc/self/maps') if 'libcorvalith_engine' in line}
print(len(engines), ext.entry_names('atom'), core.py_get('h'))
"""


@pytest.mark.skipif(not Path("/proc/self/maps").exists(), reason="lists the mapped libraries through /proc")
def test_importing_the_companion_first_loads_the_bundled_data_once_into_one_engine(fixture_package) -> None:
    fixture_package.write("atom/H.json", '{"Symbol": "H"}')
    result = fixture_package.run(CHECK_ONE_ENGINE)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "1 ['H'] {'Symbol': 'H'}\n"
    assert result.stderr == ""


# --- Listing and searching ------------------------------------------------------------------------


def test_entry_names_are_sorted_once_each_and_include_saved_entries() -> None:
    for tier in ("molecule", "protein"):
        save("ExtList b", {}, tier)
        save("ExtList A", {}, tier)
    save("ExtList \u00e9", {}, "protein")
    listed = [name for name in ext.entry_names() if name.startswith("ExtList")]
    assert listed == ["ExtList A", "ExtList b", "ExtList \u00e9"]
    assert [name for name in ext.entry_names("Molecules") if name.startswith("ExtList")] == ["ExtList A", "ExtList b"]
    assert ext.entry_names(tier=None) == ext.entry_names()
    assert ext.entry_names("atom") == sorted(ext.entry_names("atom"))


@pytest.mark.parametrize("function, args", [(ext.entry_names, ()), (ext.search_names, ("x",))])
@pytest.mark.parametrize("tier", ["metal", "", " atom"])
def test_a_tier_naming_no_tier_is_refused(function, args, tier: str) -> None:
    with pytest.raises(ValueError) as caught:
        function(*args, tier=tier)
    assert str(caught.value) == f"unknown tier: {tier}"


@pytest.fixture(scope="module")
def searchable() -> None:
    save("ExtSearch Quartzite", {"Symbol": "QzT"}, "ceramic")
    save("ExtSearch Plain", {"Aliases": ["Mortar \u00c9CLAT", 7]}, "ceramic")
    save("ExtSearch Lower", {"symbol": "lowsym", "aliases": ["lowalias"]}, "cell")
    # The lenient lookup reads "Symbol" before "symbol" and "Aliases" before "aliases"; so does search.
    save("ExtSearch Shadowed", {"Symbol": 5, "symbol": "hiddensym", "Aliases": "x", "aliases": ["hiddenalias"]}, "cell")


@pytest.mark.parametrize(
    "text, tier, found",
    [
        ("extsearch q", None, ["ExtSearch Quartzite"]),  # name
        ("QZT", None, ["ExtSearch Quartzite"]),  # symbol
        ("\u00e9clat", None, ["ExtSearch Plain"]),  # alias, Unicode case folded
        ("lowsym", None, ["ExtSearch Lower"]),
        ("lowalias", "cells", ["ExtSearch Lower"]),
        ("lowalias", "ceramic", []),
        ("hidden", None, []),
        ("extsearch", "ceramic", ["ExtSearch Plain", "ExtSearch Quartzite"]),
    ],
)
def test_search_matches_names_symbols_and_aliases_without_case(searchable, text, tier, found) -> None:
    assert [name for name in ext.search_names(text, tier) if name.startswith("ExtSearch")] == found


def test_empty_search_text_lists_every_name() -> None:
    assert ext.search_names("") == ext.entry_names()


# --- Loading user data folders --------------------------------------------------------------------


def test_load_directory_loads_by_the_start_up_rules_and_reports_every_skipped_file(tmp_path: Path) -> None:
    save("ExtLoad Replaced", {"old": True}, "alloy")
    write(tmp_path, "alloy/ExtLoad Replaced.json", '{"new": true}')
    write(tmp_path, "alloy/ExtLoad.dotted.json", "[1, 2]")
    write(tmp_path, "biomaterial/ExtLoad Bio.json", " 42 ")
    write(tmp_path, "alloy/notes.txt", "not a datasheet")  # not a datasheet: ignored silently
    write(tmp_path, "alloy/sub/ExtLoad Deep.json", "{}")  # subfolders are not descended into
    write(tmp_path, "alloy/.json", "{}")
    skipped = {
        "alloy/bad.json": ("{", "not valid JSON: EOF while parsing an object at line 1 column 1"),
        "alloy/trailing.json": ("{} x", "not valid JSON: trailing characters at line 1 column 4"),
        "alloy/bom.json": (b"\xef\xbb\xbf{}", "not valid JSON: expected value at line 1 column 1"),
        "alloy/latin1.json": (b'{"a": "\xe9"}', "not UTF-8 text"),
        "alloy/ExtLoad Upper.JSON": ("{}", "extension must be '.json' in lower case"),
        "alloy/deep.json": ("[" * 128 + "]" * 128, "not valid JSON: recursion limit exceeded at line 1 column 128"),
        "Alloys/ExtLoad Misplaced.json": ("{}", "folder name must be exactly 'alloy'"),
    }
    for relative, (content, _) in skipped.items():
        write(tmp_path, relative, content)
    (tmp_path / "alloy" / "folder.json").mkdir()
    if hasattr(os, "mkfifo"):
        os.mkfifo(tmp_path / "alloy" / "pipe.json")  # opening it for reading must not wait for a writer

    report = ext.load_directory(str(tmp_path))

    assert report["loaded"] == [
        ("alloy", "ExtLoad Replaced", True),
        ("alloy", "ExtLoad.dotted", False),
        ("biomaterial", "ExtLoad Bio", False),
    ]
    expected = {str(tmp_path / relative): reason for relative, (_, reason) in skipped.items()}
    expected[str(tmp_path / "Alloys")] = expected.pop(str(tmp_path / "Alloys/ExtLoad Misplaced.json"))
    expected[str(tmp_path / "alloy/folder.json")] = "is a directory"
    if hasattr(os, "mkfifo"):
        expected[str(tmp_path / "alloy/pipe.json")] = "not a regular file"
    assert report["skipped"] == sorted(expected.items())
    assert core.py_data_sheet("ExtLoad Replaced") == {"new": True}
    assert core.py_get("ExtLoad.dotted", "alloy") == [1, 2]
    assert core.py_get("ExtLoad Bio") == 42


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file")
def test_an_unreadable_file_is_skipped_with_the_system_reason(tmp_path: Path) -> None:
    write(tmp_path, "atom/ExtLoad Locked.json", "{}").chmod(0)
    assert ext.load_directory(tmp_path)["skipped"] == [
        (str(tmp_path / "atom/ExtLoad Locked.json"), "cannot be read: Permission denied")
    ]


@pytest.mark.skipif(sys.platform in ("darwin", "win32"), reason="file names there are always Unicode")
def test_file_names_that_are_not_utf8_are_reported_by_their_file_system_path(tmp_path: Path) -> None:
    raw_root = os.fsencode(tmp_path / "caf\xe9")
    tier = os.path.join(raw_root, b"atom")
    os.makedirs(tier)
    for name in (b"ExtLoad Raw.json", b"\xff.json"):
        with open(os.path.join(tier, name), "wb") as file:
            file.write(b"{}")
    report = ext.load_directory(raw_root)
    assert report == {
        "loaded": [("atom", "ExtLoad Raw", False)],
        "skipped": [(os.fsdecode(os.path.join(tier, b"\xff.json")), "file name is not valid UTF-8")],
    }


def test_an_empty_folder_loads_nothing(tmp_path: Path) -> None:
    assert ext.load_directory(tmp_path) == {"loaded": [], "skipped": []}


def test_a_missing_root_or_a_file_as_root_is_refused(tmp_path: Path) -> None:
    missing = tmp_path / "missing"
    with pytest.raises(FileNotFoundError) as caught:
        ext.load_directory(missing)
    assert str(caught.value) == f"data_loader::load_directory: root does not exist: {missing}"

    a_file = write(tmp_path, "file", "")
    with pytest.raises(NotADirectoryError) as caught_file:
        ext.load_directory(a_file)
    assert str(caught_file.value) == f"data_loader::load_directory: root is not a directory: {a_file}"

    with pytest.raises(FileNotFoundError) as caught_raw:
        ext.load_directory(b"/nonexistent/\xff")
    assert str(caught_raw.value) == "data_loader::load_directory: root does not exist: /nonexistent/\ufffd"


def test_root_must_be_a_path() -> None:
    with pytest.raises(TypeError) as caught:
        ext.load_directory(5)
    assert str(caught.value) == "argument 'root': expected str, bytes or os.PathLike object, not int"
