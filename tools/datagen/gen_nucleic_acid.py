"""Nucleotides: the DNA and RNA monophosphates and the common nucleoside triphosphates and diphosphate, with
formula and average mass from the wwPDB chemical component dictionary (through biotite).

One-letter codes are kept as a plain member, never as a Symbol: they would shadow elements (C, U...).

Run: python tools/datagen/gen_nucleic_acid.py [--check]"""

from __future__ import annotations

import references as ref
from ccd import CCD_SOURCE, component
from common import Entry, main_of

TIER = "nucleic_acid"
PACKAGES = ("biotite",)

# dictionary code: (entry name, Symbol, aliases)
NUCLEOTIDES = {
    "DA": ("Deoxyadenosine monophosphate", "dAMP", ["Deoxyadenylate"]),
    "DC": ("Deoxycytidine monophosphate", "dCMP", ["Deoxycytidylate"]),
    "DG": ("Deoxyguanosine monophosphate", "dGMP", ["Deoxyguanylate"]),
    "DT": ("Thymidine monophosphate", "dTMP", ["Thymidylate", "Deoxythymidine monophosphate"]),
    "A": ("Adenosine monophosphate", "AMP", ["Adenylate", "Adenylic acid"]),
    "C": ("Cytidine monophosphate", "CMP", ["Cytidylate", "Cytidylic acid"]),
    "G": ("Guanosine monophosphate", "GMP", ["Guanylate", "Guanylic acid"]),
    "U": ("Uridine monophosphate", "UMP", ["Uridylate", "Uridylic acid"]),
    "ADP": ("Adenosine diphosphate", "ADP", []),
    "ATP": ("Adenosine triphosphate", "ATP", []),
    "GTP": ("Guanosine triphosphate", "GTP", []),
    "CTP": ("Cytidine triphosphate", "CTP", []),
    "UTP": ("Uridine triphosphate", "UTP", []),
}


def entry_of(code: str, symbol: str, aliases: list[str]) -> Entry:
    ccd = component(code)
    entry: Entry = {
        "Symbol": symbol,
        "DictionaryCode": code,
        "DictionaryName": ccd["name"],
        "Formula": ccd["formula"],
        "Polymer": {"DNA LINKING": "DNA", "RNA LINKING": "RNA"}.get(ccd["type"], "none (free nucleotide)"),
        "MolecularMass_u": ccd["formula_weight"],
        "Conditions": {"MolecularMass_u": "neutral free acid as the dictionary models it"},
        "PropertySources": {"MolecularMass_u": f"{CCD_SOURCE}: {ref.WWPDB_CCD}"},
        "Source": CCD_SOURCE,
        "References": [ref.WWPDB_CCD],
    }
    if ccd["one_letter_code"] not in (None, "?"):
        entry["OneLetterCode"] = ccd["one_letter_code"]
    if aliases:
        entry["Aliases"] = aliases
    return entry


def build() -> dict[str, Entry]:
    return {name: entry_of(code, symbol, aliases) for code, (name, symbol, aliases) in NUCLEOTIDES.items()}


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
