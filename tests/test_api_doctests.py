"""The examples in the public docstrings and in the README run as written, and the package is
typed: mypy --strict passes on it as installed."""

from __future__ import annotations

import doctest
import os
import importlib
import re
import subprocess
import sys
from pathlib import Path
from types import ModuleType
from typing import Any

import pytest
from shared_data import SHARED_DATA

import corvalith.protein

ROOT = Path(__file__).resolve().parents[1]
PDB_DIR = SHARED_DATA / "pdb" if (SHARED_DATA / "pdb").is_dir() else None
MODULES = ["corvalith.get", "corvalith.sample", "corvalith.export", "corvalith.optimize", "corvalith.fourier",
           "corvalith.protein", "corvalith._structure_read", "corvalith._pdb_datasheet",
           "corvalith._pdb_write", "corvalith._superpose", "corvalith._internal_coordinates",
           "corvalith._zarr", "corvalith._many", "corvalith.units", "corvalith.plot"]
# A README example is a ```pycon block.
README_EXAMPLE = re.compile(r"^```pycon\n(.*?)^```", re.MULTILINE | re.DOTALL)


def run(test: doctest.DocTest) -> None:
    failures: list[str] = []
    result = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS).run(test, out=failures.append)
    assert result.failed == 0, "".join(failures)


def globals_for(module: ModuleType) -> dict[str, Any]:
    # The PDB examples read the reference structures and build backbones with the public functions.
    return {**vars(corvalith.protein), **vars(module), "pdb_folder": PDB_DIR}


def docstring_examples() -> list[Any]:
    cases = []
    for name in MODULES:
        module = importlib.import_module(name)
        for test in doctest.DocTestFinder().find(module, name, globs=globals_for(module)):
            if test.examples:
                cases.append(pytest.param(test, id=test.name))
    return cases


@pytest.mark.parametrize("test", docstring_examples())
def test_docstring_examples(test: doctest.DocTest, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    if "pdb_folder" in "".join(example.source for example in test.examples) and PDB_DIR is None:
        message = f"PDB reference files not found in {SHARED_DATA}"
        if os.environ.get("CI"):  # CI has them: a missing folder is a set-up fault there
            pytest.fail(message)
        pytest.skip(message)
    monkeypatch.chdir(tmp_path)  # the examples write their files into the current folder
    run(test)


def test_every_public_function_has_an_example() -> None:
    missing = []
    for name in MODULES:
        module = importlib.import_module(name)
        for attribute in getattr(module, "__all__", []):
            value = getattr(module, attribute)
            if callable(value) and not isinstance(value, type) and ">>>" not in (value.__doc__ or ""):
                missing.append(f"{name}.{attribute}")
    assert missing == []


def test_readme_examples(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    examples = README_EXAMPLE.findall(text)
    assert examples, "the README has no ```pycon examples"
    monkeypatch.chdir(tmp_path)
    # One test over all examples, since later ones build on earlier ones.
    run(doctest.DocTestParser().get_doctest("\n".join(examples), {"__name__": "readme"}, "README", "README.md", 0))


def test_package_is_typed() -> None:
    pytest.importorskip("mypy", reason="mypy is not installed")
    package = Path(corvalith.protein.__file__).parent
    assert (package / "py.typed").is_file()
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "-p", "corvalith"],
                            capture_output=True, text=True, timeout=300, cwd=ROOT / "tests")
    assert result.returncode == 0, result.stdout + result.stderr
