"""Memory checked before it is spent: a grid-sized operation that would need more than the process
can get is a MemoryError saying how much, before anything is allocated, and the estimate is close
to what the operation really takes."""

from __future__ import annotations

import os
import re
import subprocess
import sys

import pytest

from corvalith import _memory

LIMIT = 3 << 30  # address space a child process may use
LIMITED = f"import resource\nresource.setrlimit(resource.RLIMIT_AS, ({LIMIT}, {LIMIT}))\n"
REFUSAL = r"bake_fourier: needs 156296000000 bytes for 1000x1000x1000 cells, (\d+) bytes available"


# AddressSanitizer (make test-asan) reserves terabytes of address space for its shadow memory
# before any code runs, and pads every allocation: no address-space limit or peak size holds there.
LIMITS_HOLD = pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                                 reason="AddressSanitizer's own address space defeats RLIMIT_AS")


def run_limited(code: str) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-c", LIMITED + code], capture_output=True, text=True, timeout=300)


@LIMITS_HOLD
def test_a_bake_too_large_is_refused_from_python_within_the_limit() -> None:
    result = run_limited(
        "from corvalith import fourier\n"
        "try:\n"
        "    fourier.bake_fourier('Fe', 'Density_kg_m3', ((0, 0, 0), (1, 1, 1)), (1000, 1000, 1000))\n"
        "except MemoryError as error:\n"
        "    print(error)\n"
    )
    assert result.returncode == 0, result.stderr
    available = int(re.fullmatch(REFUSAL, result.stdout.strip()).group(1))  # type: ignore[union-attr]
    assert 0 < available <= LIMIT


@LIMITS_HOLD
def test_a_bake_too_large_is_refused_from_the_shell_within_the_limit() -> None:
    result = run_limited(
        "import sys\nfrom corvalith.cli import main\n"
        "sys.exit(main(['bake', 'Fe', 'Density_kg_m3', '--bounds', '0,0,0,1,1,1', '--grid', '1000,1000,1000']))\n"
    )
    assert result.returncode == 1
    assert re.fullmatch("corvalith: error: " + REFUSAL, result.stderr.strip())


@LIMITS_HOLD
def test_the_companion_module_refuses_grids_too_large_within_the_limit() -> None:
    result = run_limited(
        "from corvalith import _corvalith_ext as ext\n"
        "for call in (lambda: ext.property_grid('Fe', 'Density_kg_m3', ((0, 0, 0), (1, 1, 1)), 0.001),\n"
        "             lambda: ext.phase_grid('Fe', ((0, 0, 0), (1, 1, 1)), 0.001)):\n"
        "    try:\n"
        "        call()\n"
        "    except MemoryError as error:\n"
        "        print(error)\n"
    )
    assert result.returncode == 0, result.stderr
    first, second = result.stdout.splitlines()
    assert re.fullmatch(r"property_grid: needs 8000000000 bytes for 1000x1000x1000 cells, \d+ bytes available", first)
    assert re.fullmatch(r"phase_grid: needs 4000000000 bytes for 1000x1000x1000 cells, \d+ bytes available", second)


@LIMITS_HOLD
def test_the_address_space_limit_bounds_what_is_available() -> None:
    result = run_limited("from corvalith import _memory\nprint(_memory.available())\n")
    assert result.returncode == 0, result.stderr
    assert 0 < int(result.stdout) < LIMIT


@pytest.mark.parametrize("call, message", [
    (lambda: _memory.require("export_obj", 10**12, (100, 200, 300)),
     "export_obj: needs 1000000000000 bytes for 100x200x300 cells, 1000 bytes available"),
])
def test_the_refusal_names_operation_need_cells_and_what_is_available(
    call, message: str, monkeypatch: pytest.MonkeyPatch
) -> None:
    monkeypatch.setattr(_memory, "available", lambda: 1000)
    with pytest.raises(MemoryError) as caught:
        call()
    assert caught.value.args == (message,)


MEASURE = """
import tempfile
from corvalith import _checks, _memory, export, fourier
name, operation, n = {name!r}, {operation!r}, {n}
box, cells, folder = ((0, 0, 0), (1, 1, 1)), (n, n, n), tempfile.mkdtemp()
fourier.bake_fourier(name, "Density_kg_m3", box, (3, 3, 3))  # imports and tables in place
export.export_obj(name, folder + "/warm.obj", box, 0.5)
def status(field):
    line = next(line for line in open("/proc/self/status") if line.startswith(field + ":"))
    return int(line.split()[1]) * 1024
with open("/proc/self/clear_refs", "w") as peak_reset:
    peak_reset.write("5")  # the peak resident size starts again from the current one
before = status("VmRSS")
if operation == "bake":
    fourier.bake_fourier(name, "Density_kg_m3", box, cells)
    estimate = _memory.bake(cells)
else:
    export.export_obj(name, folder + "/mesh.obj", box, 1 / n)
    estimate = _memory.obj(cells, _memory.phase_fractions(_checks.entry(name)))
peak = status("VmHWM") - before
print(estimate / peak)
"""


@LIMITS_HOLD
@pytest.mark.parametrize("name, operation, n", [
    ("Fe", "bake", 96),
    ("Fe", "obj", 160),
    ("Boral (65% Al-35% B4C)", "obj", 160),
])
def test_the_estimate_is_within_a_quarter_of_the_measured_peak(name: str, operation: str, n: int) -> None:
    # Fe keeps every term of its bake (a field without variation), the case the estimate counts.
    result = run_limited(MEASURE.format(name=name, operation=operation, n=n))
    assert result.returncode == 0, result.stderr
    assert 0.75 <= float(result.stdout) <= 1.25
