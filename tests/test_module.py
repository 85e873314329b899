"""Module entry: attributes, probes, re-import, the internal-fault exception."""

from __future__ import annotations

import importlib
import importlib.metadata
import re
import sys

import pytest

import corvalith
import corvalith._corvalith_core as core

REGISTRATION_ORDER = [
    "py_get", "py_save", "py_sample", "py_data_sheet", "py_list_tiers", "py_export_glsl",
    "py_kabsch_rmsd", "py_build_backbone", "py_build_backbone_from_entry", "py_ramachandran_region",
    "py_optimize_alloy", "py_export_hlsl", "py_export_sdf_raw", "py_export_vtk_legacy", "py_export_stl",
    "py_export_obj", "py_bake_fourier", "is_native_backend", "version_native",
]


def test_all_lists_functions_in_registration_order_then_version() -> None:
    registered = [name for name in REGISTRATION_ORDER if name in core.__all__]
    assert core.__all__ == registered + ["__version__"]
    for name in registered:
        function = getattr(core, name)
        assert function.__name__ == name
        assert function.__module__ == "corvalith._corvalith_core"


def test_probes_and_version() -> None:
    assert core.is_native_backend() is True
    assert core.version_native() == core.__version__ == "2.0.2"
    assert corvalith.__version__ == "2.0.2"
    # One source: the installed distribution's metadata and the native module agree.
    assert importlib.metadata.version("corvalith") == core.__version__


def test_reimport_returns_the_kept_module_without_reloading() -> None:
    core.py_save("ModuleReimportProbe", "{}", "atom")
    del sys.modules["corvalith._corvalith_core"]
    again = importlib.import_module("corvalith._corvalith_core")
    assert again is core
    assert again.py_data_sheet("ModuleReimportProbe") == {}


def test_internal_fault_is_a_base_exception_not_an_exception() -> None:
    assert issubclass(core.InternalFault, BaseException)
    assert not issubclass(core.InternalFault, Exception)
    assert "InternalFault" not in core.__all__
    assert corvalith.InternalFault is core.InternalFault
    with pytest.raises(BaseException) as caught:
        try:
            core.py_data_sheet("")
        except Exception:  # must not catch it
            pytest.fail("InternalFault was caught by `except Exception`")
    assert type(caught.value) is core.InternalFault
    assert caught.value.args == ("py_data_sheet: name must be non-empty",)


def test_internal_fault_writes_a_diagnostic_to_stderr(fixture_package) -> None:
    result = fixture_package.run(
        "import corvalith._corvalith_core as core\n"
        "try:\n    core.py_save('', '{}', 'atom')\nexcept BaseException as e:\n    print(type(e).__name__, e.args)\n"
    )
    assert result.stdout == "InternalFault ('py_save: name must be non-empty',)\n"
    # The source is named below src/, never by the absolute path it was built from.
    assert re.fullmatch(
        r"corvalith_core: internal fault at core/get/save\.cpp:\d+: py_save: name must be non-empty\n",
        result.stderr,
    )


# The companion imports the core module first, so its guard covers both.
@pytest.mark.parametrize("module", ["corvalith._corvalith_core", "corvalith._corvalith_ext"])
def test_sub_interpreter_import_fails(module: str) -> None:
    interpreters = pytest.importorskip("_interpreters")
    # A legacy (shared-GIL) interpreter gets past CPython's own checks and meets the module's guard.
    interpreter = interpreters.create(interpreters.new_config("legacy"))
    try:
        failure = interpreters.run_string(interpreter, f"import {module}")
    finally:
        interpreters.destroy(interpreter)
    assert failure is not None
    assert failure.type.__name__ == "ImportError"
