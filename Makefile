# The two everyday commands: `make run` and `make test`.
ARGS ?=
PRESET ?= default
BUILD_DIR := build

.PHONY: run test build deps bench screenshots fuzz clean

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake --preset $(PRESET)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/Vantry.app/Contents/MacOS/Hollisk $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

bench: build
	cmake --build $(BUILD_DIR) --target bench

screenshots: build
	cmake --build $(BUILD_DIR) --target screenshots

# Every parser under libFuzzer with ASan and UBSan, FUZZ_SECONDS (60) each.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/fuzz

clean:
	rm -rf $(BUILD_DIR)
