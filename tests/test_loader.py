"""The start-up data load, each case in a fresh interpreter over a fixture data root."""

from __future__ import annotations

import json

from conftest import make_fixture_package

IMPORT_AND_DUMP = """
import json, corvalith._corvalith_core as core
def probe(name):
    try:
        return core.py_data_sheet(name)
    except KeyError:
        return "missing"
print(json.dumps({name: probe(name) for name in NAMES}))
"""


def load(fixture_package, names: list[str]) -> tuple[dict, str]:
    result = fixture_package.run(f"NAMES = {names!r}\n" + IMPORT_AND_DUMP)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout), result.stderr


def test_one_tier_with_two_files(fixture_package) -> None:
    fixture_package.write("atom/H.json", '{"Symbol": "H"}')
    fixture_package.write("atom/He.json", '{"Symbol": "He"}')
    found, stderr = load(fixture_package, ["H", "He", "Fe"])
    assert found == {"H": {"Symbol": "H"}, "He": {"Symbol": "He"}, "Fe": "missing"}
    assert stderr == ""


def test_file_name_rules(fixture_package) -> None:
    for name in ["Fe.JSON", "notes.txt", ".json", "json", "Cu.Json"]:
        fixture_package.write(f"atom/{name}", "{}")
    fixture_package.write("atom/old/Zn.json", "{}")  # subdirectories are not descended into
    (fixture_package.data_root / "atom" / "Dir.json").mkdir()  # a directory named like a file
    fixture_package.write("atom/Fe.backup.json", '{"a": 1}')
    fixture_package.write("atom/stainless 304.json", '{"b": 2}')
    fixture_package.write("alloys/Brass.json", "{}")  # not a tier directory
    fixture_package.write("Top.json", "{}")  # files in the root are ignored
    found, _ = load(fixture_package, ["Fe", "Fe.backup", "stainless 304", "Zn", "Dir", "Brass", "Top", "Cu"])
    assert found == {
        "Fe": "missing", "Fe.backup": {"a": 1}, "stainless 304": {"b": 2}, "Zn": "missing", "Dir": "missing",
        "Brass": "missing", "Top": "missing", "Cu": "missing",
    }


def test_content_rules(fixture_package) -> None:
    documents = {
        "open": "{", "trailing": "{} x", "bom": "\ufeff{}", "array": "[1, 2]", "number": "42",
        "blanks": " \t\r\n{\"k\": null}\n ", "deep127": "[" * 127 + "]" * 127, "deep128": "[" * 128 + "]" * 128,
        "dupes": '{"a": 1, "a": 2}',
    }
    for name, text in documents.items():
        fixture_package.write(f"molecule/{name}.json", text)
    fixture_package.write("molecule/latin1.json", b'{"name": "caf\xe9"}')  # not UTF-8
    fixture_package.write("molecule/utf8.json", '{"name": "café"}')
    found, _ = load(fixture_package, [*documents, "latin1", "utf8"])
    nested = found.pop("deep127")
    depth = 0
    while isinstance(nested, list) and nested:
        nested, depth = nested[0], depth + 1
    assert depth == 126 and nested == []
    assert found == {
        "open": "missing", "trailing": "missing", "bom": "missing", "array": [1, 2], "number": 42,
        "blanks": {"k": None}, "deep128": "missing", "dupes": {"a": 2}, "latin1": "missing",
        "utf8": {"name": "café"},
    }


def test_package_and_entry_names_beyond_ascii(tmp_path) -> None:
    # The package's path and the file names reach the loader as UTF-8 text, whatever the
    # platform's own path encoding.
    fixture = make_fixture_package(tmp_path / "donn\u00e9es \u65e5\u672c")
    fixture.write("alloy/St\u00e4hle \U0001f600.json", '{"Density_kg_m3": 7850}')
    found, stderr = load(fixture, ["St\u00e4hle \U0001f600"])
    assert found == {"St\u00e4hle \U0001f600": {"Density_kg_m3": 7850}}
    assert stderr == ""


def test_non_utf8_file_name_is_skipped(fixture_package) -> None:
    directory = fixture_package.data_root / "atom"
    directory.mkdir()
    (directory / "Ok.json").write_text("{}")
    with open(bytes(directory) + b"/bad\xff.json", "w") as handle:
        handle.write("{}")
    found, _ = load(fixture_package, ["Ok"])
    assert found == {"Ok": {}}


def test_missing_data_root_warns_once_and_leaves_the_registry_empty(fixture_package) -> None:
    fixture_package.data_root.rmdir()
    result = fixture_package.run(
        "import corvalith._corvalith_core as core\n"
        "print(len(core.py_list_tiers()))\n"
        "try:\n    core.py_data_sheet('Fe')\nexcept KeyError as e:\n    print(e.args[0])\n"
    )
    assert result.returncode == 0
    assert result.stdout == "12\nsample::lookup_entry: no datasheet found for 'Fe'\n"
    assert result.stderr == (
        f"corvalith_core: data load warning: data_loader::load_all_tiers: root does not exist: "
        f"{fixture_package.data_root}\n"
    )


def test_data_root_that_is_a_file(fixture_package) -> None:
    fixture_package.data_root.rmdir()
    fixture_package.data_root.write_text("")
    result = fixture_package.run("import corvalith._corvalith_core")
    assert result.returncode == 0
    assert result.stderr == (
        f"corvalith_core: data load warning: data_loader::load_all_tiers: root is not a directory: "
        f"{fixture_package.data_root}\n"
    )


def test_package_that_cannot_be_imported(fixture_package) -> None:
    extension = next(fixture_package.package.glob("_corvalith_core*"))
    result = fixture_package.run(
        "import sys, importlib.util\n"
        "sys.modules['corvalith'] = None  # makes `import corvalith` fail\n"
        f"spec = importlib.util.spec_from_file_location('corvalith._corvalith_core', {str(extension)!r})\n"
        "module = importlib.util.module_from_spec(spec)\n"
        "print(len(module.py_list_tiers()))\n"
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "12\n"
    assert result.stderr == (
        "corvalith_core: init warning: ModuleNotFoundError: import of corvalith halted; None in sys.modules\n"
    )


def test_package_file_that_is_not_a_string(fixture_package) -> None:
    (fixture_package.package / "__init__.py").write_text("__file__ = None\n")
    result = fixture_package.run("import corvalith._corvalith_core as core; print(len(core.py_list_tiers()))")
    assert result.returncode == 0, result.stderr
    assert result.stdout == "12\n"
    assert result.stderr == "corvalith_core: init warning: TypeError: corvalith.__file__ must be a str, not 'NoneType'\n"
