"""The import always comes up: a datasheet folder holding something other than files (a FIFO, a
device, a socket) cannot hang or break it, and neither can a process that cannot start threads."""

from __future__ import annotations

import json
import os
import resource
import socket
import subprocess
import sys

import pytest

PROBE = (
    "import json\n"
    "import corvalith._corvalith_core as core\n"
    "print(json.dumps([core.py_get(n, 'atom')['Symbol'] for n in ('H', 'He')]))\n"
)


def write_two_atoms(fixture_package) -> None:
    fixture_package.write("atom/H.json", json.dumps({"Symbol": "H"}))
    fixture_package.write("atom/He.json", json.dumps({"Symbol": "He"}))


def make_fifo(path) -> None:
    os.mkfifo(path)


def make_device_link(path) -> None:
    path.symlink_to("/dev/zero")


def make_socket(path) -> None:
    server = socket.socket(socket.AF_UNIX)
    server.bind(str(path))
    server.close()  # the socket file stays behind


@pytest.mark.parametrize("make", [make_fifo, make_device_link, make_socket], ids=["fifo", "device", "socket"])
def test_a_datasheet_that_is_not_a_file_is_skipped_with_a_warning(fixture_package, make) -> None:
    write_two_atoms(fixture_package)
    odd = fixture_package.data_root / "atom" / "x.json"
    make(odd)
    result = fixture_package.run(PROBE)
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout) == ["H", "He"]
    assert result.stderr == (
        f"corvalith_core: data load warning: data_loader::load_tier: skipped '{odd}': not a regular file\n"
    )


def test_a_directory_named_like_a_datasheet_is_skipped_silently(fixture_package) -> None:
    write_two_atoms(fixture_package)
    (fixture_package.data_root / "atom" / "x.json").mkdir()
    result = fixture_package.run(PROBE)
    assert (result.returncode, result.stderr) == (0, "")
    assert json.loads(result.stdout) == ["H", "He"]


def test_the_import_loads_on_the_calling_thread_when_no_thread_can_start(fixture_package) -> None:
    # With a stack limit far beyond memory every new thread's stack fails to map (a process limit
    # would do the same, but does not bind root). Python itself cannot start a thread either.
    write_two_atoms(fixture_package)
    for tier in ("alloy", "protein", "cell"):
        for i in range(20):
            fixture_package.write(f"{tier}/e{i}.json", "{}")

    def huge_thread_stacks() -> None:
        resource.setrlimit(resource.RLIMIT_STACK, (2**42, resource.RLIM_INFINITY))

    code = PROBE + (
        "import threading\n"
        "print(sum(len(core.py_get(f'e{i}', t) or {}) == 0 for t in ('alloy', 'protein', 'cell') for i in range(20)))\n"
        "try:\n"
        "    threading.Thread(target=print).start()\n"
        "except RuntimeError as error:\n"
        "    print(error)\n"
    )
    result = subprocess.run(
        [sys.executable, "-c", code], cwd=fixture_package.path, env=dict(os.environ, PYTHONPATH=str(fixture_package.path)),
        capture_output=True, text=True, timeout=300, preexec_fn=huge_thread_stacks,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ['["H", "He"]', "60", "can't start new thread"]
    assert result.stderr == ""
