"""Ramachandran plots and property slices: pictures written whole and read back, the inputs they
take, and the message without matplotlib."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from corvalith import protein, sample

matplotlib = pytest.importorskip("matplotlib", reason="matplotlib is not installed (pip install 'corvalith[plot]')")
from matplotlib.figure import Figure  # noqa: E402
from matplotlib.image import imread  # noqa: E402



def picture(path: Path) -> np.ndarray:
    image = imread(path)
    assert image.shape[0] > 100 and image.shape[1] > 100
    return image


@pytest.mark.parametrize("angles", [
    "Crambin",
    [(-57.0, -47.0), (-120.0, 130.0), (60.0, 45.0)],
    np.array([[-57.0, -47.0], [-75.0, 145.0]]),
    [],
])
def test_ramachandran_plot_writes_a_png_for_each_kind_of_input(tmp_path: Path, angles: object) -> None:
    assert protein.ramachandran_plot(angles, tmp_path / "nested" / "rama.png") == str(tmp_path / "nested" / "rama.png")
    picture(tmp_path / "nested" / "rama.png")


def test_ramachandran_plot_takes_a_chain_and_returns_a_figure_without_a_path(tmp_path: Path) -> None:
    helix = protein.build_backbone("GAVLI", [(-57.0, -47.0)] * 5)
    protein.write_pdb(helix, tmp_path / "helix.pdb", sequence="GAVLI")
    figure = protein.ramachandran_plot(protein.read_pdb(tmp_path / "helix.pdb"))
    assert isinstance(figure, Figure)
    axes = figure.axes[0]
    assert axes.get_title() == "HELIX (3 residues)"  # the chain ends lack φ or ψ and are not drawn
    assert [text.get_text() for text in axes.get_legend().get_texts()] == [
        "α helix", "β sheet", "polyproline II", "left-handed α", "other"]


def test_the_suffix_chooses_the_picture_format(tmp_path: Path) -> None:
    protein.ramachandran_plot([(-57.0, -47.0)], tmp_path / "rama.svg")
    assert (tmp_path / "rama.svg").read_text().lstrip().startswith("<?xml")


@pytest.mark.parametrize("angles, error, message", [
    ("Fe", ValueError, "'Fe' has no residues with phi and psi to plot"),
    ("Crambn", KeyError, "unknown name: 'Crambn' (did you mean 'Crambin'?)"),
    ([(-57.0,)], ValueError, "residues[0] must be one (phi, psi) pair in degrees, got (-57.0,)"),
    ([(-57.0, float("nan"))], ValueError, "residues[0] must be a finite number, got nan"),
    (5, TypeError, "name_or_angles must be a datasheet name, a chain read from a PDB file or a list of (phi, psi) "
                   "pairs, not int"),
])
def test_bad_angles_are_refused_before_drawing(tmp_path: Path, angles: object, error: type, message: str) -> None:
    with pytest.raises(error) as caught:
        protein.ramachandran_plot(angles, tmp_path / "rama.png")
    assert (caught.value.args[0] if error is KeyError else str(caught.value)) == message
    assert not (tmp_path / "rama.png").exists()


def test_without_matplotlib_the_message_says_what_to_install() -> None:
    code = ("import sys; sys.modules['matplotlib'] = None\n"
            "from corvalith import protein\n"
            "try:\n    protein.ramachandran_plot([(-57.0, -47.0)])\n"
            "except ModuleNotFoundError as error:\n    print(error)\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert result.stdout == "plotting needs matplotlib, which is not installed: pip install 'corvalith[plot]'\n"


@pytest.mark.parametrize("axis, index, title", [
    ("z", None, "Fe: z = 1.5 mm (voxel 1 of 3)"),
    ("x", 0, "Fe: x = 0.5 mm (voxel 0 of 4)"),
])
def test_plot_slice_writes_a_png(tmp_path: Path, axis: str, index: int | None, title: str) -> None:
    bounds = ((0.0, 0.0, 0.0), (0.004, 0.002, 0.003))
    figure = sample.plot_slice("Fe", "Density_kg_m3", bounds, 0.001, axis=axis, index=index)
    assert isinstance(figure, Figure)
    assert figure.axes[0].get_title() == title
    path = sample.plot_slice("Fe", "Density_kg_m3", bounds, 0.001, axis=axis, index=index, path=tmp_path / "slice.png")
    assert path == str(tmp_path / "slice.png")
    picture(tmp_path / "slice.png")


@pytest.mark.parametrize("axis, index, error, message", [
    ("w", None, ValueError, "axis must be 'x', 'y' or 'z', got 'w'"),
    ("z", 3, ValueError, "index must be below 3, the number of voxels along z, got 3"),
    ("z", -1, ValueError, "index must be at least 0, got -1"),
])
def test_plot_slice_refuses_a_slice_outside_the_box(axis: str, index: int, error: type, message: str) -> None:
    with pytest.raises(error) as caught:
        sample.plot_slice("Fe", "Density_kg_m3", ((0, 0, 0), (0.004, 0.002, 0.003)), 0.001, axis=axis, index=index)
    assert str(caught.value) == message
