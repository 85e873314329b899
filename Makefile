# The README's commands. `make demo` builds and installs corvalith into .venv and runs the demo;
# `make test` does the same install and runs the Python and C++ test suites.

SHELL := /bin/bash
VENV := .venv
VPY := $(VENV)/bin/python
CPP_BUILD := build/cpp-tests

# A CPython 3.13 found on this machine: on PATH, in pyenv, or in the usual prefixes.
PYTHON313 := $(shell for p in python3.13 $$HOME/.pyenv/versions/3.13*/bin/python3.13 /usr/local/bin/python3.13 /usr/bin/python3.13; do \
	command -v $$p >/dev/null 2>&1 && $$p -c 'import sys; assert sys.version_info[:2] == (3, 13)' 2>/dev/null && { command -v $$p; break; }; done)

.PHONY: demo test test-python test-cpp install venv bench clean

demo: install
	$(VPY) -m corvalith demo

test: install test-python test-cpp

test-python:
	$(VPY) -m pytest -q

test-cpp:
	cmake -S . -B $(CPP_BUILD) -G Ninja -DCORVALITH_BUILD_TESTS=ON -DCORVALITH_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all"
	cmake --build $(CPP_BUILD)
	ctest --test-dir $(CPP_BUILD) --output-on-failure

# The build directory is kept between installs (see pyproject.toml), so a re-install recompiles only what changed.
install: venv
	$(VPY) -m pip install --quiet 'scikit-build-core>=0.10' cmake ninja
	$(VPY) -m pip install --quiet --no-build-isolation '.[test,bench]'

venv: $(VPY)

$(VPY):
	@if [ -z "$(PYTHON313)" ]; then \
		echo "error: corvalith needs CPython 3.13 (python3.13 on PATH or under ~/.pyenv); none was found." >&2; exit 1; fi
	$(PYTHON313) -m venv $(VENV)
	$(VPY) -m pip install --quiet --upgrade pip

bench: install
	for b in bench/bench_*.py; do $(VPY) $$b || exit 1; done

clean:
	rm -rf build $(VENV)
