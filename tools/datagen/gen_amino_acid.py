"""The twenty standard amino acids: formula and average mass from the wwPDB chemical component dictionary
(through biotite), monoisotopic mass, Kyte-Doolittle hydropathy and side-chain pKa values from
Biopython's tables.

One-letter codes are kept as a plain member, never as a Symbol: they would shadow elements (C, N, S...).

Run: python tools/datagen/gen_amino_acid.py [--check]"""

from __future__ import annotations

import re

from Bio.Data import IUPACData
from Bio.SeqUtils import IsoelectricPoint, ProtParamData

import references as ref
from ccd import CCD_SOURCE, component
from common import Entry, main_of

TIER = "amino_acid"
PACKAGES = ("biotite", "biopython")
BIOPYTHON_SOURCE = "biopython"
THREE_LETTER = ("ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
                "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL")
SIDE_CHAIN_PKAS = {**IsoelectricPoint.positive_pKs, **IsoelectricPoint.negative_pKs}


def neutral_form(formula: str, weight: float, charge: int) -> tuple[str, float]:
    """The neutral molecule of a component that the dictionary models protonated (Arg, His, Lys): one
    hydrogen less per charge, so that the average and the monoisotopic mass describe the same molecule."""
    if not charge:
        return formula, weight
    count = int(re.search(r"\bH(\d+)\b", formula).group(1))
    neutral = re.sub(r"\bH\d+\b", f"H{count - charge}", formula, count=1)
    return neutral, round(weight - charge * IUPACData.atom_weights["H"], 3)


def entry_of(code: str) -> tuple[str, Entry]:
    ccd = component(code)
    letter = ccd["one_letter_code"]
    name = ccd["name"].capitalize()
    ccd_ref = f"{CCD_SOURCE}: {ref.WWPDB_CCD}"
    charge = int(ccd["pdbx_formal_charge"])
    formula, weight = neutral_form(ccd["formula"], ccd["formula_weight"], charge)
    entry: Entry = {
        "Symbol": code.capitalize(),
        "OneLetterCode": letter,
        "Formula": formula,
        "MolecularMass_u": weight,
        "MonoisotopicMass_u": IUPACData.monoisotopic_protein_weights[letter],
        "Hydropathy_KyteDoolittle": ProtParamData.kd[letter],
        "Conditions": {"MolecularMass_u": "free, neutral amino acid" + (
                           f"; the dictionary's protonated form ({ccd['formula']}, {ccd['formula_weight']} u) less "
                           "one hydrogen atom of standard atomic weight" if charge else ""),
                       "MonoisotopicMass_u": "free, neutral amino acid"},
        "PropertySources": {
            "MolecularMass_u": ccd_ref,
            "MonoisotopicMass_u": f"{BIOPYTHON_SOURCE} (Bio.Data.IUPACData): {ref.BIOPYTHON}",
            "Hydropathy_KyteDoolittle": f"{BIOPYTHON_SOURCE} (Bio.SeqUtils.ProtParamData): {ref.KYTE_DOOLITTLE_1982}",
        },
        "Source": f"{CCD_SOURCE}; {BIOPYTHON_SOURCE}",
        "References": sorted([ref.WWPDB_CCD, ref.BIOPYTHON, ref.KYTE_DOOLITTLE_1982]),
    }
    if letter in SIDE_CHAIN_PKAS:
        entry["SideChainPKa_pH"] = SIDE_CHAIN_PKAS[letter]
        entry["Conditions"]["SideChainPKa_pH"] = "residue within a polypeptide, the scale used for isoelectric-point prediction"
        entry["PropertySources"]["SideChainPKa_pH"] = (f"{BIOPYTHON_SOURCE} (Bio.SeqUtils.IsoelectricPoint): "
                                                      f"{ref.BJELLQVIST_1993}; {ref.BJELLQVIST_1994}")
        entry["References"] = sorted({*entry["References"], ref.BJELLQVIST_1993, ref.BJELLQVIST_1994})
    return name, entry


def build() -> dict[str, Entry]:
    return dict(entry_of(code) for code in THREE_LETTER)


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
