"""VTK XML image data (.vti): voxel grids as named cell arrays, binary and zlib-compressed in one
appended section. Cells are what the grids hold: the image's points are the voxel corners, so its
origin is the box corner and each cell value sits at its voxel's centre."""

from __future__ import annotations

import os
import shutil
import struct
import tempfile
import zlib
from collections import deque
from collections.abc import Iterable, Mapping
from concurrent.futures import Future, ThreadPoolExecutor
from typing import IO, Any
from xml.sax.saxutils import quoteattr

import numpy as np
import numpy.typing as npt

# Blocks of about this many uncompressed bytes, made of whole z slices so that a block never
# needs bytes of two slices gathered; readers decompress block by block.
_BLOCK_BYTES = 1 << 20
_WORKERS = os.cpu_count() or 1
# zlib's fastest level: on voxel data it compresses nearly as well as the default at a third of the time.
_LEVEL = 1
# The appended section stays in memory up to this size, then moves to a temporary file.
_SPOOL_BYTES = 64 << 20
_VTK_TYPES = {
    np.dtype("<f8"): "Float64", np.dtype("u1"): "UInt8", np.dtype("<u2"): "UInt16", np.dtype("<u4"): "UInt32",
}


def _append_compressed(section: IO[bytes], grid: npt.NDArray[Any]) -> None:
    """One array in the compressed appended form: a UInt64 header (number of blocks, block size,
    size of a partial last block or 0, each block's compressed size), then the blocks. The bytes
    are in VTK's cell order, x fastest, then y, then z."""
    nx, ny, nz = grid.shape
    slice_bytes = nx * ny * grid.itemsize
    per_block = max(1, _BLOCK_BYTES // slice_bytes)
    block_size = per_block * slice_bytes
    compressed: list[bytes] = []
    # zlib releases the interpreter lock, so blocks compress on worker threads while this one
    # lays out the next; at most a few blocks wait, which bounds the memory they take.
    with ThreadPoolExecutor(max_workers=_WORKERS) as pool:
        waiting: deque[Future[bytes]] = deque()
        for first in range(0, nz, per_block):
            count = min(per_block, nz - first)
            block = np.empty((count, ny, nx), dtype=grid.dtype)
            # One z slice at a time: numpy transposes a 2-D slice faster than a thick slab.
            for offset in range(count):
                block[offset] = grid[:, :, first + offset].T
            waiting.append(pool.submit(zlib.compress, block, _LEVEL))
            if len(waiting) > 2 * _WORKERS:
                compressed.append(waiting.popleft().result())
        compressed.extend(future.result() for future in waiting)
    partial = grid.nbytes % block_size
    header = struct.pack(f"<{3 + len(compressed)}Q", len(compressed), block_size, partial, *map(len, compressed))
    section.write(header)
    for piece in compressed:
        section.write(piece)


def _string_array(name: str, values: list[str]) -> str:
    # VTK's ASCII form of a string array: each string's UTF-8 bytes as numbers, then a 0.
    numbers = " ".join(" ".join(map(str, [*value.encode(), 0])) for value in values)
    return (
        f'      <DataArray type="String" Name={quoteattr(name)} NumberOfTuples="{len(values)}" '
        f'format="ascii">{numbers}</DataArray>\n'
    )


def write_image_data(
    stream: IO[bytes],
    origin: tuple[float, float, float],
    spacing: float,
    cell_arrays: Iterable[tuple[str, npt.NDArray[Any]]],
    field_strings: Mapping[str, list[str]],
) -> None:
    """Writes a .vti document to `stream`. `cell_arrays` yields (name, grid) pairs of one (nx, ny,
    nz) shape, float64 or an unsigned integer type, indexed [x, y, z]; it is consumed one grid at a time, so a caller
    can compute each grid as it is needed. `field_strings` become string arrays of the dataset."""
    entries: list[str] = []
    names: list[str] = []
    shape: tuple[int, ...] = ()
    with tempfile.SpooledTemporaryFile(max_size=_SPOOL_BYTES) as section:
        for name, grid in cell_arrays:
            if shape and grid.shape != shape:
                raise ValueError(f"cell array {name!r} has shape {grid.shape}, not {shape}")
            shape = grid.shape
            names.append(name)
            entries.append(
                f'        <DataArray type="{_VTK_TYPES[grid.dtype]}" Name={quoteattr(name)} '
                f'format="appended" offset="{section.tell()}"/>\n'
            )
            _append_compressed(section, grid)
        if not entries:
            raise ValueError("a .vti file needs at least one cell array")
        nx, ny, nz = shape
        extent = f"0 {nx} 0 {ny} 0 {nz}"
        head = (
            '<?xml version="1.0"?>\n'
            '<VTKFile type="ImageData" version="1.0" byte_order="LittleEndian" header_type="UInt64" '
            'compressor="vtkZLibDataCompressor">\n'
            f'  <ImageData WholeExtent="{extent}" Origin="{" ".join(map(repr, origin))}" '
            f'Spacing="{spacing!r} {spacing!r} {spacing!r}">\n'
            "    <FieldData>\n"
            + "".join(_string_array(name, values) for name, values in field_strings.items())
            + "    </FieldData>\n"
            f'    <Piece Extent="{extent}">\n'
            f"      <CellData Scalars={quoteattr(names[0])}>\n"
            + "".join(entries)
            + "      </CellData>\n"
            "    </Piece>\n"
            "  </ImageData>\n"
            '  <AppendedData encoding="raw">\n'
            "   _"
        )
        stream.write(head.encode())
        section.seek(0)
        shutil.copyfileobj(section, stream)
        stream.write(b"\n  </AppendedData>\n</VTKFile>\n")

