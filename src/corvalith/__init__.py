"""corvalith: material and biological datasheets with a fast native core.

The datasheets bundled under ``corvalith/data/active/<tier>/`` are loaded into one in-memory
registry when the native module is imported; its functions are available from here.
"""

from __future__ import annotations

from corvalith import _corvalith_core as core
from corvalith._corvalith_core import InternalFault

__version__: str = core.__version__

__all__ = ["InternalFault", "core", "__version__"]
