"""Start-up load of 20,000 datasheet files (about 1 KB each), and of one 200 MB array.

Prints the import time of the extension over a generated data root beside a pure-Python loader
of the same files (json module, same skip rules, one process), the same loader with orjson, and
merely reading them. Then the peak memory of importing the extension over a root holding one
valid 200 MB JSON array, beside the file's size (the peak of a bare interpreter is subtracted).
"""

from __future__ import annotations

import json
import os
import random
import resource
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

import corvalith._corvalith_core as core

TIERS = ["subatomic", "atom", "molecule", "alloy", "ceramic", "composite",
         "amino_acid", "protein", "cell", "cell_component", "nucleic_acid", "biomaterial"]
FILES = 20_000
RUNS = 5


def datasheet(rng: random.Random, index: int) -> dict:
    sheet = {f"Property{p}_unit": rng.uniform(0, 1e4) for p in range(24)}
    sheet.update(Symbol=f"S{index}", Aliases=[f"alias-{index}", f"Alias {index}"], Notes="x" * 120)
    return sheet


def link_native_libraries(package: Path) -> None:
    # The extension loads the shared libraries beside itself, so a symlinked module needs them too.
    for native in Path(core.__file__).parent.glob("*.so"):
        (package / native.name).symlink_to(native)


def build_root(base: Path) -> Path:
    rng = random.Random(7)
    package = base / "corvalith"
    package.mkdir()
    (package / "__init__.py").write_text("")
    link_native_libraries(package)
    root = package / "data" / "active"
    for tier in TIERS:
        (root / tier).mkdir(parents=True)
    # Most files in one tier, as real libraries are lopsided.
    for index in range(FILES):
        tier = "alloy" if index % 2 else TIERS[index % len(TIERS)]
        (root / tier / f"Entry{index}.json").write_text(json.dumps(datasheet(rng, index)))
    return root


def time_subprocesses(base: Path, codes: list[str]) -> list[float]:
    """The median time each program reports; the programs take turns, so that all of them see the
    same moments of a shared machine."""
    env = dict(os.environ, PYTHONPATH=str(base))
    samples: list[list[float]] = [[] for _ in codes]
    for _ in range(RUNS):
        for code, times in zip(codes, samples):
            result = subprocess.run([sys.executable, "-c", code], env=env, cwd=base, capture_output=True, text=True,
                                    check=True)
            times.append(float(result.stdout))
    return [statistics.median(times) for times in samples]


IMPORT = """
import time
start = time.perf_counter()
import corvalith._corvalith_core
print(time.perf_counter() - start)
"""

PURE_PYTHON = """
import json, os, time
root = {root!r}
start = time.perf_counter()
registry = {{}}
for tier in {tiers!r}:
    entries = registry.setdefault(tier, {{}})
    directory = os.path.join(root, tier)
    for name in os.listdir(directory):
        stem, dot, extension = name.rpartition(".")
        if not dot or not stem or extension != "json":
            continue
        try:
            with open(os.path.join(directory, name), encoding="utf-8") as handle:
                entries[stem] = json.load(handle)
        except (OSError, ValueError):
            pass
print(time.perf_counter() - start)
"""

ORJSON = PURE_PYTHON.replace("import json,", "import orjson,").replace(
    """with open(os.path.join(directory, name), encoding="utf-8") as handle:
                entries[stem] = json.load(handle)""",
    """with open(os.path.join(directory, name), "rb") as handle:
                entries[stem] = orjson.loads(handle.read())""")

READ_ONLY = """
import os, time
root = {root!r}
start = time.perf_counter()
for tier in {tiers!r}:
    directory = os.path.join(root, tier)
    for name in os.listdir(directory):
        with open(os.path.join(directory, name), "rb") as handle:
            handle.read()
print(time.perf_counter() - start)
"""


BIG_ARRAY_BYTES = 200_000_000

PEAK = """
import resource
{body}
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024)
"""


def build_big_root(base: Path) -> int:
    """One atom file holding an array of floats of about BIG_ARRAY_BYTES; returns its size."""
    package = base / "corvalith"
    package.mkdir()
    (package / "__init__.py").write_text("")
    link_native_libraries(package)
    root = package / "data" / "active" / "atom"
    root.mkdir(parents=True)
    rng = random.Random(11)
    chunk = ",".join(repr(rng.uniform(-1e3, 1e3)) for _ in range(100_000))
    path = root / "Big.json"
    with path.open("w") as handle:
        handle.write("[")
        written = 0
        while written < BIG_ARRAY_BYTES:
            handle.write(("," if written else "") + chunk)
            written += len(chunk) + 1
        handle.write("]")
    return path.stat().st_size


# The peak runs under an address-space limit, so that a regression fails the run instead of
# pressing a shared machine into swap.
PEAK_ADDRESS_LIMIT = 4 << 30


def limit_address_space() -> None:
    resource.setrlimit(resource.RLIMIT_AS, (PEAK_ADDRESS_LIMIT, PEAK_ADDRESS_LIMIT))


def peak_bytes(base: Path, body: str) -> int:
    env = dict(os.environ, PYTHONPATH=str(base))
    result = subprocess.run([sys.executable, "-c", PEAK.format(body=body)], env=env, cwd=base, capture_output=True,
                            text=True, check=True, preexec_fn=limit_address_space)
    return int(result.stdout)


def main() -> None:
    with tempfile.TemporaryDirectory() as temporary:
        base = Path(temporary)
        root = build_root(base)
        size = sum(f.stat().st_size for f in root.rglob("*.json"))
        print(f"{FILES} files, {size / FILES:.0f} bytes each on average, median of {RUNS} runs")
        ours, python, fast_python, reading = time_subprocesses(
            base, [IMPORT] + [code.format(root=str(root), tiers=TIERS) for code in (PURE_PYTHON, ORJSON, READ_ONLY)])
        print(f"import corvalith._corvalith_core : {ours * 1e3:8.1f} ms")
        print(f"pure-Python json loader         : {python * 1e3:8.1f} ms  (ours is {python / ours:.2f}x faster)")
        print(f"pure-Python orjson loader       : {fast_python * 1e3:8.1f} ms  (ours is {fast_python / ours:.2f}x faster)")
        print(f"reading the files only          : {reading * 1e3:8.1f} ms  (ours costs {ours / reading:.2f}x that)")
    with tempfile.TemporaryDirectory() as temporary:
        base = Path(temporary)
        size = build_big_root(base)
        bare = peak_bytes(base, "")
        ours_peak = peak_bytes(base, "import corvalith._corvalith_core") - bare
        print(f"one {size / 1e6:.0f} MB array, import peak above a bare interpreter: ours {ours_peak / 1e6:.0f} MB / "
              f"anchor the file's size {size / 1e6:.0f} MB / ratio {ours_peak / size:.2f} (goal <= 2.5)")


if __name__ == "__main__":
    main()
