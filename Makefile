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

.PHONY: run test test-sanitized lint build deps bench screenshots fuzz mac-check clean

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

test: build
	ctest $(TEST_ARGS) --output-on-failure -j2

# The core, launch bridge and command-line tests under AddressSanitizer and UBSan, in build-asan.
test-sanitized: deps
	cmake --preset asan-ubsan $(WARNING_ARGS)
	cmake --build build-asan --target core_tests brevane_tests cli_tests
	ctest --test-dir build-asan -L "core|brevane|cli" --output-on-failure -j2

# Formatting, layers, shell scripts and QML (scripts/lint).
lint: build
	bash scripts/lint $(BUILD_DIR)

bench: build
	cmake --build $(BUILD_DIR) --target bench

screenshots: build
	cmake --build $(BUILD_DIR) --target screenshots

# The macOS sources compiled for the Mac's target, and the portable ones with Linux-only names
# refused (tools/mac-check/README.md); also part of `make test`.
mac-check: build
	bash tools/mac-check/mac-check $(BUILD_DIR)

# Every parser under libFuzzer with ASan and UBSan, FUZZ_SECONDS (60) each.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/fuzz

clean:
	rm -rf $(BUILD_DIR)
