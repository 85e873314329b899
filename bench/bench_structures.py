"""read_structure on every reference structure, as its PDB file and as an mmCIF file written from
it, against Biopython's PDBParser and MMCIFParser reading the same files.

Our reader takes the backbone of the first chain (and measures its torsions); the anchor parses
the whole file, which is what it must do before any chain can be asked for.
"""

from __future__ import annotations

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from shared_data import SHARED_DATA  # noqa: E402

from corvalith.protein import read_structure  # noqa: E402
from timing import median_time  # noqa: E402

RUNS = 5


def main() -> None:
    from Bio.PDB import MMCIFIO, MMCIFParser, PDBParser

    files = sorted((SHARED_DATA / "pdb").glob("*.pdb"))
    if not files:
        raise SystemExit(f"no reference structures in {SHARED_DATA / 'pdb'}")
    print(f"{'file':<10} {'format':<6} {'ours ms':>9} {'Biopython ms':>13} {'ratio':>7}")
    with tempfile.TemporaryDirectory() as folder:
        for path in files:
            structure = PDBParser(QUIET=True).get_structure(path.stem, str(path))
            cif = Path(folder) / f"{path.stem}.cif"
            writer = MMCIFIO()
            writer.set_structure(structure)
            writer.save(str(cif))
            for source, parser in ((path, PDBParser(QUIET=True)), (cif, MMCIFParser(QUIET=True))):
                ours, _ = median_time(lambda: read_structure(source), RUNS)
                anchor, _ = median_time(lambda: parser.get_structure("x", str(source)), RUNS)
                print(f"{path.stem:<10} {source.suffix[1:]:<6} {ours * 1e3:9.2f} {anchor * 1e3:13.2f} {anchor / ours:7.2f}")
    print(f"ratio = Biopython time / our time (median of {RUNS})")


if __name__ == "__main__":
    main()
