"""Cells, hand-curated: sizes, masses and division times from handbooks and papers, each value cited.

Run: python tools/datagen/gen_cell.py [--check]"""

from __future__ import annotations

import references as ref
from common import Entry, main_of
from curated import curated_entry

TIER = "cell"
PACKAGES: tuple[str, ...] = ()


def build() -> dict[str, Entry]:
    mp = ref.MILO_PHILLIPS_2016
    return {
        "Escherichia coli": curated_entry(
            {"Volume_um3": (1.0, mp, "rule-of-thumb volume of a growing cell"),
             "Length_um": (2.0, mp, "rule-of-thumb length of the rod"),
             "Diameter_um": (1.0, mp, "rule-of-thumb diameter of the rod"),
             "DryMass_pg": (0.3, mp, "rule-of-thumb dry mass"),
             "DoublingTime_min": (20.0, mp, "rich medium at 37 °C")},
            Aliases=["E. coli"], Domain="Bacteria", Shape="rod"),
        "Saccharomyces cerevisiae": curated_entry(
            {"Volume_um3": (42.0, ref.JORGENSEN_2002, "haploid wild-type cells, typical volume"),
             "DoublingTime_min": (90.0, ref.SHERMAN_2002, "YPD medium at 30 °C")},
            Aliases=["Budding yeast", "Baker's yeast"], Domain="Eukaryota", Shape="ellipsoid"),
        "Human erythrocyte": curated_entry(
            {"Volume_um3": (100.0, mp, "typical volume"),
             "Diameter_um": (8.0, mp, "typical diameter of the disc"),
             "Lifespan_d": (120.0, ref.SHEMIN_RITTENBERG_1946, "average life span in the circulation")},
            Aliases=["Red blood cell", "RBC"], Domain="Eukaryota", Shape="biconcave disc", Nucleus="none"),
        "HeLa cell": curated_entry(
            {"Volume_um3": (3000.0, mp, "typical volume in culture")},
            Aliases=["HeLa"], Domain="Eukaryota", Origin="human cervical carcinoma cell line"),
    }


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
