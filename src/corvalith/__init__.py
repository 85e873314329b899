"""corvalith: material and biological datasheets with a fast native core.

The datasheets bundled under ``corvalith/data/active/<tier>/`` are loaded into one in-memory
registry when the package is imported. The public functions live in ``corvalith.get``,
``corvalith.sample``, ``corvalith.export``, ``corvalith.optimize``, ``corvalith.fourier`` and
``corvalith.protein``; the native module ``corvalith._corvalith_core`` underneath them is the
exact, low-level layer.
"""

from __future__ import annotations

try:
    from corvalith import _corvalith_core
except ImportError as error:
    raise ImportError(
        "corvalith's native module corvalith._corvalith_core is not built or not importable "
        f"({error}). Install the package with `pip install .` (or `make install` in a source "
        "checkout), which compiles it; it needs CPython 3.13 and a C++20 compiler."
    ) from error

from corvalith import export, fourier, get, optimize, protein, sample
from corvalith._corvalith_core import InternalFault, is_native_backend

__version__: str = _corvalith_core.__version__

__all__ = [
    "InternalFault", "__version__", "export", "fourier", "get", "is_native_backend", "optimize", "protein", "sample",
]
