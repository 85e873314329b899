"""Ctrl-C stops long native work: a real SIGINT sent during a large export, bake or search raises
KeyboardInterrupt from the call, and an interrupted export leaves no file behind."""

from __future__ import annotations

import json
import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest

DUO = {"phase_volume_fractions": {"a": 1, "b": 1}, "Density_kg_m3": 7850}

# Each call runs for seconds when left alone; the signal comes a fraction of a second in.
CALLS = {
    "phase map": "core.py_export_sdf_raw('Duo', 'out.raw', ((0, 0, 0), (400, 400, 400)), 1.0)",
    "stl writing": "core.py_export_stl('Duo', 'out.stl', ((0, 0, 0), (120, 120, 120)), 1.0, binary=False)",
    "obj meshing": "core.py_export_obj('Duo', 'out.obj', ((0, 0, 0), (200, 200, 200)), 1.0)",
    "vtk sampling": "core.py_export_vtk_legacy('Duo', 'out.vtk', ((0, 0, 0), (256, 256, 256)), 1.0, ['Density_kg_m3'] * 2)",
    "fourier": "core.py_bake_fourier('Duo', 'Density_kg_m3', ((0, 0, 0), (1, 1, 1)), (192, 192, 192))",
    "alloy search": "core.py_optimize_alloy([{'property': 'Density_kg_m3', 'target': 1.0}], 'Duo', None, 10**8)",
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_sigint_interrupts_the_call_and_leaves_no_file(tmp_path: Path, call: str) -> None:
    code = textwrap.dedent(f"""
        import json, os, sys
        import corvalith._corvalith_core as core
        core.py_save('Duo', {json.dumps(DUO)!r}, 'alloy')
        print('start', flush=True)
        try:
            {call}
            print('completed')
        except KeyboardInterrupt:
            print('interrupted', sorted(os.listdir('.')))
    """)
    process = subprocess.Popen([sys.executable, "-c", code], cwd=tmp_path, stdout=subprocess.PIPE, text=True)
    assert process.stdout is not None
    assert process.stdout.readline() == "start\n"
    time.sleep(0.3)
    process.send_signal(signal.SIGINT)
    out, _ = process.communicate(timeout=120)
    assert (process.returncode, out) == (0, "interrupted []\n")
