"""The README's shell session runs as shown."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from shared_data import SHARED_DATA

README = Path(__file__).resolve().parents[1] / "README.md"
SESSION = re.compile(r"^```console\n(.*?)^```", re.MULTILINE | re.DOTALL)


def steps() -> list[tuple[str, str]]:
    """(command line, the output shown under it) for each `$` line of the README's sessions."""
    found = []
    for block in SESSION.findall(README.read_text(encoding="utf-8")):
        for step in re.split(r"^\$ ", block, flags=re.MULTILINE)[1:]:
            command, _, output = step.partition("\n")
            found.append((command, output))
    return found


@pytest.mark.shared_data("pdb")
@pytest.mark.skipif(shutil.which("bash") is None, reason="bash is not installed")
def test_the_readme_session_prints_what_it_shows(tmp_path: Path) -> None:
    session = steps()
    assert session, "the README shows no shell session"
    bin_folder = tmp_path / "bin"
    bin_folder.mkdir()
    launcher = bin_folder / "corvalith"
    launcher.write_text(f'#!/bin/sh\nexec "{sys.executable}" -m corvalith "$@"\n')
    launcher.chmod(0o755)
    (tmp_path / "1crn.pdb").symlink_to(SHARED_DATA / "pdb" / "1crn.pdb")
    environment = dict(os.environ, PATH=f"{bin_folder}{os.pathsep}{os.environ['PATH']}")
    for command, shown in session:
        result = subprocess.run(["bash", "-c", command], cwd=tmp_path, env=environment, capture_output=True,
                                text=True, timeout=300)
        assert result.stdout + result.stderr == shown, command
