"""The coverage table of docs/datasheets.md: per tier, the number of entries and of numeric properties per
entry (top-level numbers, as sampling counts them), now and at an earlier commit.

Run: python tools/datagen/coverage_table.py --before <commit> [--check]
(--check compares the table in the document with the data now, leaving the earlier columns as they are.)"""

from __future__ import annotations

import argparse
import json
import subprocess
import sys
from pathlib import Path
from typing import Any, Iterable

from common import DATA_ROOT, REPO

DOCUMENT = REPO / "docs" / "datasheets.md"
START, END = "<!-- coverage table: tools/datagen/coverage_table.py -->", "<!-- end of coverage table -->"
# The tiers these generators write; the protein tier comes from the PDB reader and is counted there.
TIERS = ("subatomic", "atom", "molecule", "alloy", "ceramic", "composite", "amino_acid", "cell", "cell_component",
         "nucleic_acid", "biomaterial")
Stats = dict[str, tuple[int, float, int]]


def numeric_count(sheet: Any) -> int:
    if not isinstance(sheet, dict):
        return 0
    return sum(1 for value in sheet.values() if isinstance(value, (int, float)) and not isinstance(value, bool))


def stats(sheets: Iterable[tuple[str, Any]]) -> Stats:
    """tier -> (entries, mean numeric properties per entry, fewest numeric properties of one entry)."""
    counts: dict[str, list[int]] = {tier: [] for tier in TIERS}
    for tier, sheet in sheets:
        if tier in counts:
            counts[tier].append(numeric_count(sheet))
    return {tier: (len(c), round(sum(c) / len(c), 1) if c else 0.0, min(c) if c else 0) for tier, c in counts.items()}


def sheets_now() -> Iterable[tuple[str, Any]]:
    for tier in TIERS:
        for path in sorted((DATA_ROOT / tier).glob("*.json")):
            yield tier, json.loads(path.read_text(encoding="utf-8"))


def sheets_at(commit: str) -> Iterable[tuple[str, Any]]:
    prefix = DATA_ROOT.relative_to(REPO).as_posix()
    listing = subprocess.run(["git", "ls-tree", "-r", "--name-only", commit, prefix], cwd=REPO, check=True,
                             capture_output=True, text=True).stdout.split("\n")
    for path in filter(None, listing):
        tier = path[len(prefix) + 1:].split("/", 1)[0]
        if path.endswith(".json"):
            text = subprocess.run(["git", "show", f"{commit}:{path}"], cwd=REPO, check=True, capture_output=True).stdout
            yield tier, json.loads(text)


def table(commit: str, before: Stats, after: Stats) -> str:
    lines = [START, "",
             f"| Tier | Entries at {commit} | Entries now | Numeric properties per entry at {commit} | "
             "Numeric properties per entry now | Fewest in one entry now |",
             "|---|---|---|---|---|---|"]
    for tier in TIERS:
        b, a = before[tier], after[tier]
        lines.append(f"| `{tier}` | {b[0]} | {a[0]} | {b[1]} | {a[1]} | {a[2]} |")
    total_b, total_a = sum(s[0] for s in before.values()), sum(s[0] for s in after.values())
    lines += [f"| all | {total_b} | {total_a} | | | |", "", END]
    return "\n".join(lines)


def document_with(text: str, block: str) -> str:
    head, rest = text.split(START, 1)
    return head + block + rest.split(END, 1)[1]


def documented_now(text: str) -> Stats:
    """The 'now' columns of the table in the document."""
    block = text.split(START, 1)[1].split(END, 1)[0]
    rows = [line.split("|")[1:-1] for line in block.splitlines() if line.startswith("| `")]
    return {cells[0].strip().strip("`"): (int(cells[2]), float(cells[4]), int(cells[5])) for cells in rows}


def main() -> int:
    parser = argparse.ArgumentParser(description="Write or check the coverage table of docs/datasheets.md.")
    parser.add_argument("--before", help="the earlier commit to compare with (needed to write)")
    parser.add_argument("--check", action="store_true", help="check the table's current columns, write nothing")
    args = parser.parse_args()
    text = DOCUMENT.read_text(encoding="utf-8")
    now = stats(sheets_now())
    if args.check:
        ok = documented_now(text) == now
        print("coverage table matches the data" if ok else "coverage table is out of date: rerun with --before")
        return 0 if ok else 1
    if not args.before:
        parser.error("--before is needed to write the table")
    DOCUMENT.write_text(document_with(text, table(args.before, stats(sheets_at(args.before)), now)), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
