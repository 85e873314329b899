# The README's commands. `make demo` builds and installs corvalith into .venv and runs the demo;
# `make test` installs it with its test extras and runs the Python and C++ test suites.

SHELL := /bin/bash
VENV := .venv
VPY := $(VENV)/bin/python
CPP_BUILD := build/cpp-tests
BUILD_TOOLS := $(VENV)/.build-tools
# The venv's own cmake, ctest and ninja come first, whatever else the machine has on PATH.
export PATH := $(abspath $(VENV)/bin):$(PATH)

# A CPython 3.13 found on this machine: on PATH, in pyenv, or in the usual prefixes.
PYTHON313 := $(shell for p in python3.13 $$HOME/.pyenv/versions/3.13*/bin/python3.13 /usr/local/bin/python3.13 /usr/bin/python3.13; do \
	command -v $$p >/dev/null 2>&1 && $$p -c 'import sys; assert sys.version_info[:2] == (3, 13)' 2>/dev/null && { command -v $$p; break; }; done)

.PHONY: demo test test-python test-cpp test-asan install install-test install-bench venv bench fuzz clean

demo: install
	$(VPY) -m corvalith demo

test: install-test test-python test-cpp

test-python:
	$(VPY) -m pytest -q

# The sanitizer build is kept in $(CPP_BUILD): a second run recompiles only what changed.
test-cpp: $(BUILD_TOOLS)
	cmake -S . -B $(CPP_BUILD) -G Ninja -DCORVALITH_BUILD_TESTS=ON -DCORVALITH_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all"
	cmake --build $(CPP_BUILD)
	ctest --test-dir $(CPP_BUILD) --output-on-failure

# The Python suite against the extensions built with AddressSanitizer and UndefinedBehaviorSanitizer:
# the package is staged with the sanitized modules and libraries in $(ASAN_BUILD)/site, first on
# PYTHONPATH. The
# interpreter is not sanitized, so the ASan runtime must be loaded first, and libstdc++ with it, so
# that ASan intercepts the C++ runtime's exceptions. Leaks are not checked: CPython keeps its
# objects at exit by design.
ASAN_BUILD := build/asan
ASAN_CXX := g++
test-asan: install-test
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=$(ASAN_CXX) -DCORVALITH_BUILD_MODULE=ON -DCORVALITH_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DPython_EXECUTABLE=$(abspath $(VPY)) \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build $(ASAN_BUILD) --target _corvalith_core _corvalith_ext
	rm -rf $(ASAN_BUILD)/site && mkdir -p $(ASAN_BUILD)/site && cp -r src/corvalith $(ASAN_BUILD)/site/
	cp $(ASAN_BUILD)/*.so $(ASAN_BUILD)/site/corvalith/
	PYTHONPATH=$(abspath $(ASAN_BUILD)/site) \
	LD_PRELOAD="$$($(ASAN_CXX) -print-file-name=libasan.so) $$($(ASAN_CXX) -print-file-name=libstdc++.so)" \
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		$(VPY) -m pytest -q -p no:cacheprovider

# The build directory is kept between installs (see pyproject.toml), so a re-install recompiles only
# what changed. `install` brings only what the package needs to run; the tests and benchmarks add
# their extras.
install: $(BUILD_TOOLS)
	$(VPY) -m pip install --quiet --no-build-isolation .

# Tested builds treat warnings as errors, in a build directory of their own so that switching
# between `make demo` and `make test` recompiles nothing.
install-test: $(BUILD_TOOLS)
	$(VPY) -m pip install --quiet --no-build-isolation -C cmake.define.CORVALITH_WERROR=ON \
		-C 'build-dir=build/{wheel_tag}-werror' '.[test,datagen]'

install-bench: $(BUILD_TOOLS)
	$(VPY) -m pip install --quiet --no-build-isolation '.[bench]'

# The build backend, cmake and ninja come from PyPI into the venv (whose bin/ leads PATH above),
# so the machine needs only CPython 3.13 and a C++ compiler.
$(BUILD_TOOLS): | $(VPY)
	$(VPY) -m pip install --quiet 'scikit-build-core>=0.11' cmake ninja
	touch $@

venv: $(VPY)

$(VPY):
	@if [ -z "$(PYTHON313)" ]; then \
		echo "error: corvalith needs CPython 3.13 (python3.13 on PATH or under ~/.pyenv); none was found." >&2; exit 1; fi
	$(PYTHON313) -m venv $(VENV)
	$(VPY) -m pip install --quiet --upgrade pip

bench: install-bench
	for b in bench/bench_*.py; do $(VPY) $$b || exit 1; done

# Not part of `make test`: runs each libFuzzer target for FUZZ_SECONDS (needs clang-14 and
# libclang-rt-14-dev). The JSON reader starts from the JSONTestSuite corpus when it is present.
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
JSON_SEEDS := ../shared/data/jsontestsuite

fuzz: $(BUILD_TOOLS)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCORVALITH_BUILD_FUZZERS=ON \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD)
	for target in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
		name=$$(basename $$target); mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
		seeds=""; [ $$name = fuzz_json_reader ] && [ -d $(JSON_SEEDS) ] && seeds=$(JSON_SEEDS); \
		$$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 $(FUZZ_BUILD)/corpus/$$name $$seeds || exit 1; \
	done

clean:
	rm -rf build $(VENV)
