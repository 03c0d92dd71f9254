# Set-up and everyday commands. Each target installs what it needs first.
BUILD ?= build
JOBS ?= 2
PREFIX ?= /usr/local

.PHONY: deps build test run bench screenshots clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

bench: build
	@bash bench/run.sh

# The main window with a report and the dialogs, rendered without a display.
screenshots: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/quillory_screenshots $(BUILD)/screenshots

clean:
	rm -rf $(BUILD)
