# Type stubs of the native companion module.
import os
from collections.abc import Callable
from typing import final

_Point = tuple[float, float, float]
_Bounds = tuple[_Point, _Point]
_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]

TIERS: tuple[str, ...]
MAX_FORMULA_COUNT: int

@final
class Grid:
    def __buffer__(self, flags: int, /) -> memoryview: ...

def entry_names(tier: str | None = None) -> list[str]: ...
def search_names(text: str, tier: str | None = None) -> list[str]: ...
def load_directory(root: _Path) -> dict[str, list[tuple[str, str, bool]] | list[tuple[str, str]]]: ...
def property_grid(
    name: str, property: str, bounds: _Bounds, voxel_size: float, scale_m: float | None = None
) -> Grid: ...
def phase_grid(name: str, bounds: _Bounds, voxel_size: float, scale_m: float | None = None) -> tuple[Grid, list[str]]: ...
def property_grid_window(
    name: str,
    property: str,
    bounds: _Bounds,
    voxel_size: float,
    first: tuple[int, int, int],
    counts: tuple[int, int, int],
    scale_m: float | None = None,
) -> Grid: ...
def phase_grid_window(
    name: str,
    bounds: _Bounds,
    voxel_size: float,
    first: tuple[int, int, int],
    counts: tuple[int, int, int],
    scale_m: float | None = None,
) -> tuple[Grid, list[str]]: ...
def set_progress(callback: Callable[[int, int], object] | None, /) -> Callable[[int, int], object] | None: ...
def available_memory() -> int | None: ...
def parse_tier(text: str) -> str | None: ...
def formula_parts(spec: str) -> list[tuple[str, int]] | None: ...
def export_glb(
    name: str, path: str, bounds: _Bounds, voxel_size: float, scale_m: float | None = None, merge_faces: bool = True
) -> str: ...
def export_ply(
    name: str, path: str, bounds: _Bounds, voxel_size: float, scale_m: float | None = None, merge_faces: bool = True,
    binary: bool = True,
) -> str: ...
def export_phase_stl(
    name: str, path: str, bounds: _Bounds, voxel_size: float, scale_m: float | None = None, merge_faces: bool = True,
    binary: bool = True,
) -> list[str]: ...
