# make run   - install what is missing, build, play the game in a window
# make test  - install what is missing, build, run every test through CTest
# make bench - install what is missing, build, run the benchmarks
# make test-asan - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# make play-demo - a field's whole crop cycle playing itself in a window (DEMO_SPEED times real time)
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)
SANITIZERS := $(CURDIR)/scripts/sanitizers

.PHONY: setup configure build run test test-asan bench clean play-demo

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/tractorfarm $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Any report fails the test it happens in; what is not ours is in scripts/sanitizers/*.supp.
test-asan: setup
	@cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTF_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && \
	export LSAN_OPTIONS=suppressions=$(SANITIZERS)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=suppressions=$(SANITIZERS)/ubsan.supp:halt_on_error=1:print_stacktrace=1 && \
	ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
	ctest --output-on-failure -j $(JOBS) --timeout 900 -E '$(WINDOW_TESTS)' && \
	ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1 \
	ctest --output-on-failure -j $(JOBS) --timeout 900 -R '$(WINDOW_TESTS)'

# Tests that open a window load the GL driver, which is unloaded before the leak check runs: what
# it keeps cannot be named, so those run without the leak check (addresses and UB are still checked).
WINDOW_TESTS := Window|OnScreen

# The crop cycle playthrough from an empty store, shown as it plays at DEMO_SPEED times real time.
DEMO_SPEED ?= 5
play-demo: build
	TF_CROP_DEMO=$(DEMO_SPEED) $(BUILD_DIR)/bin/tests_farm --gtest_filter=CropCycle.OneFieldFromGrassToClearedStubble

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
