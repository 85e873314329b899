"""The bash completion script the command prints, run in bash."""

from __future__ import annotations

import shutil
import subprocess

import pytest

from cli_run import corvalith as run
from cli_run import succeeded

COMPLETE = 'eval "$SCRIPT"; COMP_WORDS=({words}); COMP_CWORD={index}; _corvalith; echo "${{COMPREPLY[@]}}"'


@pytest.mark.skipif(shutil.which("bash") is None, reason="bash is not installed")
@pytest.mark.parametrize("words, expected", [
    ("corvalith exp", "export export-many"),
    ("corvalith ba", "bake backbone"),
    ("corvalith export Fe --vo", "--voxel"),
    ("corvalith alloy --s", "--seed"),
    ("corvalith rama --p", "--plot"),
])
def test_bash_completes_commands_and_their_options(words: str, expected: str) -> None:
    script = succeeded(run("completion", "bash"))
    command = COMPLETE.format(words=words, index=len(words.split()) - 1)
    result = subprocess.run(["bash", "-c", command], env={"SCRIPT": script, "PATH": "/usr/bin:/bin"},
                            capture_output=True, text=True, timeout=60)
    assert (result.stdout, result.stderr) == (expected + "\n", "")
