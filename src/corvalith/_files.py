"""Files written whole: a reader never sees half a file, and a failed write keeps the old one."""

from __future__ import annotations

import os
import tempfile
from collections.abc import Callable
from pathlib import Path
from typing import IO, Any

# mkstemp creates owner-only files; the finished file gets the usual permissions instead.
_UMASK = os.umask(0)
os.umask(_UMASK)


def _replace(path: str, write: Callable[[IO[Any]], object], mode: str, **options: Any) -> str:
    """Creates missing parent folders of `path`, lets `write` fill a temporary file in the same
    folder, and renames it over `path` once complete; on any failure removes it."""
    target = Path(path)
    target.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=target.parent, prefix=f".{target.name}.", suffix=".tmp")
    try:
        with os.fdopen(handle, mode, **options) as stream:
            write(stream)
        os.chmod(temporary, 0o666 & ~_UMASK)
        os.replace(temporary, target)
    except BaseException:
        Path(temporary).unlink(missing_ok=True)
        raise
    return path


def write_text(path: str, text: str) -> str:
    """Writes `text` as UTF-8 with LF line ends to `path`, atomically (see _replace)."""
    return _replace(path, lambda stream: stream.write(text), "w", encoding="utf-8", newline="\n")


def write_binary(path: str, write: Callable[[IO[bytes]], None]) -> str:
    """Writes the bytes `write` streams into the file it is given to `path`, atomically."""
    return _replace(path, write, "wb")
