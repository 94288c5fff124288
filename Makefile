# Build, demo and test entry points; the README and CI call these targets.
BUILD ?= build
ASAN  ?= build-asan
JOBS  ?= 2

.PHONY: all build demo test test-release test-sanitizers clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Runs orvenna on the bundled two-deme model inside build/demo.
demo: build
	mkdir -p $(BUILD)/demo
	cp examples/two_demes.par $(BUILD)/demo/
	cd $(BUILD)/demo && ../orvenna -i two_demes.par -n 10 -r 1234

# The whole suite: a Release pass, then a pass under AddressSanitizer and
# UndefinedBehaviorSanitizer without the long statistical tests.
test: test-release test-sanitizers

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitizers:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -E Slow

clean:
	rm -rf $(BUILD) $(ASAN)
