# The two everyday commands: `make run` and `make test`.
ARGS ?=
# On a Mac the "macos" preset, whose tools come from Homebrew and Xcode (scripts/install-deps
# says which are missing) and whose Sparkle comes from SPARKLE_FRAMEWORK (README).
ifeq ($(shell uname -s),Darwin)
PRESET ?= macos
else
PRESET ?= default
endif
# Each configure preset's own folder (CMakePresets.json's binaryDir).
BUILD_DIR_default := build
BUILD_DIR_asan-ubsan := build-asan
BUILD_DIR_macos := build-macos
BUILD_DIR := $(BUILD_DIR_$(PRESET))
ifeq ($(BUILD_DIR),)
$(error PRESET=$(PRESET): make knows the presets default, asan-ubsan and macos)
endif
ifeq ($(PRESET),macos)
CONFIGURE_ARGS = -DCMAKE_PREFIX_PATH="$$(brew --prefix);$$(brew --prefix openssl@3)" \
	-DVANTRY_SPARKLE_FRAMEWORK="$(SPARKLE_FRAMEWORK)"
TEST_ARGS = --preset macos
else
TEST_ARGS = --test-dir $(BUILD_DIR)
endif
# VANTRY_WARNINGS_AS_ERRORS=ON (CI: .ci/run) fails the build on a warning in our own sources.
ifdef VANTRY_WARNINGS_AS_ERRORS
WARNING_ARGS = -DVANTRY_WARNINGS_AS_ERRORS=$(VANTRY_WARNINGS_AS_ERRORS)
endif

.PHONY: run test test-long test-sanitized test-threads lint build deps bench screenshots fuzz \
	mac-check clean

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake --preset $(PRESET) $(CONFIGURE_ARGS) $(WARNING_ARGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

# Only the program and what it runs with; `make test` builds the rest.
run: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) --target app
	$(BUILD_DIR)/Vantry.app/Contents/MacOS/Hollisk $(ARGS)

# The everyday run: every test but the long tier (label "long").
test: build
	ctest $(TEST_ARGS) --output-on-failure -j2 -LE long

# The long tier (label "long"): setup and reset with the real engine killed at random instants,
# with their full trial counts unless the environment says otherwise, the watch over Steam's
# start with the real engine, and mac-check's whole pass. CI runs it after `make test`.
test-long: build
	VANTRY_KILL_TRIALS=$${VANTRY_KILL_TRIALS:-20} \
	VANTRY_RESET_KILL_TRIALS=$${VANTRY_RESET_KILL_TRIALS:-4} \
	ctest $(TEST_ARGS) --output-on-failure -j2 -L long

# The core, launch bridge and command-line tests under AddressSanitizer and UBSan, in build-asan.
test-sanitized: deps
	cmake --preset asan-ubsan $(WARNING_ARGS)
	cmake --build build-asan --target core_tests brevane_tests cli_tests
	ctest --test-dir build-asan -L "core|brevane|cli" --output-on-failure -j2

# The tests whose parts run on threads of their own (labels "core", "cli" and "threads": the
# commands, the window's model and pages, the feed updater) under ThreadSanitizer, in
# build-tsan. Debian's Qt is not built with it: the accesses Qt's own code makes are not checked
# (ignore_noninstrumented_modules), all of ours are. QProcess starts a child in the parent's
# memory (clone with CLONE_VM and CLONE_VFORK, then exec), which ThreadSanitizer takes for a
# fork after which the parent may start no thread (die_after_fork). TSAN_OPTIONS from the
# environment come after these.
test-threads: deps
	cmake --preset tsan $(WARNING_ARGS)
	cmake --build build-tsan --target thread_tests
	TSAN_OPTIONS="ignore_noninstrumented_modules=1 die_after_fork=0 second_deadlock_stack=1 \
	$$TSAN_OPTIONS" ctest --test-dir build-tsan -L '^(core|cli|threads)$$' --output-on-failure -j2

# Formatting, layers, shell scripts and QML (scripts/lint).
lint: build
	bash scripts/lint $(BUILD_DIR)

bench: build
	cmake --build $(BUILD_DIR) --target bench

screenshots: build
	cmake --build $(BUILD_DIR) --target screenshots

# The macOS sources compiled for the Mac's target, and the portable ones with Linux-only names
# refused (tools/mac-check/README.md); also part of `make test-long`.
mac-check: build
	bash tools/mac-check/mac-check $(BUILD_DIR)

# Every parser under libFuzzer with ASan and UBSan, FUZZ_SECONDS (60) each.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/fuzz

clean:
	rm -rf $(BUILD_DIR)
