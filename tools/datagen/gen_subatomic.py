"""Leptons, quarks, gauge bosons, the Higgs boson and light hadrons from the particle package's PDG tables,
and the light nuclei (deuteron, triton, helion, alpha particle) from CODATA through scipy.constants.

Run: python tools/datagen/gen_subatomic.py [--check]"""

from __future__ import annotations

from fractions import Fraction

import scipy.constants
from particle import Particle

import references as ref
from common import Entry, add_property, main_of, sig

TIER = "subatomic"
PACKAGES = ("particle", "scipy")
HBAR_MEV_S = scipy.constants.physical_constants["reduced Planck constant in eV s"][0] * 1e-6
PDG_SOURCE = "particle (PDG mass and width table)"
CODATA_SOURCE = "scipy.constants (CODATA)"

# entry name: (PDG id, category, aliases); aliases never a one-letter name, which would shadow an element.
PARTICLES = {
    "Electron": (11, "lepton", ["e-", "Negatron"]),
    "Muon": (13, "lepton", ["mu-"]),
    "Tau lepton": (15, "lepton", ["tau-", "Tauon"]),
    "Electron neutrino": (12, "lepton", ["nu(e)"]),
    "Muon neutrino": (14, "lepton", ["nu(mu)"]),
    "Tau neutrino": (16, "lepton", ["nu(tau)"]),
    "Down quark": (1, "quark", []),
    "Up quark": (2, "quark", []),
    "Strange quark": (3, "quark", []),
    "Charm quark": (4, "quark", []),
    "Bottom quark": (5, "quark", ["Beauty quark"]),
    "Top quark": (6, "quark", ["Truth quark"]),
    "Gluon": (21, "gauge boson", []),
    "Photon": (22, "gauge boson", ["gamma"]),
    "Z boson": (23, "gauge boson", ["Z0"]),
    "W boson": (24, "gauge boson", ["W+"]),
    "Higgs boson": (25, "scalar boson", ["H0"]),
    "Proton": (2212, "baryon", []),
    "Neutron": (2112, "baryon", []),
    "Charged pion": (211, "meson", ["pi+"]),
    "Neutral pion": (111, "meson", ["pi0"]),
    "Charged kaon": (321, "meson", ["K+"]),
    "Long-lived neutral kaon": (130, "meson", ["K(L)0", "K-long"]),
    "Short-lived neutral kaon": (310, "meson", ["K(S)0", "K-short"]),
    "Eta meson": (221, "meson", ["eta"]),
    "Eta prime meson": (331, "meson", ["eta'(958)"]),
    "Rho meson": (113, "meson", ["rho(770)0"]),
    "Omega meson": (223, "meson", ["omega(782)"]),
    "Phi meson": (333, "meson", ["phi(1020)"]),
    "J-psi meson": (443, "meson", ["J/psi(1S)", "J/psi"]),
    "Lambda baryon": (3122, "baryon", ["Lambda"]),
    "Sigma+ baryon": (3222, "baryon", ["Sigma+"]),
    "Sigma0 baryon": (3212, "baryon", ["Sigma0"]),
    "Sigma- baryon": (3112, "baryon", ["Sigma-"]),
    "Xi0 baryon": (3322, "baryon", ["Xi0"]),
    "Xi- baryon": (3312, "baryon", ["Xi-"]),
    "Omega- baryon": (3334, "baryon", ["Omega-"]),
    "Delta++ baryon": (2224, "baryon", ["Delta(1232)++"]),
}
# PDG quotes light-quark masses in the MS-bar scheme; the mass alone is meaningless without it.
QUARK_MASS_SCHEME = {
    1: "MS-bar mass at 2 GeV", 2: "MS-bar mass at 2 GeV", 3: "MS-bar mass at 2 GeV",
    4: "MS-bar mass m_c(m_c)", 5: "MS-bar mass m_b(m_b)", 6: "from direct measurements",
}
# name: (CODATA key, charge in e, spin in hbar, aliases)
NUCLEI = {
    "Deuteron": ("deuteron", 1, 1.0, ["Deuterium nucleus"]),
    "Triton": ("triton", 1, 0.5, ["Tritium nucleus"]),
    "Helion": ("helion", 2, 0.5, ["Helium-3 nucleus"]),
    "Alpha particle": ("alpha particle", 2, 0.0, ["Helium-4 nucleus"]),
}


def add_uncertainty(entry: Entry, key: str, upper: float | None, lower: float | None) -> None:
    if upper is None or upper <= 0:
        return
    entry["Uncertainties"][key] = max(upper, lower or 0.0)
    if lower is not None and lower != upper:
        entry["Conditions"][key] = (entry["Conditions"].get(key, "") + f"; asymmetric: +{upper:g} -{lower:g}").lstrip("; ")


def particle_entry(pdgid: int, category: str, aliases: list[str]) -> Entry:
    p = Particle.from_pdgid(pdgid)
    source = f"{PDG_SOURCE}: {ref.PDG_2026}"
    entry: Entry = {"Category": category, "PDGID": str(pdgid), "PDGName": p.name, "Conditions": {},
                    "Uncertainties": {}, "PropertySources": {}, "Source": PDG_SOURCE, "References": [ref.PDG_2026]}
    if aliases:
        entry["Aliases"] = aliases
    charge, spin = p.charge, p.J
    if charge is None or spin is None:
        raise ValueError(f"{p.name}: the table gives no charge or spin")
    add_property(entry, "Charge_e", float(charge), source)
    add_property(entry, "Spin_hbar", float(Fraction(spin)), source)
    if p.mass is not None:
        add_property(entry, "Mass_MeV", p.mass, source, QUARK_MASS_SCHEME.get(pdgid))
        add_uncertainty(entry, "Mass_MeV", p.mass_upper, p.mass_lower)
    elif category == "lepton":
        entry["Notes"] = ["no mass: only upper limits are known for neutrino masses"]
    if p.width is not None and p.width > 0:
        add_property(entry, "Width_MeV", p.width, source)
        add_uncertainty(entry, "Width_MeV", p.width_upper, p.width_lower)
        add_property(entry, "Lifetime_s", sig(HBAR_MEV_S / p.width, 8), f"derived: hbar / width; {source}", "hbar / Width_MeV")
    elif p.width == 0 and p.mass is not None:
        entry["Stable"] = True
    for member in ("Conditions", "Uncertainties"):
        if not entry[member]:
            del entry[member]
    return entry


def nucleus_entry(key: str, charge: int, spin: float, aliases: list[str]) -> Entry:
    mass, _, uncertainty = scipy.constants.physical_constants[f"{key} mass energy equivalent in MeV"]
    source = f"{CODATA_SOURCE}: {ref.CODATA_2022}"
    return {
        "Category": "nucleus", "Aliases": aliases, "Stable": key != "triton",
        "Mass_MeV": mass, "Charge_e": float(charge), "Spin_hbar": spin,
        "Uncertainties": {"Mass_MeV": uncertainty},
        "Conditions": {"Mass_MeV": "mass of the bare nucleus", "Spin_hbar": "ground state"},
        "PropertySources": {"Mass_MeV": source, "Charge_e": "nuclear charge number", "Spin_hbar": "ground-state nuclear spin"},
        "Source": CODATA_SOURCE, "References": [ref.CODATA_2022],
    }


def build() -> dict[str, Entry]:
    entries = {name: particle_entry(*spec) for name, spec in PARTICLES.items()}
    entries.update({name: nucleus_entry(*spec) for name, spec in NUCLEI.items()})
    return entries


if __name__ == "__main__":
    main_of(TIER, PACKAGES, build)
