# Build, demo and test entry points; the README and CI call these targets.
BUILD ?= build
ASAN  ?= build-asan
CLANG ?= build-clang
JOBS  ?= 2
# Where make install puts the programs (bin/ below it).
PREFIX ?= /usr/local
# Folders the formatting check leaves out (none).
FORMAT_SKIP ?=
# Tests whose names contain this word are long statistical checks, left out of the
# sanitizer and clang passes.
LONG_TESTS ?= Slow
# Warnings are errors in the builds of make test (a user's own build only warns).
WERROR ?= OFF

.PHONY: all packages configure build demo install test check-format test-release \
        test-sanitizers test-clang clean

all: build

# The Debian packages of the build and the tests: installed when missing (as root).
packages:
	tools/require_packages.sh

configure: packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DORV_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds every program the README's examples call (the default target) and runs
# orvenna on the bundled two-deme model inside build/demo.
demo: build
	mkdir -p $(BUILD)/demo
	cp examples/two_demes.par $(BUILD)/demo/
	cd $(BUILD)/demo && ../orvenna -i two_demes.par -n 10 -r 1234

# The whole suite: the formatting check, a Release pass (the default compiler, gcc on
# Debian), a pass under AddressSanitizer and UndefinedBehaviorSanitizer with the
# asserts compiled in (ORV_ASSERTS: the one pass with assertions on, at no extra build),
# and a Release pass built with clang, every one with warnings as errors.  The
# workflow's tests (snakemake, SLURM) run in the first pass only.
test: packages check-format test-release test-sanitizers test-clang
test test-release: WERROR = ON

check-format: packages
	tools/check_format.sh $(FORMAT_SKIP)

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitizers: packages
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_ASSERTS=ON \
	  -DORV_BUILD_BENCH=OFF -DORV_WORKFLOW_TESTS=OFF -DORV_WERROR=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -E $(LONG_TESTS)

test-clang: packages
	CC=clang CXX=clang++ cmake -S . -B $(CLANG) -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=OFF \
	  -DORV_WORKFLOW_TESTS=OFF -DORV_WERROR=ON
	cmake --build $(CLANG) -j $(JOBS)
	cd $(CLANG) && ctest --output-on-failure -j $(JOBS) -E $(LONG_TESTS)

# Installs the programs into $(PREFIX)/bin (make install PREFIX=$HOME/.local).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN) $(CLANG)
