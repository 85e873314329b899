"""The unit of every datasheet property, and its values as physical quantities.

A property's unit is named by the suffix of its key (``Density_kg_m3`` is in kg/m³); keys without
a suffix, such as ``AtomicNumber``, are pure numbers, whose unit is "1". :func:`quantity` gives a
value as a `pint <https://pint.readthedocs.io>`_ Quantity, which converts to any unit of the same
kind; it needs pint, installed with the ``units`` extra.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

from corvalith import _checks
from corvalith._unit_table import DIMENSIONLESS, EXTRA_PINT_UNITS, SUFFIXES, display_name, unit_of, unit_symbol
from corvalith.get import Get

if TYPE_CHECKING:
    import pint

__all__ = ["display_name", "quantity", "registry", "unit_of", "unit_symbol"]

_registry: Any = None


def registry() -> pint.UnitRegistry:
    """The pint unit registry quantities are made in (created once; it knows the svedberg).
    Quantities are only comparable with quantities of the same registry.

    >>> registry().Quantity(2.0, "svedberg").to("femtosecond")
    <Quantity(200.0, 'femtosecond')>
    """
    global _registry
    if _registry is None:
        try:
            import pint
        except ImportError:
            raise ImportError("units.quantity needs pint, which is not installed: install the 'units' extra, "
                              "pip install 'corvalith[units]' (from a clone: pip install '.[units]')") from None
        made = pint.UnitRegistry()
        for definition in EXTRA_PINT_UNITS:
            made.define(definition)
        _registry = made
    registry_made: pint.UnitRegistry = _registry
    return registry_made


def quantity(entry_or_name: object, key: str) -> pint.Quantity:
    """The numeric property `key` of a datasheet (a dict, or the name of an entry, looked up as
    ``get.Get`` looks it up) as a pint Quantity in the key's unit. Needs ``corvalith[units]``.

    >>> density = quantity("Fe", "Density_kg_m3")
    >>> density
    <Quantity(7874.0, 'kilogram / meter ** 3')>
    >>> round(density.to("g/cm**3").magnitude, 9)
    7.874
    """
    _checks.property_name(key, "key")
    unit = unit_of(key)
    if unit is None:
        raise KeyError(f"no known unit for {key!r}: a property key ends in one of the unit suffixes "
                       f"{', '.join(SUFFIXES)}, or is one of {', '.join(DIMENSIONLESS)}")
    sheet = Get(entry_or_name) if isinstance(entry_or_name, str) else entry_or_name
    if not isinstance(sheet, dict):
        raise TypeError(f"entry_or_name must be a datasheet dict or an entry name, not {type(sheet).__name__}")
    numbers = {name: value for name, value in sheet.items() if _checks.is_number(value)}
    owner = repr(entry_or_name) if isinstance(entry_or_name, str) else "the datasheet"
    _checks.has_properties(owner, [key], set(numbers))
    return registry().Quantity(numbers[key], unit)
