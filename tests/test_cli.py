"""The command line: the demo and the quick looks at the registry."""

from __future__ import annotations

import json

import pytest

from corvalith.cli import TIER_ORDER, main


def test_demo_shows_version_tiers_and_a_datasheet(capsys: pytest.CaptureFixture[str]) -> None:
    assert main(["demo"]) == 0
    out = capsys.readouterr().out
    assert out.startswith("corvalith 2.0.2 (native backend: True)\n")
    assert "  atom            " in out
    assert '"Symbol": "Fe"' in out


def test_tiers_in_tier_order(capsys: pytest.CaptureFixture[str]) -> None:
    assert main(["tiers"]) == 0
    assert capsys.readouterr().out.split() == list(TIER_ORDER)


def test_sheet_prints_the_entry_or_the_lookup_error(capsys: pytest.CaptureFixture[str]) -> None:
    assert main(["sheet", "Cu"]) == 0
    assert json.loads(capsys.readouterr().out)["Symbol"] == "Cu"
    assert main(["sheet", "Unobtainium"]) == 1
    assert capsys.readouterr().err == "error: sample::lookup_entry: no datasheet found for 'Unobtainium'\n"
