"""Progress reports: the `progress=` callback of the long-running public functions, and the bar
the command line draws from it."""

from __future__ import annotations

import io
from collections.abc import Callable
from pathlib import Path
from typing import Any

import pytest

from corvalith import export, fourier, get, optimize
from corvalith.cli import _output

BOX = ((0.0, 0.0, 0.0), (0.003, 0.002, 0.002))

WORK: dict[str, Callable[[Path, Any], object]] = {
    "stl": lambda d, p: export.export_stl("Fe", d / "fe.stl", BOX, 0.001, progress=p),
    "obj": lambda d, p: export.export_obj("Fe", d / "fe.obj", BOX, 0.001, progress=p),
    "raw": lambda d, p: export.export_sdf_raw("Fe", d / "fe.raw", BOX, 0.001, progress=p),
    "vtk": lambda d, p: export.export_vtk_legacy("Fe", d / "fe.vtk", BOX, 0.001, progress=p),
    "vti": lambda d, p: export.export_vti("Fe", d / "fe.vti", BOX, 0.001, ["Density_kg_m3", "MeltingPoint_K"], progress=p),
    "hlsl": lambda d, p: export.export_hlsl("Fe", d / "fe.hlsl", progress=p),
    "glsl by suffix": lambda d, p: export.export("Fe", d / "fe.glsl", progress=p),
    "bake": lambda d, p: fourier.bake_fourier("Fe", "Density_kg_m3", BOX, (3, 2, 2), progress=p),
    "alloy": lambda d, p: optimize.optimize_alloy([{"property": "Density_kg_m3"}], n_candidates=40, seed=1, progress=p),
    "load": lambda d, p: get.load(d, progress=p),
}
TOTALS = {"bake": 12, "alloy": 40, "vti": 3}


@pytest.mark.parametrize("name", WORK)
def test_long_work_reports_its_start_and_its_end(tmp_path: Path, name: str) -> None:
    calls: list[tuple[int, int]] = []
    WORK[name](tmp_path, lambda done, total: calls.append((done, total)))
    assert calls[0] == (0, TOTALS.get(name, 1))
    assert calls[-1][0] == calls[-1][1] > 0  # complete, in the units of the last report
    assert all(0 <= done <= total for done, total in calls)


@pytest.mark.parametrize("name", ["stl", "bake", "alloy"])
def test_a_progress_that_is_not_a_function_is_refused_before_any_work(tmp_path: Path, name: str) -> None:
    with pytest.raises(TypeError) as caught:
        WORK[name](tmp_path, 5)
    assert str(caught.value) == "progress must be a function taking (done, total), or None, not int"
    assert list(tmp_path.iterdir()) == []


def test_failed_work_reports_no_end(tmp_path: Path) -> None:
    calls: list[tuple[int, int]] = []
    blocked = tmp_path / "a file"
    blocked.write_text("")
    with pytest.raises(RuntimeError):
        export.export_stl("Fe", blocked / "fe.stl", BOX, 0.001, progress=lambda *call: calls.append(call))
    assert calls == [(0, 1)]


VORONOI = "Boral (65% Al-35% B4C)"
CUBE = ((0.0, 0.0, 0.0), (0.01, 0.01, 0.01))


def test_the_engines_long_loops_report_as_they_advance(tmp_path: Path) -> None:
    calls: list[tuple[int, int]] = []
    export.export_stl(VORONOI, tmp_path / "boral.stl", CUBE, 0.0001, progress=lambda *call: calls.append(call))
    assert len(calls) > 2  # a million voxels take far longer than the engine's few milliseconds between reports
    middle = calls[1:-1]
    assert all(0 < done < total for done, total in middle)
    assert calls[-1][0] == calls[-1][1]

    reported = len(calls)
    export.export_stl(VORONOI, tmp_path / "again.stl", CUBE, 0.0001)  # the callback went with its call
    assert len(calls) == reported


class Stop(Exception):
    pass


def test_a_callback_that_raises_stops_the_work_and_writes_nothing(tmp_path: Path) -> None:
    def stop(done: int, total: int) -> None:
        if done:
            raise Stop(f"stopped at {done} of {total}")

    with pytest.raises(Stop):
        export.export_stl(VORONOI, tmp_path / "boral.stl", CUBE, 0.0001, progress=stop)
    assert list(tmp_path.iterdir()) == []


def test_the_native_setter_takes_a_function_or_none() -> None:
    from corvalith import _corvalith_ext as ext

    with pytest.raises(TypeError) as caught:
        ext.set_progress(5)  # type: ignore[arg-type]
    assert str(caught.value) == "callback must be callable or None"
    ext.set_progress(None)


class Terminal(io.StringIO):
    def __init__(self, is_terminal: bool) -> None:
        super().__init__()
        self.is_terminal = is_terminal

    def isatty(self) -> bool:
        return self.is_terminal


@pytest.mark.parametrize("is_terminal, seconds, drawn", [
    (True, 2.0, "\rwork [###############...............]  50%\rwork [##############################] 100%\n"),
    (True, 0.1, ""),  # quick work finishes without a bar
    (False, 2.0, ""),  # never on a file or a pipe
])
def test_the_bar_draws_only_on_a_terminal_after_a_second(
        monkeypatch: pytest.MonkeyPatch, is_terminal: bool, seconds: float, drawn: str) -> None:
    clock = [100.0]
    monkeypatch.setattr(_output.time, "monotonic", lambda: clock[0])
    stream = Terminal(is_terminal)
    with _output.ProgressBar("work", stream) as bar:
        clock[0] += seconds
        bar(5, 10)
        bar(5, 10)  # nothing new to draw
        bar(10, 10)
    assert stream.getvalue() == drawn


def test_a_bar_left_unfinished_by_a_failure_ends_its_line(monkeypatch: pytest.MonkeyPatch) -> None:
    clock = [100.0]
    monkeypatch.setattr(_output.time, "monotonic", lambda: clock[0])
    stream = Terminal(True)
    with pytest.raises(RuntimeError), _output.ProgressBar("work", stream) as bar:
        clock[0] += 5.0
        bar(0, 4)
        raise RuntimeError("disk full")
    assert stream.getvalue() == "\rwork [..............................]   0%\n"
