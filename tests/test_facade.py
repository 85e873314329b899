"""Argument binding and conversions shared by every entry point, with CPython's exact messages."""

from __future__ import annotations

import numpy
import pytest

import corvalith._corvalith_core as core

BOX = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: core.py_get(), "py_get() missing 1 required positional argument: 'spec'"),
        (lambda: core.py_save("a"), "py_save() missing 2 required positional arguments: 'data_json' and 'tier_str'"),
        (lambda: core.py_export_obj(),
         "py_export_obj() missing 4 required positional arguments: 'name', 'obj_path', 'bounds', and 'voxel_size'"),
        (lambda: core.py_export_obj("x", voxel_size=1.0),
         "py_export_obj() missing 2 required positional arguments: 'obj_path' and 'bounds'"),
        (lambda: core.py_get("x", None, 3), "py_get() takes from 1 to 2 positional arguments but 3 were given"),
        (lambda: core.py_kabsch_rmsd(1, 2, 3), "py_kabsch_rmsd() takes 2 positional arguments but 3 were given"),
        (lambda: core.py_data_sheet("a", "b"), "py_data_sheet() takes 1 positional arguments but 2 were given"),
        (lambda: core.py_get("x", spec="y"), "py_get() got multiple values for argument 'spec'"),
        (lambda: core.py_get("x", tier="atom"), "py_get() got an unexpected keyword argument 'tier'"),
        (lambda: core.py_get(spec="x", tier="atom", scope_str=None),
         "py_get() got an unexpected keyword argument 'tier'"),
        (lambda: core.py_get(5), "argument 'spec': 'int' object cannot be converted to 'str'"),
        (lambda: core.py_get("x", 1.5), "argument 'scope_str': 'float' object cannot be converted to 'str'"),
        (lambda: core.py_data_sheet(b"Fe"), "argument 'name': 'bytes' object cannot be converted to 'str'"),
        (lambda: core.py_ramachandran_region("x", 0.0), "argument 'phi_deg': must be real number, not str"),
        (lambda: core.py_export_stl("Fe", "x.stl", BOX, 0.5, binary=1),
         "argument 'binary': 'int' object cannot be converted to 'bool'"),
        (lambda: core.py_export_stl("Fe", "x.stl", BOX, 0.5, binary=None),
         "argument 'binary': 'NoneType' object cannot be converted to 'bool'"),
        (lambda: core.py_kabsch_rmsd(5, []), "argument 'a': 'int' object cannot be converted to 'Sequence'"),
        (lambda: core.py_sample("Fe", "Density_kg_m3", at=[0.0, 0.0, 0.0]),
         "argument 'at': 'list' object cannot be converted to 'tuple'"),
        (lambda: core.py_optimize_alloy([1], "Fe"), "argument 'targets': 'int' object cannot be converted to 'dict'"),
        (lambda: core.py_optimize_alloy([], "Fe", n_candidates=None),
         "argument 'n_candidates': 'NoneType' object cannot be interpreted as an integer"),
        (lambda: core.py_optimize_alloy([], "Fe", n_candidates=1.5),
         "argument 'n_candidates': 'float' object cannot be interpreted as an integer"),
    ],
)
def test_type_errors(call, message: str) -> None:
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message
    assert caught.value.__cause__ is None and caught.value.__context__ is None


def test_a_str_is_not_a_list() -> None:
    with pytest.raises(TypeError) as caught:
        core.py_kabsch_rmsd("abc", [])
    assert str(caught.value) == "argument 'a': a 'str' cannot be converted to a list; pass a list or tuple"


@pytest.mark.parametrize(
    ("call", "exception", "message"),
    [
        (lambda: core.py_sample("Fe", "Density_kg_m3", at=(1.0, 2.0)), ValueError,
         "expected tuple of length 3, but got tuple of length 2"),
        (lambda: core.py_optimize_alloy([], "Fe", n_candidates=-1), OverflowError,
         "can't convert negative int to unsigned"),
        (lambda: core.py_optimize_alloy([], "Fe", n_candidates=2**64), OverflowError,
         "int too big to convert"),
        (lambda: core.py_get("\ud800"), UnicodeEncodeError,
         "'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"),
    ],
)
def test_other_conversion_errors_pass_through_unchanged(call, exception, message: str) -> None:
    with pytest.raises(exception) as caught:
        call()
    assert type(caught.value) is exception
    assert str(caught.value) == message


def test_numbers_convert_through_float_and_index() -> None:
    class Celsius:
        def __float__(self) -> float:
            return -60.0

    assert core.py_ramachandran_region(Celsius(), -45) == core.py_ramachandran_region(-60.0, -45.0)
    assert core.py_ramachandran_region(numpy.float64(-60.0), numpy.int64(-45)) == core.py_ramachandran_region(-60, -45)


def test_numpy_bools_are_accepted(tmp_path) -> None:
    path = core.py_export_stl("Fe", str(tmp_path / "a.stl"), BOX, 0.5, binary=numpy.bool_(False))
    assert (tmp_path / "a.stl").read_bytes().startswith(b"solid ")
    assert path == str(tmp_path / "a.stl")


def test_none_means_absent_for_optional_parameters() -> None:
    assert core.py_get("Fe", scope_str=None) == core.py_get("Fe") == core.py_get("Fe", None)


def test_signatures_come_from_the_docstrings() -> None:
    import inspect

    assert str(inspect.signature(core.py_get)) == "(spec, scope_str=None)"
    assert str(inspect.signature(core.py_list_tiers)) == "()"
    assert str(inspect.signature(core.py_export_sdf_raw)) == (
        "(name, out_path, bounds, voxel_size, scale_m=None, mode='phase')"
    )
