"""Pictures: Ramachandran plots over the classifier's own regions, and slices of property fields.

Also offered as ``corvalith.protein.ramachandran_plot`` and ``corvalith.sample.plot_slice``.

matplotlib is an optional dependency (``pip install 'corvalith[plot]'``). Figures are drawn on the
Agg canvas directly, so nothing here touches pyplot's global state or needs a display.
"""

from __future__ import annotations

import os
from collections.abc import Sequence
from pathlib import Path
from typing import TYPE_CHECKING, Any, SupportsFloat

import numpy as np

from corvalith import _checks, _files
from corvalith import _corvalith_core as core
from corvalith import _corvalith_ext as ext
from corvalith._checks import BoundsLike
from corvalith._pdb_datasheet import sheet_torsions
from corvalith._structure_read import is_structure_file, read_structure

if TYPE_CHECKING:
    from matplotlib.figure import Figure

__all__ = ["plot_slice", "ramachandran_plot"]

# Region names as the classifier returns them, in legend order, with their shading and label.
REGIONS = {
    "alpha_helix": ("#f4a582", "α helix"),
    "beta_sheet": ("#92c5de", "β sheet"),
    "polyproline_ii": ("#b8e186", "polyproline II"),
    "left_alpha": ("#fddbc7", "left-handed α"),
    "other": ("#ffffff", "other"),
}
# The classifier is sampled on a grid this fine (degrees) to shade its regions.
REGION_STEP_DEG = 1.0
AXES = ("x", "y", "z")


def _figure(width_in: float, height_in: float) -> Figure:
    try:
        from matplotlib.backends.backend_agg import FigureCanvasAgg
        from matplotlib.figure import Figure
    except ImportError:
        raise ModuleNotFoundError(
            "plotting needs matplotlib, which is not installed: pip install 'corvalith[plot]'"
        ) from None
    figure = Figure(figsize=(width_in, height_in), layout="constrained")
    FigureCanvasAgg(figure)
    return figure


def _saved(figure: Figure, path: _checks.PathLike | None) -> Figure | str:
    """The figure itself without a path; otherwise its picture written whole to `path`, in the
    format the suffix names (PNG when there is none), and the path."""
    if path is None:
        return figure
    target = _checks.path(path)
    image_format = Path(target).suffix[1:].lower() or "png"
    return _files.write_binary(target, lambda stream: figure.savefig(stream, format=image_format, dpi=150))


def _angles(name_or_angles: object) -> list[tuple[float, float]]:
    """The (φ, ψ) pairs to draw; residues without both angles (chain ends and breaks) are left out."""
    if is_structure_file(name_or_angles):
        name_or_angles = read_structure(name_or_angles)  # type: ignore[arg-type]
    if isinstance(name_or_angles, str):
        sheet = _checks.entry(_checks.entry_name(name_or_angles, "name_or_angles"))
        try:
            rows: Any = sheet_torsions(sheet)
        except ValueError:
            raise ValueError(f"{name_or_angles!r} has no residues with phi and psi to plot") from None
    else:
        rows = getattr(name_or_angles, "phi_psi", name_or_angles)  # a chain read from a structure file
        if isinstance(rows, np.ndarray):
            rows = rows.tolist()
        if isinstance(rows, (bytes, dict)) or not isinstance(rows, Sequence):
            raise TypeError("name_or_angles must be a datasheet name, a chain read from a PDB file or a list of "
                            f"(phi, psi) pairs, not {type(name_or_angles).__name__}")
    drawn = [row for row in rows if not (isinstance(row, Sequence) and None in row)]
    return _checks.angle_pairs(drawn, "residues")


def _region_map() -> tuple[Any, list[str]]:
    """The classifier's answer at every grid point over [-180, 180]², as indices into REGIONS."""
    names = list(REGIONS)
    steps = np.arange(-180.0, 180.0 + REGION_STEP_DEG / 2, REGION_STEP_DEG)
    regions = np.array([[names.index(core.py_ramachandran_region(float(phi), float(psi))) for phi in steps]
                        for psi in steps])
    return regions, names


def ramachandran_plot(name_or_angles: object, path: _checks.PathLike | None = None) -> Figure | str:
    """A Ramachandran plot: each residue's (φ, ψ) in degrees over the classifier's regions,
    shaded and labelled. Takes a protein datasheet name, a PDB or mmCIF file, a chain from
    ``read_structure`` or a list of (phi, psi) pairs; residues without both angles are not
    drawn. Returns the matplotlib Figure, or with `path` writes the picture there (format by
    suffix: .png, .svg, .pdf) and returns the path. Needs ``corvalith[plot]``.

    >>> ramachandran_plot("Crambin", "crambin.png")
    'crambin.png'
    """
    pairs = _angles(name_or_angles)
    figure = _figure(6.0, 5.6)
    from matplotlib.colors import ListedColormap
    from matplotlib.patches import Patch

    axes = figure.add_subplot()
    regions, names = _region_map()
    colours = ListedColormap([REGIONS[name][0] for name in names])
    axes.imshow(regions, origin="lower", extent=(-180.5, 180.5, -180.5, 180.5), cmap=colours,
                vmin=-0.5, vmax=len(names) - 0.5, interpolation="nearest")
    if pairs:
        axes.scatter([phi for phi, _ in pairs], [psi for _, psi in pairs], s=12, c="black", zorder=3)
    axes.set(xlim=(-180, 180), ylim=(-180, 180), xticks=range(-180, 181, 60), yticks=range(-180, 181, 60),
             xlabel="φ (degrees)", ylabel="ψ (degrees)", aspect="equal")
    axes.axhline(0, color="grey", linewidth=0.5)
    axes.axvline(0, color="grey", linewidth=0.5)
    title = getattr(name_or_angles, "pdb_id", "")
    if isinstance(name_or_angles, (str, os.PathLike)):
        title = Path(name_or_angles).name if is_structure_file(name_or_angles) else name_or_angles
    axes.set_title(f"{title} ({len(pairs)} residues)" if title else f"{len(pairs)} residues")
    axes.legend(handles=[Patch(facecolor=REGIONS[name][0], edgecolor="grey", label=REGIONS[name][1])
                         for name in names], loc="upper left", bbox_to_anchor=(1.02, 1.0), fontsize="small")
    return _saved(figure, path)


def plot_slice(
    name: str,
    property: str,
    bounds: BoundsLike,
    voxel_size: SupportsFloat,
    axis: str = "z",
    index: int | None = None,
    path: _checks.PathLike | None = None,
) -> Figure | str:
    """One slice of `property` of the entry called exactly `name`, sampled at the voxel centres
    of the box (metres), across `axis` ("x", "y" or "z") at voxel `index` (the middle one by
    default). Returns the Figure, or with `path` writes the picture and returns the path.
    Needs ``corvalith[plot]``.

    >>> plot_slice("Fe", "Density_kg_m3", ((0, 0, 0), (0.004, 0.004, 0.004)), 0.001, path="fe.png")
    'fe.png'
    """
    if axis not in AXES:
        raise ValueError(f"axis must be 'x', 'y' or 'z', got {axis!r}")
    box = _checks.bounds(bounds)
    size = _checks.voxel_size(voxel_size)
    grid = _field(name, property, box, size)
    across = AXES.index(axis)
    count = grid.shape[across]
    chosen = count // 2 if index is None else _checks.count(index, "index")
    if chosen >= count:
        raise ValueError(f"index must be below {count}, the number of voxels along {axis}, got {chosen}")
    plane = np.take(grid, chosen, axis=across)
    first, second = (a for a in range(3) if a != across)
    position = box[0][across] + (chosen + 0.5) * size
    unit, per_metre = _length_unit(max(abs(v) for corner in box for v in corner) or size)
    figure = _figure(6.0, 5.0)
    axes = figure.add_subplot()
    # The plane is indexed [first][second]; the picture puts the first axis across.
    x0, y0 = box[0][first], box[0][second]
    extent = (per_metre * x0, per_metre * (x0 + plane.shape[0] * size),
              per_metre * y0, per_metre * (y0 + plane.shape[1] * size))
    image = axes.imshow(plane.T, origin="lower", extent=extent, interpolation="nearest", aspect="equal")
    figure.colorbar(image, ax=axes, label=property, shrink=0.8)
    axes.set(xlabel=f"{AXES[first]} ({unit})", ylabel=f"{AXES[second]} ({unit})",
             title=f"{name}: {axis} = {position * per_metre:.6g} {unit} (voxel {chosen} of {count})")
    return _saved(figure, path)


def _field(name: str, property: str, box: _checks.Bounds, size: float) -> Any:
    """The property at the voxel centres, as ``sample.property_grid`` gives it; a plot is drawn
    once, so the entry is checked for the property before sampling rather than after a failure."""
    _checks.entry_name(name)
    _checks.property_name(property)
    _checks.has_properties(repr(name), [property], _checks.sampled_properties(_checks.entry(name)))
    return np.asarray(ext.property_grid(name, property, box, size, None))


def _length_unit(largest_m: float) -> tuple[str, float]:
    """The unit that shows lengths up to `largest_m` with few digits, and its count per metre."""
    for unit, per_metre in (("m", 1.0), ("mm", 1e3), ("µm", 1e6)):
        if largest_m * per_metre >= 1.0:
            return unit, per_metre
    return "nm", 1e9
