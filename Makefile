# Thin wrapper over CMake. See README.md.
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake
CTEST   ?= ctest

RELEASE_DIR := build/release
TEST_DIR    := build/test
TSAN_DIR    := build/tsan
FUZZ_DIR    := build/fuzz
# Seconds each fuzzer runs in `make fuzz`, and a part of the names to pick some of them.
FUZZ_SECONDS ?= 60
FUZZ_ONLY    ?=

# The one configuration of the test build: every target that builds in build/test configures it
# the same way, so that running one after another never configures it anew. The test build
# compiles the benchmarks too (without running them), so that a change that breaks one fails the
# build every commit goes through.
TEST_CONFIGURE = $(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug \
  -DTARN_SANITIZE=address,undefined -DTARN_BUILD_BENCH=ON

.PHONY: all deps build test test-killpoints test-tsan bench demo fuzz docs-pictures clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTARN_BUILD_TESTS=OFF
	$(CMAKE) --build $(RELEASE_DIR) -j$(JOBS)

test: deps
	$(TEST_CONFIGURE)
	$(CMAKE) --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CTEST) --output-on-failure -j$(JOBS)

# Only the kill-point, power-cut and full-disk tests of the installer (make test runs them too).
test-killpoints: deps
	$(TEST_CONFIGURE)
	$(CMAKE) --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST) --output-on-failure -j$(JOBS) -R 'KillPoints|FullDisk|PowerCut'

test-tsan: deps
	$(CMAKE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=thread -DTARN_BUILD_BENCH=OFF
	$(CMAKE) --build $(TSAN_DIR) -j$(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  $(CTEST) --output-on-failure -j$(JOBS) -L concurrency

bench: deps
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTARN_BUILD_TESTS=OFF
	$(CMAKE) --build $(RELEASE_DIR) -j$(JOBS)
	./scripts/run-benchmarks.sh $(RELEASE_DIR)

# libFuzzer targets built with clang, AddressSanitizer and UBSan in a folder of their own.
fuzz: deps
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
	  -DTARN_SANITIZE=address,undefined,fuzzer-no-link -DTARN_WERROR=OFF -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF
	$(CMAKE) --build $(FUZZ_DIR) -j$(JOBS) --target fuzzers
	./scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_ONLY)

# The pictures of docs/, taken from the test build's graphical tests (scripts/docs-pictures.sh).
docs-pictures: deps
	$(TEST_CONFIGURE)
	$(CMAKE) --build $(TEST_DIR) -j$(JOBS) --target installer installer_pack registry_probe close_window controls_gallery
	./scripts/docs-pictures.sh $(TEST_DIR)

demo: build
	./tools/demo.sh $(RELEASE_DIR)

clean:
	rm -rf build
