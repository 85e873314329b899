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


def fresh_shell() -> dict[str, str]:
    """The environment of a new shell: no virtual environment active, and none of its commands
    on PATH (make puts the venv's first)."""
    venv_bin = (Path(sys.prefix) / "bin").resolve()
    environment = {key: value for key, value in os.environ.items() if key not in ("VIRTUAL_ENV", "VIRTUAL_ENV_PROMPT")}
    environment["PATH"] = os.pathsep.join(folder for folder in os.environ["PATH"].split(os.pathsep)
                                          if folder and Path(folder).resolve() != venv_bin)
    return environment


@pytest.mark.shared_data("pdb")
@pytest.mark.skipif(shutil.which("bash") is None, reason="bash is not installed")
@pytest.mark.skipif(sys.prefix == sys.base_prefix, reason="the suite does not run in a virtual environment")
def test_the_readme_session_prints_what_it_shows(tmp_path: Path) -> None:
    session = steps()
    assert session, "the README shows no shell session"
    # The clone's folder as the README's reader has it: the environment in .venv, the PDB file
    # downloaded beside it.
    (tmp_path / ".venv").symlink_to(sys.prefix, target_is_directory=True)
    (tmp_path / "1crn.pdb").symlink_to(SHARED_DATA / "pdb" / "1crn.pdb")
    environment = fresh_shell()
    assert shutil.which("corvalith", path=environment["PATH"]) is None
    # Each step runs in a new bash, after the steps that set the shell up (activating .venv).
    setup: list[str] = []
    for command, shown in session:
        result = subprocess.run(["bash", "-c", "\n".join([*setup, command])], cwd=tmp_path, env=environment,
                                capture_output=True, text=True, timeout=300)
        assert result.stdout + result.stderr == shown, command
        if command.startswith("source "):
            setup.append(command)
    assert setup, "the session never activates .venv"
