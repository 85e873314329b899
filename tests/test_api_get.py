"""corvalith.get: Get, Save and list_tiers against their native twins, and the friendly failures."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from collections import OrderedDict
from pathlib import Path
from typing import Any

import numpy as np
import pytest

import corvalith
import corvalith._corvalith_core as core
from corvalith.get import Get, Save, list_tiers

TIERS = ["subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
         "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial"]


@pytest.mark.parametrize(
    ("spec", "scope"),
    [("Fe", None), ("fe", None), ("Iron", None), ("FE", "atoms"), ("Fe", "Atom"), ("Crambin", "proteins"),
     ("1CRN", None), ("{Fe=2, O=3}", None), ("  {Fe=1000}  ", None), ("{fe=1,Cu=2}", "alloy"), ("Fe", "ATOMS")],
)
def test_get_returns_what_the_twin_returns(spec: str, scope: str | None) -> None:
    expected = core.py_get(spec, scope)
    assert Get(spec, scope) == expected
    assert Get(spec, scope=scope) == expected


@pytest.mark.parametrize(
    ("spec", "exception", "message"),
    [
        ("", ValueError, "spec must not be empty: pass a name such as 'Fe'"),
        (5, TypeError, "spec must be a str such as 'Fe', not int"),
        ("Iorn", KeyError, "unknown name: 'Iorn' (did you mean 'Iron'?)"),
        ("qqqqqqqq", KeyError, "unknown name: 'qqqqqqqq'"),
        ("{Fe=1001}", ValueError, "formula count 1001 for 'Fe' is above 1000: pass a count from 0 to 1000"),
        ("{ Fe = +4000 , O=1}", ValueError, "formula count 4000 for 'Fe' is above 1000: pass a count from 0 to 1000"),
        ("{Fee=1}", KeyError, "formula constituent 'Fee' not found (did you mean 'Fe'?)"),
        # Other formula errors are the resolver's own.
        ("{Fe=two}", KeyError, "formula count 'two' is not a non-negative integer"),
        ("{}", KeyError, "invalid formula: {}"),
    ],
)
def test_get_failures(spec: object, exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        Get(spec)  # type: ignore[arg-type]
    assert str(caught.value) == str(exception(message))


def test_unknown_name_suggests_symbols_and_aliases_without_case() -> None:
    with pytest.raises(KeyError) as caught:
        Get("ubiquitn")
    assert caught.value.args[0] == "unknown name: 'ubiquitn' (did you mean 'Ubiquitin'?)"
    with pytest.raises(KeyError) as caught:
        Get("1crm")
    assert caught.value.args[0].startswith("unknown name: '1crm' (did you mean '1CRN'")


@pytest.mark.parametrize("scope", ["metal", "", " atom", "atomz"])
def test_get_refuses_an_unknown_scope_instead_of_searching_every_tier(scope: str) -> None:
    with pytest.raises(ValueError) as caught:
        Get("Fe", scope)
    assert str(caught.value) == f"unknown scope: {scope!r}; pass one of: {', '.join(TIERS)}"


def test_get_keeps_the_scope_it_was_given() -> None:
    with pytest.raises(KeyError) as caught:
        Get("Fe", "alloy")
    assert caught.value.args[0] == "unknown name: 'Fe' in the 'alloy' tier; it is in another tier (pass scope=None to search all)"


def test_list_tiers_is_sorted() -> None:
    assert list_tiers() == sorted(TIERS) == sorted(core.py_list_tiers())


@pytest.mark.parametrize(
    ("data", "stored"),
    [
        ({"Density_kg_m3": 1000}, {"Density_kg_m3": 1000}),
        ('{"b": 1, "a": [true, null]}', {"a": [True, None], "b": 1}),
        ([1, 2.5, "x"], [1, 2.5, "x"]),
        (OrderedDict(z=1, a=2), {"a": 2, "z": 1}),
        ({"n": np.int64(7), "x": np.float32(0.5), "v": np.array([1.0, 2.0]), "ok": np.bool_(True)},
         {"n": 7, "ok": True, "v": [1.0, 2.0], "x": 0.5}),
    ],
)
def test_save_stores_dicts_json_text_and_numpy_values(data: Any, stored: Any) -> None:
    name = f"api-save {type(data).__name__} {len(str(data))}"
    assert Save(name, data, "composites") is None
    assert Get(name) == stored
    assert Save(name, {"replaced": True}, "composite") == stored


def test_saved_names_are_suggested() -> None:
    Save("Zirconia test tile", {"Density_kg_m3": 5680.0}, "ceramic")
    with pytest.raises(KeyError) as caught:
        Get("Zirconia test tiles")
    assert caught.value.args[0] == "unknown name: 'Zirconia test tiles' (did you mean 'Zirconia test tile'?)"


@pytest.mark.parametrize(
    ("name", "data", "tier", "exception", "message"),
    [
        ("", {}, "atom", ValueError, "name must not be empty: pass a name such as 'Fe'"),
        ("x", {}, "metal", ValueError, f"unknown tier: 'metal'; pass one of: {', '.join(TIERS)}"),
        ("x", {"a": float("nan")}, "atom", ValueError,
         "data holds a NaN or infinite number, which JSON cannot store; use None for a missing value"),
        ("x", {"a": object()}, "atom", TypeError,
         "object cannot be stored in a datasheet; use dicts, lists, str, numbers, bool or None"),
        ("x", "{} {}", "atom", ValueError, "data is not valid JSON: trailing characters at line 1 column 4"),
    ],
)
def test_save_failures_store_nothing(name: str, data: Any, tier: str, exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        Save(name, data, tier)
    assert str(caught.value) == str(exception(message))
    with pytest.raises(KeyError):
        core.py_data_sheet("x")


def test_package_surface() -> None:
    assert corvalith.__version__ == core.__version__ == "2.0.2"
    assert corvalith.InternalFault is core.InternalFault
    assert corvalith.is_native_backend() is True
    assert {"get", "sample", "export", "optimize", "fourier", "protein"} <= set(corvalith.__all__)


def test_import_without_the_native_module_says_how_to_build_it(tmp_path: Path) -> None:
    package = tmp_path / "corvalith"
    shutil.copytree(Path(corvalith.__file__).parent, package, ignore=shutil.ignore_patterns("*.so", "__pycache__"))
    result = subprocess.run([sys.executable, "-c", "import corvalith"], cwd=tmp_path, capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": str(tmp_path)}, timeout=300)
    assert result.returncode == 1
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: corvalith's native modules are not built or not importable (")
    assert last.endswith("Install the package with `pip install .` (or `make install` in a source checkout), "
                         "which compiles them; they need CPython 3.13 and a C++20 compiler.")
