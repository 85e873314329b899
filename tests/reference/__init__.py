"""Plain reference implementations of what the engine computes fast: written for clarity, not
speed, and shared by the tests (which compare the engine with them) and the benchmarks (which
time the engine against them). Tests import them as `reference.<module>` (pytest puts tests/ on
sys.path); benchmarks put tests/ on sys.path first."""
