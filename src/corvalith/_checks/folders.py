"""Checks of user data folders: the datasheet files that loading a folder would never read."""

from __future__ import annotations

import difflib
import os

from corvalith import _corvalith_ext as ext


def _json_files(folder: str) -> list[str]:
    """Every file named *.json (any case) under `folder`, at any depth; links are not followed."""
    found = []
    for directory, _, files in os.walk(folder):
        found += [os.path.join(directory, file) for file in files if file.lower().endswith(".json")]
    return found


def unread_datasheets(root: str) -> list[tuple[str, str]]:
    """(path, reason) for each *.json file under the data folder `root` that loading never reads:
    at the top of the root, in a folder that names no tier, or in a folder inside a tier folder.
    (A folder that names a tier in another spelling is reported by the loader itself.)"""
    unread = []
    tiers = ext.TIERS
    tier_list = ", ".join(tiers)
    for item in sorted(os.scandir(root), key=lambda item: item.name):
        if item.is_file() and item.name.lower().endswith(".json"):
            unread.append((item.path, f"not in a tier folder; datasheets go in <folder>/<tier>/, tiers: {tier_list}"))
        if not item.is_dir(follow_symlinks=False):
            continue
        if item.name in tiers:
            for nested in os.scandir(item.path):
                if nested.is_dir(follow_symlinks=False):
                    reason = f"in a folder inside the tier folder {item.name!r}; datasheets go directly in it"
                    unread += [(path, reason) for path in _json_files(nested.path)]
        elif ext.parse_tier(item.name) is None:
            close = difflib.get_close_matches(item.name.lower(), tiers, n=1)
            hint = f" (did you mean {close[0]!r}?)" if close else ""
            reason = f"in the folder {item.name!r}, which names no tier{hint}; tiers: {tier_list}"
            unread += [(path, reason) for path in _json_files(item.path)]
    return unread
