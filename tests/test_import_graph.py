"""The modules of the package import in one direction only: no module imports one that imports
it back, directly or through others. Imports inside functions count too, since they tie the
modules together all the same."""

from __future__ import annotations

import ast
from pathlib import Path

PACKAGE = Path(__file__).resolve().parents[1] / "src" / "corvalith"


def module_name(path: Path) -> str:
    parts = ["corvalith", *path.relative_to(PACKAGE).with_suffix("").parts]
    return ".".join(parts[:-1] if parts[-1] == "__init__" else parts)


def imported(path: Path, modules: set[str]) -> set[str]:
    """The package's modules `path` imports: ``from a import b`` names a.b when that is a module."""
    own = module_name(path)
    package = own if path.name == "__init__.py" else own.rpartition(".")[0]
    found = set()
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
        if isinstance(node, ast.Import):
            found |= {alias.name for alias in node.names}
        elif isinstance(node, ast.ImportFrom):
            base = node.module or ""
            if node.level:
                anchor = package.split(".")[: len(package.split(".")) - node.level + 1]
                base = ".".join(anchor + ([base] if base else []))
            for alias in node.names:
                found.add(f"{base}.{alias.name}" if f"{base}.{alias.name}" in modules else base)
    return {name for name in found if name in modules and name != own}


def graph() -> dict[str, set[str]]:
    paths = sorted(PACKAGE.rglob("*.py"))
    native = {module_name(stub) for stub in PACKAGE.rglob("*.pyi")}  # the extensions, known by their stubs
    modules = {module_name(path) for path in paths} | native
    return {module_name(path): imported(path, modules) - native for path in paths}


def cycle(edges: dict[str, set[str]]) -> list[str] | None:
    """One import cycle as the list of modules along it, or None."""
    state: dict[str, str] = {}
    trail: list[str] = []

    def visit(module: str) -> list[str] | None:
        state[module] = "open"
        trail.append(module)
        for target in sorted(edges[module]):
            if state.get(target) == "open":
                return trail[trail.index(target):] + [target]
            if target not in state and (found := visit(target)):
                return found
        state[module] = "done"
        trail.pop()
        return None

    for module in sorted(edges):
        if module not in state and (found := visit(module)):
            return found
    return None


def test_the_graph_is_read_as_the_package_is_laid_out() -> None:
    edges = graph()
    assert "corvalith.plot" in edges["corvalith.sample"] and "corvalith.plot" in edges["corvalith.protein"]
    assert "corvalith._checks.suggestions" in edges["corvalith._checks.names"]


def test_no_module_imports_one_that_imports_it_back() -> None:
    assert cycle(graph()) is None


def test_a_cycle_is_found() -> None:
    assert cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}}) == ["a", "b", "c", "a"]


def test_the_command_line_uses_only_public_names() -> None:
    """The CLI is a user of the package like any other: it imports its own modules and public
    ones, and no private name from them."""
    cli = PACKAGE / "cli"
    private = []
    for path in sorted(cli.rglob("*.py")):
        for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
            if isinstance(node, ast.ImportFrom) and node.module and node.module.startswith("corvalith"):
                if node.module == "corvalith.cli" or node.module.startswith("corvalith.cli."):
                    continue
                private += [f"{path.name}: from {node.module} import {alias.name}" for alias in node.names
                            if any(part.startswith("_") for part in [*node.module.split("."), alias.name])]
            elif isinstance(node, ast.Import):
                private += [f"{path.name}: import {alias.name}" for alias in node.names
                            if alias.name.startswith("corvalith") and "._" in alias.name]
    assert private == []
