"""py_kabsch_rmsd reads C-contiguous (N, 3) float64 buffers in place; every other array takes the
element-by-element conversion. Both routes must give the same bits and the same messages."""

from __future__ import annotations

import array
from typing import Any, Callable

import numpy as np
import pytest

import corvalith._corvalith_core as core

RNG = np.random.default_rng(3)
A = RNG.normal(size=(50, 3))
B = A @ np.array([[0.0, -1.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0]]) + RNG.normal(scale=0.1, size=(50, 3)) + 2.0


def outcome(call: Callable[[], Any]) -> tuple[str, Any]:
    try:
        return "value", call()
    except Exception as error:  # noqa: BLE001 - the exception itself is what is compared
        return type(error).__name__, str(error)


def as_lists(value: Any) -> Any:
    return value.tolist() if isinstance(value, np.ndarray) else value


@pytest.mark.parametrize(
    ("a", "b"),
    [
        pytest.param(A, B, id="contiguous float64"),
        pytest.param(A, B.tolist(), id="array and lists"),
        pytest.param(A.tolist(), B, id="lists and array"),
        pytest.param(np.asfortranarray(A), B, id="fortran order"),
        pytest.param(np.hstack([A, B])[:, :3], B, id="strided rows"),
        pytest.param(A.astype(np.float32), B, id="float32"),
        pytest.param(A.astype(">f8"), B, id="big-endian float64"),
        pytest.param(np.round(A * 10).astype(np.int64), B, id="int64"),
        pytest.param(np.hstack([A, B]), B, id="four columns"),
        pytest.param(A[:, :2].copy(), B[:, :2].copy(), id="two columns"),
        pytest.param(A[:10], B, id="different lengths"),
        pytest.param(A[:0], B, id="no points"),
        pytest.param(np.array([[1.0, float("nan"), 2.0]] * 3), B[:3], id="nan"),
    ],
)
def test_buffers_agree_with_the_element_conversion(a: np.ndarray, b: Any) -> None:
    expected = outcome(lambda: core.py_kabsch_rmsd(as_lists(a), as_lists(b)))
    got = outcome(lambda: core.py_kabsch_rmsd(a, b))
    assert got[0] == expected[0]
    assert repr(got[1]) == repr(expected[1])


def test_a_float64_memoryview_is_read_as_points() -> None:
    values = array.array("d", A.ravel().tolist())
    view = memoryview(values).cast("B").cast("d", (50, 3))
    assert core.py_kabsch_rmsd(view, B) == core.py_kabsch_rmsd(A.tolist(), B.tolist())


def test_the_array_stays_valid_after_a_failure_in_the_other_argument() -> None:
    with pytest.raises(TypeError) as exc:
        core.py_kabsch_rmsd(A, "points")
    assert str(exc.value) == "argument 'b': a 'str' cannot be converted to a list; pass a list or tuple"
    assert core.py_kabsch_rmsd(A, B) == core.py_kabsch_rmsd(A.tolist(), B.tolist())


def test_a_flat_array_reports_its_elements_as_the_element_conversion_does() -> None:
    with pytest.raises(TypeError) as exc:
        core.py_kabsch_rmsd(A.ravel(), B)
    assert str(exc.value) == "argument 'a': 'float64' object cannot be converted to 'Sequence'"
