"""Geometry of backbone atoms in float64: distances, bond angles, torsions, and the placement of
an atom from the three before it (the rule the native backbone builder follows)."""

from __future__ import annotations

import math

from corvalith._pdb_model import Vec

# Ideal geometry of the native builder: bond lengths (Å) and the bond angles (degrees) at the atom
# before the one placed, and the trans peptide bond.
IDEAL_C_N, IDEAL_N_CA, IDEAL_CA_C = 1.329, 1.458, 1.525
IDEAL_CA_C_N, IDEAL_C_N_CA, IDEAL_N_CA_C = 116.2, 121.7, 111.2
IDEAL_OMEGA = 180.0
DEGREE = 0.017453292519943295


def sub(a: Vec, b: Vec) -> Vec:
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a: Vec, b: Vec) -> Vec:
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a: Vec, b: Vec) -> float:
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def distance(a: Vec, b: Vec) -> float:
    return math.dist(a, b)


def bond_angle(a: Vec, b: Vec, c: Vec) -> float:
    """The angle a-b-c in degrees, from atan2 so it stays exact near 0 and 180."""
    u, v = sub(a, b), sub(c, b)
    w = cross(u, v)
    return math.degrees(math.atan2(math.sqrt(dot(w, w)), dot(u, v)))


def dihedral(p0: Vec, p1: Vec, p2: Vec, p3: Vec) -> float:
    """The torsion p0-p1-p2-p3 in degrees, (-180, 180], positive for a clockwise turn."""
    b1, b2, b3 = sub(p1, p0), sub(p2, p1), sub(p3, p2)
    n1, n2 = cross(b1, b2), cross(b2, b3)
    # |b2| b1 . (b2 x b3) is |n1| |n2| sin(angle), as n1 . n2 is |n1| |n2| cos(angle).
    return math.degrees(math.atan2(math.sqrt(dot(b2, b2)) * dot(b1, n2), dot(n1, n2)))


def _unit(v: Vec) -> Vec:
    length_sq = dot(v, v)
    if length_sq == 0.0:
        return (0.0, 0.0, 0.0)
    length = math.sqrt(length_sq)
    return (v[0] / length, v[1] / length, v[2] / length)


def place(a: Vec, b: Vec, c: Vec, bond: float, angle_deg: float, torsion_deg: float) -> Vec:
    """The point d with |cd| = bond, angle b-c-d = angle_deg and torsion a-b-c-d = torsion_deg."""
    u = _unit(sub(c, b))
    v = _unit(cross(sub(b, a), u))
    w = cross(v, u)
    theta, tau = angle_deg * DEGREE, torsion_deg * DEGREE
    along, across = -bond * math.cos(theta), bond * math.sin(theta)
    side, up = across * math.cos(tau), across * math.sin(tau)
    return (c[0] + along * u[0] + side * w[0] + up * v[0],
            c[1] + along * u[1] + side * w[1] + up * v[1],
            c[2] + along * u[2] + side * w[2] + up * v[2])
