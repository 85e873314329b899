"""One file policy for every writer: a new file gets 0o666 less the umask, a replaced file keeps
its permissions, a missing parent folder is created, and the umask is never changed."""

from __future__ import annotations

import os
import stat
import threading
from collections.abc import Callable, Iterator
from pathlib import Path

import pytest

from corvalith import export, get, protein

BOX = ((0.0, 0.0, 0.0), (0.002, 0.002, 0.002))
VOXEL = 0.001
HELIX = protein.build_backbone("GA", [(-57.0, -47.0)] * 2)

# Each writer writes into a folder and returns the files it wrote there.
WRITERS: dict[str, Callable[[Path], list[Path]]] = {
    "binary stl": lambda d: [Path(export.export_stl("Fe", d / "fe.stl", BOX, VOXEL))],
    "ascii stl": lambda d: [Path(export.export_stl("Fe", d / "fe.stl", BOX, VOXEL, binary=False))],
    "obj": lambda d: [Path(p) for p in export.export_obj("Fe", d / "fe.obj", BOX, VOXEL)],
    "raw": lambda d: [Path(export.export_sdf_raw("Fe", d / "fe.raw", BOX, VOXEL)), d / "fe.json"],
    "vtk": lambda d: [Path(export.export_vtk_legacy("Fe", d / "fe.vtk", BOX, VOXEL))],
    "vti": lambda d: [Path(export.export_vti("Fe", d / "fe.vti", BOX, VOXEL, ["Density_kg_m3"]))],
    "glb": lambda d: [Path(export.export_glb("Fe", d / "fe.glb", BOX, VOXEL))],
    "ply": lambda d: [Path(export.export_ply("Fe", d / "fe.ply", BOX, VOXEL))],
    "stl per phase": lambda d: [Path(p) for p in export.export_stl("Fe", d / "fe.stl", BOX, VOXEL, per_phase=True)],
    "hlsl": lambda d: [Path(export.export_hlsl("Fe", d / "fe.hlsl"))],
    "glsl": lambda d: [Path(export.export("Fe", d / "fe.glsl"))],
    "save": lambda d: (get.Save("FilePolicy Steel", {"Density_kg_m3": 7850.0}, "alloy", persist_to=d),
                       [d / "alloy" / "FilePolicy Steel.json"])[1],
    "pdb": lambda d: [Path(protein.write_pdb(HELIX, d / "ga.pdb"))],
}


@pytest.fixture(params=[0o022, 0o077], ids=["umask 022", "umask 077"])
def umask(request: pytest.FixtureRequest) -> Iterator[int]:
    previous = os.umask(request.param)
    try:
        yield request.param
    finally:
        os.umask(previous)


def mode(path: Path) -> int:
    return stat.S_IMODE(path.stat().st_mode)


@pytest.mark.parametrize("writer", WRITERS)
def test_a_new_file_gets_what_the_umask_leaves(tmp_path: Path, writer: str, umask: int) -> None:
    folder = tmp_path / "new" / "folder"  # missing parents are created by every writer
    written = WRITERS[writer](folder)
    assert {path.name: mode(path) for path in written} == {path.name: 0o666 & ~umask for path in written}
    assert sorted(p.name for p in folder.rglob("*") if p.is_file()) == sorted(p.name for p in written)


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize("kept", [0o600, 0o664])
def test_a_replaced_file_keeps_its_permissions(tmp_path: Path, writer: str, umask: int, kept: int) -> None:
    for path in WRITERS[writer](tmp_path):
        path.chmod(kept)
    written = WRITERS[writer](tmp_path)
    assert {path.name: mode(path) for path in written} == {path.name: kept for path in written}


def test_a_link_to_a_file_keeps_pointing_at_it_and_a_dangling_one_is_replaced(tmp_path: Path) -> None:
    real = tmp_path / "real.glsl"
    real.write_text("old")
    real.chmod(0o600)
    (tmp_path / "link.glsl").symlink_to(real)
    export.export("Fe", tmp_path / "link.glsl")
    assert (tmp_path / "link.glsl").is_symlink() and mode(real) == 0o600
    assert real.read_text().startswith("//")
    (tmp_path / "dangling.glsl").symlink_to(tmp_path / "missing" / "nothing.glsl")
    export.export("Fe", tmp_path / "dangling.glsl")
    assert not (tmp_path / "dangling.glsl").is_symlink() and not (tmp_path / "missing").exists()


def test_threads_writing_at_once_never_see_another_umask(tmp_path: Path) -> None:
    def current_umask() -> int:
        line = next(line for line in Path("/proc/self/status").read_text().splitlines() if line.startswith("Umask:"))
        return int(line.split()[1], 8)

    if not Path("/proc/self/status").exists() or "Umask:" not in Path("/proc/self/status").read_text():
        pytest.skip("the system does not show the umask without changing it")
    expected = current_umask()
    seen: set[int] = set()
    done = threading.Event()

    def watch() -> None:
        while not done.is_set():
            seen.add(current_umask())

    def write(index: int) -> None:
        for round in range(20):
            export.export_vti("Fe", tmp_path / f"{index}-{round}.vti", BOX, VOXEL)
            export.export("Fe", tmp_path / f"{index}-{round}.glsl")

    watcher = threading.Thread(target=watch)
    writers = [threading.Thread(target=write, args=(index,)) for index in range(4)]
    watcher.start()
    for thread in writers:
        thread.start()
    for thread in writers:
        thread.join()
    done.set()
    watcher.join()
    assert seen == {expected}
    assert {mode(path) for path in tmp_path.iterdir()} == {0o666 & ~expected}
