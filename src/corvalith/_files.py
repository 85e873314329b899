"""Files written whole: a reader never sees half a file, and a failed write keeps the old one."""

from __future__ import annotations

import os
import tempfile
from pathlib import Path

# mkstemp creates owner-only files; the finished file gets the usual permissions instead.
_UMASK = os.umask(0)
os.umask(_UMASK)


def write_bytes(path: str, data: bytes) -> str:
    """Writes `data` to `path`, creating missing parent folders, through a temporary file in the
    same folder renamed over the target once complete."""
    target = Path(path)
    target.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=target.parent, prefix=f".{target.name}.", suffix=".tmp")
    try:
        with os.fdopen(handle, "wb") as stream:
            stream.write(data)
        os.chmod(temporary, 0o666 & ~_UMASK)
        os.replace(temporary, target)
    except BaseException:
        Path(temporary).unlink(missing_ok=True)
        raise
    return path


def write_text(path: str, text: str) -> str:
    """Writes `text` as UTF-8 with LF line ends to `path`, as :func:`write_bytes` does."""
    return write_bytes(path, text.encode("utf-8"))
