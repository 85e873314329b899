"""Cell components, hand-curated: masses, sizes and sedimentation coefficients from handbooks and papers,
each value cited.

Run: python tools/datagen/gen_cell_component.py [--check]"""

from __future__ import annotations

import references as ref
from common import Entry, main_of
from curated import curated_entry

TIER = "cell_component"
PACKAGES: tuple[str, ...] = ()


def build() -> dict[str, Entry]:
    mp, alberts = ref.MILO_PHILLIPS_2016, ref.ALBERTS_2015
    return {
        "Bacterial ribosome": curated_entry(
            {"Mass_u": (2.5e6, mp, "Escherichia coli 70S ribosome, about 2.5 MDa"),
             "Diameter_nm": (20.0, mp, "approximate size of the particle"),
             "SedimentationCoefficient_S": (70.0, alberts, "assembled ribosome")},
            Aliases=["70S ribosome"], Organelle="no (ribonucleoprotein particle)"),
        "Eukaryotic ribosome": curated_entry(
            {"SedimentationCoefficient_S": (80.0, alberts, "assembled ribosome")},
            Aliases=["80S ribosome"], Organelle="no (ribonucleoprotein particle)"),
        "Nuclear pore complex": curated_entry(
            {"Mass_u": (1.24e8, ref.REICHELT_1990, "Xenopus laevis oocyte nuclear envelope, scanning transmission electron microscopy")},
            Aliases=["NPC"], Location="nuclear envelope"),
        "Plasma membrane": curated_entry(
            {"SpecificCapacitance_uF_cm2": (0.9, ref.GENTET_2000, "cortical neurons, direct measurement")},
            Aliases=["Cell membrane"], Structure="lipid bilayer with membrane proteins"),
        "Microtubule": curated_entry(
            {"OuterDiameter_nm": (25.0, alberts, None),
             "Protofilaments_count": (13, alberts, "in the usual cytoplasmic microtubule")},
            Subunit="alpha/beta-tubulin heterodimer"),
        "Intermediate filament": curated_entry(
            {"Diameter_nm": (10.0, alberts, "approximate")},
            Subunit="intermediate-filament proteins (keratins, vimentin, lamins, ...)"),
    }


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
