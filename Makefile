# Thin wrappers: install what is missing, configure, build, run.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Everything: the launcher, the tests, the benchmarks and their programs.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what running needs: the launcher with its page, no test or benchmark.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target lanternoak-testers
	@scripts/run-launcher $(BUILD) $(ARGS)

test: build
	@scripts/run-tests $(BUILD)

bench: build
	@scripts/run-bench $(BUILD)

# Not part of test: libFuzzer under the sanitizers, in its own build folder.
fuzz:
	@scripts/run-fuzz build-fuzz

clean:
	rm -rf $(BUILD)
