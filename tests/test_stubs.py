"""The type stubs of the native modules agree with what it exports: names, parameters, defaults."""

from __future__ import annotations

import subprocess
import sys

import pytest


@pytest.mark.parametrize("module", ["corvalith._corvalith_core", "corvalith._corvalith_ext"])
def test_stubs_match_the_module(module: str) -> None:
    pytest.importorskip("mypy.stubtest", reason="mypy is not installed")
    result = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", module],
        capture_output=True, text=True, timeout=300,
    )
    assert result.returncode == 0, result.stdout + result.stderr
