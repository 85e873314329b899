"""Protein geometry: py_kabsch_rmsd, py_build_backbone, py_build_backbone_from_entry,
py_ramachandran_region, and the bundled protein datasheets as the registry loads them (their
crystal structures are checked in test_pdb.py)."""

from __future__ import annotations

import json
import math

import numpy as np
import pytest

import corvalith._corvalith_core as core

Points = list[list[float]]


def random_rotation(rng: np.random.Generator) -> np.ndarray:
    q, r = np.linalg.qr(rng.normal(size=(3, 3)))
    q = q * np.sign(np.diag(r))
    if np.linalg.det(q) < 0:
        q[:, 0] = -q[:, 0]
    return q


def numpy_kabsch_rmsd(a: np.ndarray, b: np.ndarray) -> float:
    """The textbook route through numpy's SVD, as the reference."""
    a_centred = a - a.mean(axis=0)
    b_centred = b - b.mean(axis=0)
    u, _, vt = np.linalg.svd(a_centred.T @ b_centred)
    d = -1.0 if np.linalg.det(u @ vt) < 0 else 1.0
    rotation = u @ np.diag([1.0, 1.0, d]) @ vt
    residual = a_centred - b_centred @ rotation.T
    return float(np.sqrt((residual**2).sum() / len(a)))


def positions(atoms: list[dict]) -> np.ndarray:
    return np.array([[atom["x"], atom["y"], atom["z"]] for atom in atoms])


def dihedral(p0: np.ndarray, p1: np.ndarray, p2: np.ndarray, p3: np.ndarray) -> float:
    b1, b2, b3 = p1 - p0, p2 - p1, p3 - p2
    n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
    return math.degrees(math.atan2(np.linalg.norm(b2) * np.dot(b1, n2), np.dot(n1, n2)))


def angle(p0: np.ndarray, p1: np.ndarray, p2: np.ndarray) -> float:
    u, v = p0 - p1, p2 - p1
    return math.degrees(math.acos(np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))))


def wrapped_difference(a: float, b: float) -> float:
    return (a - b + 180.0) % 360.0 - 180.0


CHIRAL: Points = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 2.0, 0.0], [0.0, 0.0, 3.0], [1.0, 1.0, 1.0]]

# ---------------------------------------------------------------------------------------------
# py_kabsch_rmsd


@pytest.mark.parametrize(
    ("a", "b"),
    [
        ([], []),
        ([], [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]),
        ([[1.0, 2.0, 3.0]], []),
        ([], [[1.0]]),  # no row check without points in a
        ([[1.0]], []),
        ([[1.0, 2.0, 3.0]], [[-7.0, 0.5, 9.0]]),  # one point each: both centred points are the origin
    ],
)
def test_kabsch_trivial_inputs_give_zero(a: Points, b: Points) -> None:
    assert core.py_kabsch_rmsd(a, b) == 0.0


def test_kabsch_identical_and_extra_values() -> None:
    assert core.py_kabsch_rmsd(CHIRAL, CHIRAL) < 1e-14
    with_fourth = [p + [99.0] for p in CHIRAL]
    assert core.py_kabsch_rmsd(with_fourth, CHIRAL) < 1e-14
    assert core.py_kabsch_rmsd(a=tuple(map(tuple, CHIRAL)), b=CHIRAL) < 1e-14


@pytest.mark.parametrize("seed", range(5))
def test_kabsch_is_invariant_under_rotation_and_translation(seed: int) -> None:
    rng = np.random.default_rng(seed)
    a = rng.normal(scale=10.0, size=(20, 3))
    b = a @ random_rotation(rng).T + rng.normal(scale=50.0, size=3)
    assert core.py_kabsch_rmsd(a.tolist(), b.tolist()) < 1e-12


def test_kabsch_mirror_image_is_not_superposed() -> None:
    mirrored = [[x, y, -z] for x, y, z in CHIRAL]
    rmsd = core.py_kabsch_rmsd(CHIRAL, mirrored)
    assert rmsd > 0.1
    assert rmsd == pytest.approx(numpy_kabsch_rmsd(np.array(CHIRAL), np.array(mirrored)), abs=1e-12)


def test_kabsch_is_symmetric() -> None:
    rng = np.random.default_rng(11)
    a, b = rng.normal(size=(30, 3)).tolist(), rng.normal(size=(30, 3)).tolist()
    assert core.py_kabsch_rmsd(a, b) == pytest.approx(core.py_kabsch_rmsd(b, a), rel=1e-12)


def point_sets(seed: int, shape: str, n: int) -> tuple[np.ndarray, np.ndarray]:
    rng = np.random.default_rng(seed)
    a = rng.normal(scale=5.0, size=(n, 3))
    if shape == "planar":
        a[:, 2] = 0.0
    elif shape == "collinear":
        a = np.outer(rng.normal(size=n), rng.normal(size=3))
    b = a @ random_rotation(rng).T + rng.normal(scale=20.0, size=3) + rng.normal(scale=0.7, size=(n, 3))
    if shape == "mirrored":
        b[:, 0] = -b[:, 0]
    return a, b


@pytest.mark.parametrize("shape", ["general", "mirrored", "planar", "collinear"])
@pytest.mark.parametrize("n", [2, 3, 4, 10, 100])
@pytest.mark.parametrize("seed", range(4))
def test_kabsch_agrees_with_numpy_svd(seed: int, shape: str, n: int) -> None:
    a, b = point_sets(seed, shape, n)
    assert core.py_kabsch_rmsd(a.tolist(), b.tolist()) == pytest.approx(numpy_kabsch_rmsd(a, b), abs=1e-9)


@pytest.mark.parametrize(
    ("a", "b", "message"),
    [
        ([[0, 0, 0]] * 3, [[0, 0, 0]] * 4, "a and b must have same length"),
        ([[0, 0]] + [[0, 0, 0]] * 2, [[0, 0, 0]] * 4, "a and b must have same length"),  # length first
        ([[0, 0]] + [[0, 0, 0]] * 2, [[0, 0, 0]] * 3, "each row must have 3 elements"),
        ([[0, 0, 0]] * 3, [[0, 0, 0]] * 2 + [[0, 0]], "each row must have 3 elements"),
        ([[0, 0, 0], [0, 0]], [[0], [0, 0, 0]], "each row must have 3 elements"),  # reported once, for a
        ([[]], [[1, 2, 3]], "each row must have 3 elements"),
    ],
)
def test_kabsch_check_order_and_messages(a: Points, b: Points, message: str) -> None:
    with pytest.raises(ValueError) as caught:
        core.py_kabsch_rmsd(a, b)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    ("args", "message"),
    [
        (("abc", []), "argument 'a': a 'str' cannot be converted to a list; pass a list or tuple"),
        ((5, []), "argument 'a': 'int' object cannot be converted to 'Sequence'"),
        (([[1, "x", 3]], ["no"]), "argument 'a': must be real number, not str"),
        (([[1, 2, 3]], [None]), "argument 'b': 'NoneType' object cannot be converted to 'Sequence'"),
        (([], [], []), "py_kabsch_rmsd() takes 2 positional arguments but 3 were given"),
        (([],), "py_kabsch_rmsd() missing 1 required positional argument: 'b'"),
    ],
)
def test_kabsch_argument_errors(args: tuple, message: str) -> None:
    with pytest.raises(TypeError) as caught:
        core.py_kabsch_rmsd(*args)
    assert str(caught.value) == message


# ---------------------------------------------------------------------------------------------
# py_build_backbone

FIRST_RESIDUE = [
    {"name": "N", "res_idx": 0, "x": 0.0, "y": 0.0, "z": 0.0},
    {"name": "CA", "res_idx": 0, "x": 1.458, "y": 0.0, "z": 0.0},
    {"name": "C", "res_idx": 0, "x": 2.0094774693751907, "y": 1.421793796853656, "z": 0.0},
]


def test_backbone_first_residue_is_exact() -> None:
    atoms = core.py_build_backbone("A", [(-60.0, -45.0)])
    assert atoms == FIRST_RESIDUE
    assert all(list(atom) == ["name", "res_idx", "x", "y", "z"] for atom in atoms)
    assert all(type(atom["x"]) is float and type(atom["res_idx"]) is int for atom in atoms)


def random_chain(seed: int, n: int = 30) -> tuple[list[tuple[float, float]], np.ndarray]:
    rng = np.random.default_rng(seed)
    pairs = [(float(phi), float(psi)) for phi, psi in rng.uniform(-180.0, 180.0, size=(n, 2))]
    atoms = core.py_build_backbone("G" * n, pairs)
    assert [a["name"] for a in atoms] == ["N", "CA", "C"] * n
    assert [a["res_idx"] for a in atoms] == [i for i in range(n) for _ in range(3)]
    return pairs, positions(atoms)


@pytest.mark.parametrize("seed", range(3))
def test_backbone_geometry_follows_constants_and_torsions(seed: int) -> None:
    pairs, xyz = random_chain(seed)
    n_atoms, ca_atoms, c_atoms = xyz[0::3], xyz[1::3], xyz[2::3]
    for i in range(len(pairs)):
        assert np.linalg.norm(ca_atoms[i] - n_atoms[i]) == pytest.approx(1.458, abs=1e-12)
        assert np.linalg.norm(c_atoms[i] - ca_atoms[i]) == pytest.approx(1.525, abs=1e-12)
        assert angle(n_atoms[i], ca_atoms[i], c_atoms[i]) == pytest.approx(111.2, abs=1e-9)
        if i == 0:
            continue
        assert np.linalg.norm(n_atoms[i] - c_atoms[i - 1]) == pytest.approx(1.329, abs=1e-12)
        assert angle(ca_atoms[i - 1], c_atoms[i - 1], n_atoms[i]) == pytest.approx(116.2, abs=1e-9)
        assert angle(c_atoms[i - 1], n_atoms[i], ca_atoms[i]) == pytest.approx(121.7, abs=1e-9)
        psi = dihedral(n_atoms[i - 1], ca_atoms[i - 1], c_atoms[i - 1], n_atoms[i])
        omega = dihedral(ca_atoms[i - 1], c_atoms[i - 1], n_atoms[i], ca_atoms[i])
        phi = dihedral(c_atoms[i - 1], n_atoms[i], ca_atoms[i], c_atoms[i])
        assert wrapped_difference(psi, pairs[i - 1][1]) == pytest.approx(0.0, abs=1e-9)
        assert wrapped_difference(omega, 180.0) == pytest.approx(0.0, abs=1e-9)
        assert wrapped_difference(phi, pairs[i][0]) == pytest.approx(0.0, abs=1e-9)


def test_backbone_ignores_first_phi_and_last_psi() -> None:
    pairs = [(-60.0, -45.0), (-120.0, 130.0), (-75.0, 145.0)]
    reference = core.py_build_backbone("ACD", pairs)
    changed = [(123.0, -45.0), (-120.0, 130.0), (-75.0, -9.5)]
    assert core.py_build_backbone("ACD", changed) == reference


def test_alpha_helix_is_right_handed_and_rises_about_1_5_angstrom_per_residue() -> None:
    n = 37
    ca = positions(core.py_build_backbone("A" * n, [(-57.0, -47.0)] * n))[1::3]
    # 18 residues make five turns of an ideal helix, so CA(i) -> CA(i + 18) runs along the axis.
    rise = np.array([np.linalg.norm(ca[i + 18] - ca[i]) / 18.0 for i in range(n - 18)])
    assert np.all((rise > 1.4) & (rise < 1.6))
    axis = (ca[18] - ca[0]) / np.linalg.norm(ca[18] - ca[0])
    centre = ca[:18].mean(axis=0)
    turns = [np.dot(np.cross(ca[i] - centre, ca[i + 1] - centre), axis) for i in range(17)]
    assert all(turn > 0 for turn in turns)  # counterclockwise seen from ahead: right-handed


@pytest.mark.parametrize(
    ("sequence", "pairs", "residues"),
    [
        ("ACDE", [(-60.0, -45.0)] * 2, 2),
        ("AC", [(-60.0, -45.0)] * 4, 2),
        ("A\u00e9\U0001f600", [(-60.0, -45.0)] * 5, 3),  # a non-ASCII character is one residue
        ("ACDE", [], 0),
    ],
)
def test_backbone_builds_min_of_characters_and_pairs(sequence: str, pairs: list, residues: int) -> None:
    atoms = core.py_build_backbone(sequence, pairs)
    assert len(atoms) == 3 * residues
    assert [a["res_idx"] for a in atoms] == [i for i in range(residues) for _ in range(3)]


@pytest.mark.parametrize("pairs", [[], [(-60.0, -45.0)]])
def test_backbone_empty_sequence_is_an_internal_fault(pairs: list) -> None:
    with pytest.raises(core.InternalFault) as caught:
        core.py_build_backbone("", pairs)
    assert str(caught.value) == "build_backbone: sequence must be non-empty"


@pytest.mark.parametrize(
    ("args", "exception", "message"),
    [
        (("A", [[1.0, 2.0]]), TypeError, "argument 'phi_psi_deg': 'list' object cannot be converted to 'tuple'"),
        (("A", "ab"), TypeError,
         "argument 'phi_psi_deg': a 'str' cannot be converted to a list; pass a list or tuple"),
        (("A", [(1.0, "x")]), TypeError, "argument 'phi_psi_deg': must be real number, not str"),
        ((5, []), TypeError, "argument 'sequence': 'int' object cannot be converted to 'str'"),
        ((5, [[1.0, 2.0]]), TypeError, "argument 'sequence': 'int' object cannot be converted to 'str'"),
        (("A", [(1.0, 2.0, 3.0)]), ValueError, "expected tuple of length 2, but got tuple of length 3"),
        (("A", [(1.0,)]), ValueError, "expected tuple of length 2, but got tuple of length 1"),
    ],
)
def test_backbone_argument_errors(args: tuple, exception: type[Exception], message: str) -> None:
    with pytest.raises(exception) as caught:
        core.py_build_backbone(*args)
    assert str(caught.value) == message


def test_backbone_accepts_integer_angles_and_keywords() -> None:
    assert core.py_build_backbone(phi_psi_deg=[(-60, -45), (-57, -47)], sequence="AC") == core.py_build_backbone(
        "AC", [(-60.0, -45.0), (-57.0, -47.0)]
    )


# ---------------------------------------------------------------------------------------------
# py_build_backbone_from_entry


def save_entry(name: str, entry: object) -> str:
    core.py_save(name, json.dumps(entry), "protein")
    return name


THREE_PAIRS = [(-60.0, -45.0), (-120.0, 130.0), (60.0, 45.0)]
THREE_RESIDUES = [{"residue": code, "phi": phi, "psi": psi} for code, (phi, psi) in zip("ACD", THREE_PAIRS)]


@pytest.mark.parametrize(
    ("entry", "sequence", "pairs"),
    [
        ({"residues": []}, "", []),
        ({"Residues": THREE_RESIDUES}, "ACD", THREE_PAIRS),
        ({"residues": THREE_RESIDUES, "Residues": THREE_RESIDUES[:1]}, "ACD", THREE_PAIRS),
        ({"residues": [{"residue": "A"}, {"residue": "C", "phi": -60}]}, "AC", [(0.0, 0.0), (-60.0, 0.0)]),
        ({"residues": ["A", 7, None]}, "XXX", [(0.0, 0.0)] * 3),
        ({"residues": [{"residue": "A", "phi": True, "psi": "-45"}, {"residue": "", "phi": -60, "psi": 45}]},
         "AX", [(0.0, 0.0), (-60.0, 45.0)]),
        ({"residues": [{"residue": "Gly", "phi": 12.0, "psi": 34.0}]}, "G", [(12.0, 34.0)]),
    ],
)
def test_backbone_from_entry_reads_the_residue_list(
    entry: dict, sequence: str, pairs: list, request: pytest.FixtureRequest
) -> None:
    name = save_entry(f"ProteinTest {request.node.name}", entry)
    expected = core.py_build_backbone(sequence, pairs) if sequence else []
    assert core.py_build_backbone_from_entry(name) == expected


def test_backbone_from_entry_single_residue_and_codes_do_not_matter() -> None:
    assert core.py_build_backbone_from_entry(
        save_entry("ProteinTestOne", {"residues": [{"residue": "W", "phi": 99.0, "psi": -99.0}]})
    ) == FIRST_RESIDUE
    recoded = [dict(r, residue="\u00e9") for r in THREE_RESIDUES]
    assert core.py_build_backbone_from_entry(
        save_entry("ProteinTestRecoded", {"residues": recoded})
    ) == core.py_build_backbone("ACD", THREE_PAIRS)


@pytest.mark.parametrize(
    ("entry", "suffix"),
    [
        ({"residues": "ACD", "Residues": THREE_RESIDUES}, "has no 'residues' array"),
        ({"Residues": {"residue": "A"}}, "has no 'residues' array"),
        ([THREE_RESIDUES], "has no 'residues' array"),
        ({}, "has no 'residues' array"),
        ("text", "has no 'residues' array"),
    ],
)
def test_backbone_from_entry_without_a_residue_array(
    entry: object, suffix: str, request: pytest.FixtureRequest
) -> None:
    name = save_entry(f"ProteinTest {request.node.name}", entry)
    with pytest.raises(KeyError) as caught:
        core.py_build_backbone_from_entry(name)
    assert caught.value.args == (f"build_backbone_from_entry: entry '{name}' {suffix}",)


@pytest.mark.parametrize("name", ["ProteinTestMissing", "crambin", "1CRN"])  # exact names only
def test_backbone_from_entry_not_found(name: str) -> None:
    with pytest.raises(KeyError) as caught:
        core.py_build_backbone_from_entry(entry_name=name)
    assert caught.value.args == (f"build_backbone_from_entry: entry '{name}' not found",)


def test_backbone_from_entry_argument_errors() -> None:
    with pytest.raises(core.InternalFault) as fault:
        core.py_build_backbone_from_entry("")
    assert str(fault.value) == "build_backbone_from_entry: name must be non-empty"
    with pytest.raises(TypeError) as caught:
        core.py_build_backbone_from_entry(b"Crambin")
    assert str(caught.value) == "argument 'entry_name': 'bytes' object cannot be converted to 'str'"


# ---------------------------------------------------------------------------------------------
# py_ramachandran_region


@pytest.mark.parametrize(
    ("phi", "psi", "region"),
    [
        (-60.0, -45.0, "alpha_helix"),
        (-120.0, 130.0, "beta_sheet"),
        (60.0, 45.0, "left_alpha"),
        (-75.0, 145.0, "polyproline_ii"),
        (0.0, 0.0, "other"),
        # box edges are inside
        (-100.0, -80.0, "alpha_helix"),
        (-30.0, -10.0, "alpha_helix"),
        (-180.0, 180.0, "beta_sheet"),
        (30.0, 0.0, "left_alpha"),
        (90.0, 90.0, "left_alpha"),
        (-90.0, 110.0, "beta_sheet"),
        # overlaps: the earlier box wins
        (-90.0, 120.0, "beta_sheet"),
        (-30.0, 150.0, "polyproline_ii"),
        # outside every box; angles are not wrapped
        (-30.0, 100.0, "other"),
        (-120.0, -170.0, "other"),
        (180.0, 180.0, "other"),
        (-180.0, -180.0, "other"),
        (-60.0, 200.0, "other"),
        (-190.0, 130.0, "other"),
        (-100.000001, -45.0, "other"),
        (45.0, -0.0, "left_alpha"),  # -0.0 >= 0
        (math.nan, -45.0, "other"),
        (-60.0, math.nan, "other"),
        (-60, -45, "alpha_helix"),  # integers convert to floats
    ],
)
def test_ramachandran_regions(phi: float, psi: float, region: str) -> None:
    assert core.py_ramachandran_region(phi, psi) == region
    assert core.py_ramachandran_region(psi_deg=psi, phi_deg=phi) == region


@pytest.mark.parametrize(
    ("args", "message"),
    [
        (("a", 1.0), "argument 'phi_deg': must be real number, not str"),
        ((1.0, None), "argument 'psi_deg': must be real number, not NoneType"),
        ((1.0,), "py_ramachandran_region() missing 1 required positional argument: 'psi_deg'"),
    ],
)
def test_ramachandran_argument_errors(args: tuple, message: str) -> None:
    with pytest.raises(TypeError) as caught:
        core.py_ramachandran_region(*args)
    assert str(caught.value) == message


# ---------------------------------------------------------------------------------------------
# Docstrings


@pytest.mark.parametrize(
    ("function", "signature", "doc"),
    [
        (core.py_kabsch_rmsd, "(a, b)",
         "Compute Kabsch RMSD (Å) between two Nx3 point sets.\n`a` and `b` are Python lists of [x, y, z] triples."),
        (core.py_build_backbone, "(sequence, phi_psi_deg)",
         "Build a protein Cα backbone from phi/psi angles.\n"
         "`sequence` — 1-letter amino acid codes. `phi_psi_deg` — list of (phi, psi) in degrees.\n"
         "Returns list of dicts: {name, res_idx, x, y, z}."),
        (core.py_build_backbone_from_entry, "(entry_name)",
         "Build backbone from a corvalith protein datasheet entry name."),
        (core.py_ramachandran_region, "(phi_deg, psi_deg)",
         "Classify (phi_deg, psi_deg) into Ramachandran region.\n"
         'Returns a string: "alpha_helix", "beta_sheet", "left_alpha", "polyproline_ii", or "other".'),
    ],
)
def test_docstrings(function: object, signature: str, doc: str) -> None:
    assert function.__text_signature__ == signature  # type: ignore[attr-defined]
    assert function.__doc__ == doc


# ---------------------------------------------------------------------------------------------
# Bundled datasheets

PROTEINS = [("Crambin", "1crn", 46), ("Ubiquitin", "1ubq", 76), ("Barnase", "1bni", 108)]


@pytest.mark.parametrize(("name", "pdb_id", "count"), PROTEINS)
def test_bundled_datasheet_is_loaded(name: str, pdb_id: str, count: int) -> None:
    sheet = core.py_data_sheet(name)
    assert sheet["Symbol"] == pdb_id.upper()
    assert sheet["Aliases"] == [pdb_id.upper()]
    assert sheet["ResidueCount_count"] == count == len(sheet["residues"]) == len(sheet["sequence"])
    assert "".join(r["residue"] for r in sheet["residues"]) == sheet["sequence"]
    assert sheet["residues"][0]["phi"] == 0.0 and sheet["residues"][-1]["psi"] == 0.0
