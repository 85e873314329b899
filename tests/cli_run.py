"""Running the `corvalith` command in a subprocess, as a user's shell would."""

from __future__ import annotations

import json
import subprocess
import sys
from pathlib import Path
from typing import Any


def corvalith(*args: str, cwd: Path | None = None) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-m", "corvalith", *args], cwd=cwd, capture_output=True, text=True,
                          timeout=300)


FRESH = """
import json, corvalith, corvalith.get as get, corvalith.sample as sample, corvalith.protein as protein
try:
    value = {expression}
except Exception as error:
    value = {{"error": error.args[0] if isinstance(error, KeyError) else str(error)}}
print(json.dumps(value))
"""


def fresh(expression: str) -> Any:
    """The value of a Python expression over corvalith in a new process, or {"error": message}
    when it raises: what the command sees, without the entries other tests saved into this
    process's registry."""
    code = FRESH.format(expression=expression)
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def json_line(data: Any) -> str:
    """The exact --json output for `data`: one line of JSON, non-ASCII kept as it is."""
    return json.dumps(data, ensure_ascii=False) + "\n"


def succeeded(result: subprocess.CompletedProcess[str]) -> str:
    assert (result.returncode, result.stderr) == (0, ""), result.stderr
    return result.stdout
