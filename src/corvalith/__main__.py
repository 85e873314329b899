"""``python -m corvalith``: the command line."""

from __future__ import annotations

from corvalith.cli import main

raise SystemExit(main())
