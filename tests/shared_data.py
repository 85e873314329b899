"""Where the reference files shared between projects live: the folder shared/data beside the
clone, or the folder CORVALITH_SHARED_DATA names."""

from __future__ import annotations

import os
from pathlib import Path

SHARED_DATA = Path(os.environ.get("CORVALITH_SHARED_DATA") or Path(__file__).resolve().parents[2] / "shared" / "data")
