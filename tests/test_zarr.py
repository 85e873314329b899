"""Zarr stores: written chunk by chunk on every kind of scheduler (a distributed cluster of worker
processes, dask's threads, a plain loop without Dask), equal to the whole grids, read back by zarr
and xarray with their coordinates and units, marked complete only once whole."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path
from typing import Any

import dask
import numpy as np
import pytest
import xarray
import zarr

from cli_run import corvalith
from corvalith import export, sample
from corvalith.get import Save

TWO_PHASES = "Zarr two-phase test"
BOX = ((0.0013, -0.0021, 0.0007), (0.0039, 0.0004, 0.0019))
VOXEL = 1.3e-4
SCALE = 2.9e-4


@pytest.fixture(scope="module", autouse=True)
def two_phases() -> None:
    # Saved only in this process: worker processes get it with each chunk's work.
    Save(TWO_PHASES, {
        "phase_model": "voronoi",
        "phase_volume_fractions": {"matrix": 0.6, "fibre": 0.4},
        "phase_properties": {
            "matrix": {"Density_kg_m3": 1200.0, "SpecificHeat_J_kgK": 1100.0},
            "fibre": {"Density_kg_m3": 2500.0, "SpecificHeat_J_kgK": 800.0},
        },
        "Source": "test values",
    }, "composite")


def assert_store_holds_the_whole_grids(path: Path) -> None:
    group = zarr.open_group(path, mode="r")
    phases, names = sample.phase_grid(TWO_PHASES, BOX, VOXEL, SCALE)
    assert group["phase_id"].dtype == np.uint8
    assert np.array_equal(group["phase_id"][:], phases)
    for property in ("Density_kg_m3", "SpecificHeat_J_kgK"):
        assert np.array_equal(group[property][:], sample.property_grid(TWO_PHASES, property, BOX, VOXEL, SCALE))
    assert dict(group.attrs) == {
        "name": TWO_PHASES, "Source": "test values", "phase_names": names, "voxel_size_m": VOXEL,
        "origin_m": [(0 + 0.5) * VOXEL + corner for corner in BOX[0]], "scale_m": SCALE,
        "units": {"Density_kg_m3": "kilogram / meter ** 3", "SpecificHeat_J_kgK": "joule / kilogram / kelvin"}, "complete": True,
    }

    volume = xarray.open_zarr(path, consolidated=False)
    assert volume["Density_kg_m3"].dims == ("x", "y", "z")
    assert volume["Density_kg_m3"].attrs["units"] == "kilogram / meter ** 3"
    for axis, count, corner in zip("xyz", phases.shape, BOX[0]):
        assert volume[axis].attrs["units"] == "m"
        assert np.array_equal(volume[axis].values, (np.arange(count) + 0.5) * VOXEL + corner)
    # Selecting by position finds the voxel whose centre is there.
    x, y, z = 0.00251, -0.0011, 0.00125
    picked = volume["Density_kg_m3"].sel(x=x, y=y, z=z, method="nearest")
    assert float(picked) == sample.sample(TWO_PHASES, "Density_kg_m3", at=(
        float(picked.x), float(picked.y), float(picked.z)), scale_m=SCALE)


def test_a_cluster_of_two_worker_processes_writes_the_whole_grids(tmp_path: Path) -> None:
    distributed = pytest.importorskip("distributed")
    reports: list[tuple[int, int]] = []
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            written = export.export_zarr(TWO_PHASES, tmp_path / "cluster.zarr", BOX, VOXEL, scale_m=SCALE,
                                         chunks=(8, 7, 5), progress=lambda done, total: reports.append((done, total)))
            # Both workers took part.
            assert len(client.run(lambda: 1)) == 2
    assert written == str(tmp_path / "cluster.zarr")
    assert reports[0] == (0, 18) and reports[-1] == (18, 18) and len(reports) >= 19
    assert_store_holds_the_whole_grids(tmp_path / "cluster.zarr")


@pytest.mark.parametrize("scheduler", ["threads", "processes", "without dask"])
def test_every_local_way_writes_the_whole_grids(
    scheduler: str, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    local = "sync" if scheduler == "without dask" else scheduler
    with monkeypatch.context() as hidden, dask.config.set(scheduler=local):
        if scheduler == "without dask":
            hidden.setitem(sys.modules, "dask", None)
        export.export(TWO_PHASES, tmp_path / "out.ZARR", BOX, VOXEL, scale_m=SCALE, chunks=8)
    assert_store_holds_the_whole_grids(tmp_path / "out.ZARR")


@pytest.mark.parametrize("without_dask", [False, True])
def test_an_interrupted_write_leaves_no_complete_marker(
    without_dask: bool, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    if without_dask:
        monkeypatch.setitem(sys.modules, "dask", None)

    def stop_after_two(done: int, total: int) -> None:
        if done == 2:
            raise KeyboardInterrupt

    with dask.config.set(scheduler="threads"), pytest.raises(KeyboardInterrupt):
        export.export_zarr("Fe", tmp_path / "cut.zarr", BOX, VOXEL, chunks=4, progress=stop_after_two)
    group = zarr.open_group(tmp_path / "cut.zarr", mode="r")
    assert group.attrs["name"] == "Fe" and "complete" not in group.attrs


def test_a_store_is_replaced_but_nothing_else_is(tmp_path: Path) -> None:
    store = tmp_path / "fe.zarr"
    export.export_zarr("Fe", store, BOX, VOXEL, ["Density_kg_m3"], chunks=16)
    export.export_zarr("Cu", store, BOX, VOXEL, ["Density_kg_m3"], chunks=16, phase=False)
    group = zarr.open_group(store, mode="r")
    assert group.attrs["name"] == "Cu" and "phase_id" not in group and set(group.array_keys()) == {
        "x", "y", "z", "Density_kg_m3"}

    folder = tmp_path / "photos.zarr"
    folder.mkdir()
    (folder / "keep.jpg").write_bytes(b"mine")
    with pytest.raises(FileExistsError, match="is not a Zarr store"):
        export.export_zarr("Fe", folder, BOX, VOXEL)
    assert (folder / "keep.jpg").read_bytes() == b"mine"


@pytest.mark.parametrize("options, error, message", [
    ({"properties": ["phase_id"]}, ValueError, "store's own"),
    ({"properties": ["x"]}, ValueError, "store's own"),
    ({"properties": ["Density"]}, KeyError, "did you mean 'Density_kg_m3'"),
    ({"chunks": 0}, ValueError, "at least 1 voxel"),
    ({"chunks": (4, 4)}, ValueError, "three ints"),
    ({"chunks": "auto"}, TypeError, "an int or a tuple"),
])
def test_bad_options_are_refused_before_anything_is_written(
    options: dict[str, Any], error: type[Exception], message: str, tmp_path: Path
) -> None:
    with pytest.raises(error, match=message):
        export.export_zarr("Fe", tmp_path / "bad.zarr", BOX, VOXEL, **options)
    assert not (tmp_path / "bad.zarr").exists()


def test_without_zarr_the_extra_to_install_is_named(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setitem(sys.modules, "zarr", None)
    with pytest.raises(ImportError, match=r"pip install 'corvalith\[zarr\]'"):
        export.export_zarr("Fe", tmp_path / "fe.zarr", BOX, VOXEL)


def test_export_many_reports_each_failure_by_entry_and_writes_the_others(tmp_path: Path) -> None:
    reports: list[tuple[int, int]] = []
    report = export.export_many(["Fe", "No such entry", TWO_PHASES, "Fe"], tmp_path / "out", ".zarr", BOX, VOXEL,
                                properties=["Density_kg_m3"], chunks=8, progress=lambda *step: reports.append(step))
    out = tmp_path / "out"
    assert report.written == {"Fe": str(out / "Fe.zarr"), TWO_PHASES: str(out / f"{TWO_PHASES}.zarr")}
    assert list(report.failed) == ["No such entry"] and isinstance(report.failed["No such entry"], KeyError)
    assert reports[0] == (0, 3) and reports[-1] == (3, 3)
    group = zarr.open_group(tmp_path / "out" / f"{TWO_PHASES}.zarr", mode="r")
    assert np.array_equal(group["Density_kg_m3"][:], sample.property_grid(TWO_PHASES, "Density_kg_m3", BOX, VOXEL))


@pytest.mark.parametrize("suffix", ["zarr", "", 3])
def test_export_many_needs_a_suffix(suffix: object, tmp_path: Path) -> None:
    with pytest.raises(ValueError, match="suffix must be a file suffix"):
        export.export_many(["Fe"], tmp_path, suffix, BOX, VOXEL)  # type: ignore[arg-type]


def test_the_command_writes_a_store_and_many_entries(tmp_path: Path) -> None:
    box = "0,0,0,0.004,0.003,0.002"
    result = corvalith("export", "Fe", "fe.zarr", "--bounds", box, "--voxel", "0.001", "--chunks", "2",
                       "--scheduler", "threads", "--properties", "Density_kg_m3", cwd=tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (0, "wrote fe.zarr\n", "")
    group = zarr.open_group(tmp_path / "fe.zarr", mode="r")
    assert group["Density_kg_m3"].chunks == (2, 2, 2) and group.attrs["complete"] is True

    result = corvalith("export-many", "Fe", "Nope", "Cu", "--folder", "many", "--suffix", ".zarr", "--bounds", box,
                       "--voxel", "0.001", cwd=tmp_path)
    assert result.returncode == 1
    assert result.stdout == "wrote many/Fe.zarr\nwrote many/Cu.zarr\nfailed Nope: unknown name: 'Nope'\n"
    assert result.stderr == "corvalith: 1 of 3 entries failed\n"


@pytest.mark.parametrize("arguments, message", [
    (["export", "Fe", "fe.vti", "--chunks", "2"], "--chunks applies to .zarr files, not to .vti"),
    (["export", "Fe", "fe.zarr", "--scheduler", "cluster"], "--scheduler must be threads, processes or an address"),
])
def test_the_command_refuses_misplaced_options(arguments: list[str], message: str, tmp_path: Path) -> None:
    result = corvalith(*arguments, "--bounds", "0,0,0,0.002,0.002,0.002", "--voxel", "0.001", cwd=tmp_path)
    assert result.returncode == 2 and message in result.stderr


LARGE_STORE = """
import resource, sys
resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
import numpy as np, zarr
from corvalith import export, sample
from corvalith.get import Save

Save("Zarr large test", {"phase_model": "voronoi", "phase_volume_fractions": {"a": 0.7, "b": 0.3},
     "phase_properties": {"a": {"Density_kg_m3": 1200.0}, "b": {"Density_kg_m3": 2500.0}}}, "composite")
voxel = 1e-4
box = ((0.0, -0.01, 0.02), (0.066, 0.056, 0.086))
export.export_zarr("Zarr large test", sys.argv[1], box, voxel, ["Density_kg_m3"], chunks=128, scale_m=8 * voxel)
try:
    np.zeros((1 << 30) // 8)
    sys.exit("the address-space limit does not hold")
except MemoryError:
    pass
group = zarr.open_group(sys.argv[1], mode="r")
density = group["Density_kg_m3"]
assert group.attrs["complete"] is True
assert density.nbytes + group["phase_id"].nbytes > 2 * 2**30, density.shape
random = np.random.default_rng(7)
values = set()
for _ in range(40):
    i, j, k = (int(random.integers(0, size)) for size in density.shape)
    centre = tuple((index + 0.5) * voxel + corner for index, corner in zip((i, j, k), box[0]))
    value = float(density[i, j, k])
    assert value == sample.sample("Zarr large test", "Density_kg_m3", at=centre, scale_m=8 * voxel), (i, j, k)
    values.add(value)
assert values == {1200.0, 2500.0}
"""


# AddressSanitizer reserves terabytes of shadow memory, more than any address-space limit allows.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="AddressSanitizer needs unlimited address space")
def test_a_store_larger_than_the_address_space_is_written_chunk_by_chunk(tmp_path: Path) -> None:
    # 660^3 voxels of float64 and uint8 (2.4 GiB) in a process limited to 1 GiB of address space.
    result = subprocess.run([sys.executable, "-c", LARGE_STORE, str(tmp_path / "large.zarr")], capture_output=True,
                            text=True, timeout=600, env=dict(os.environ, OPENBLAS_NUM_THREADS="1"))
    assert result.returncode == 0, result.stderr
