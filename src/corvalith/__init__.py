"""corvalith: material and biological datasheets with a fast native core.

The datasheets bundled under ``corvalith/data/active/<tier>/`` are loaded into one in-memory
registry when the package is imported. The public functions live in ``corvalith.get``,
``corvalith.sample``, ``corvalith.export``, ``corvalith.optimize``, ``corvalith.fourier``,
``corvalith.protein``, ``corvalith.plot`` and ``corvalith.units``; the native module
``corvalith._corvalith_core`` underneath them is the exact, low-level layer, and
``corvalith._corvalith_ext`` its companion on the same registry.
"""

from __future__ import annotations

try:
    from corvalith import _corvalith_core, _corvalith_ext
except ImportError as error:
    raise ImportError(
        f"corvalith's native modules are not built or not importable ({error}). Install the package "
        "with `pip install .` (or `make install` in a source checkout), which compiles them; they "
        "need CPython 3.13 and a C++20 compiler."
    ) from error

from corvalith import export, fourier, get, optimize, plot, protein, sample, units
from corvalith._corvalith_core import InternalFault, is_native_backend, version_native

__version__: str = _corvalith_core.__version__

# The user's data folders, after the bundled data that importing the native module loaded.
get._load_data_folders()

__all__ = [
    "InternalFault", "__version__", "export", "fourier", "get", "is_native_backend", "optimize", "plot", "protein",
    "sample", "units", "version_native",
]
