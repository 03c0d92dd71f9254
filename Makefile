# Set-up and everyday commands. Each target installs what it needs first.
BUILD ?= build
JOBS ?= 2
PREFIX ?= /usr/local

.PHONY: deps build test sanitize-test tsan-test run bench screenshots install package clean
SANITIZE_BUILD ?= build-san
TSAN_BUILD ?= build-tsan

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# Reports made by the tests record their scans in a history of the build's own.
test: build
	@cd $(BUILD) && XDG_STATE_HOME=$(CURDIR)/$(BUILD)/test-state ctest --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory sanitize-test

# The same tests built with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# plus the fuzz targets for a bounded time. The window tests run in the first tree only.
sanitize-test: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
		-DQUILLORY_SANITIZE=ON -DQUILLORY_FUZZ=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@cd $(SANITIZE_BUILD) && \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt \
		UBSAN_OPTIONS=print_stacktrace=1 XDG_STATE_HOME=$(CURDIR)/$(SANITIZE_BUILD)/test-state ctest --output-on-failure -j$(JOBS) -LE gui

# The walk's tests (its helper threads, trees that change, tight descriptor limits,
# reports against the walk alone) built with clang under ThreadSanitizer.
tsan-test: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUILLORY_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j$(JOBS) --target scan_tests hostile_tests report_tests
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		XDG_STATE_HOME=$(CURDIR)/$(TSAN_BUILD)/test-state \
		ctest --output-on-failure -j$(JOBS) -R '^(scan\.|hostile\.|report\.ReadAhead)'

run: build
	@bash scripts/run.sh $(BUILD)

bench: build
	@bash bench/run.sh

# The main window with a report, the dialogs and a print preview, on a private X
# server with a window manager, as a user sees them.
screenshots: build
	@bash scripts/screenshots.sh $(BUILD) $(BUILD)/screenshots

# Installs under PREFIX (bin/, share/...); DESTDIR stages the files elsewhere.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the build: $(BUILD)/quillory_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
