"""Shared fixtures. The registry loads once per process and cannot be cleared, so tests that need
their own data root build a small `corvalith` package in tmp_path and import the extension in a
subprocess with that package first on PYTHONPATH.

Tests marked `shared_data("<folder>")` read reference files from SHARED_DATA (see
shared_data.py). Without them they are skipped, except when the CI variable is set: there a missing
folder fails them, so that a broken checkout cannot pass by skipping."""

from __future__ import annotations

import os
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

import pytest
from shared_data import SHARED_DATA

import corvalith._corvalith_core as core



def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line("markers", "shared_data(folder): needs SHARED_DATA/folder (fails when missing under CI)")


def pytest_runtest_setup(item: pytest.Item) -> None:
    for mark in item.iter_markers("shared_data"):
        folder = SHARED_DATA / mark.args[0]
        if not folder.is_dir():
            message = f"shared test data not found at {folder}"
            if os.environ.get("CI"):
                pytest.fail(f"{message} (required when CI is set)", pytrace=False)
            pytest.skip(message)


@dataclass
class FixturePackage:
    """A `corvalith` package in tmp_path holding the built native modules and a data root of our own."""

    path: Path  # the folder to put on PYTHONPATH

    @property
    def package(self) -> Path:
        return self.path / "corvalith"

    @property
    def data_root(self) -> Path:
        return self.package / "data" / "active"

    def write(self, relative: str, content: str | bytes) -> Path:
        """Writes a file below data/active, creating its folders."""
        target = self.data_root / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, bytes):
            target.write_bytes(content)
        else:
            target.write_text(content, encoding="utf-8")
        return target

    def run(self, code: str) -> subprocess.CompletedProcess[str]:
        """Runs Python code in a fresh interpreter that imports this package."""
        env = dict(os.environ, PYTHONPATH=str(self.path))
        return subprocess.run(
            [sys.executable, "-c", code], cwd=self.path, env=env, capture_output=True, text=True, timeout=300
        )


def make_fixture_package(path: Path) -> FixturePackage:
    """A package at `path` holding the built extension and an empty data root."""
    fixture = FixturePackage(path)
    fixture.package.mkdir(parents=True)
    (fixture.package / "__init__.py").write_text("")
    # Both extension modules and the engine and facade libraries they share: the modules find
    # those next to themselves, and for a symlinked module that is this folder.
    for native in Path(core.__file__).parent.glob("*.so"):
        (fixture.package / native.name).symlink_to(native)
    fixture.data_root.mkdir(parents=True)
    return fixture


@pytest.fixture
def fixture_package(tmp_path: Path) -> FixturePackage:
    return make_fixture_package(tmp_path / "site")
