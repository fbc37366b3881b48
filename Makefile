# One entry point for players and developers; every target installs what is missing first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CLANG_BUILD ?= build-clang
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup configure build run test package install level-maps test-clang bench sanitize fuzz format clean web web-build test-web

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# A window when a display is there, otherwise the autopilot plays the first levels headless, in
# a throwaway data folder, and prints one line per level.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD)/app/flossrun; \
	else scripts/demo.sh $(BUILD)/app/flossrun; fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The desktop package: a .deb in $(BUILD) (dpkg -i it), or an install under PREFIX.
PREFIX ?= /usr/local
package: build
	@cd $(BUILD) && cpack -G DEB

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Each level seen from above with the autopilot's path, in $(BUILD)/level-maps, and all of them
# side by side in docs/level-maps.png (the README's picture; the test level_maps.up-to-date
# fails while it differs).
level-maps: build
	@$(BUILD)/tools/level_maps --out $(BUILD)/level-maps --sheet docs/level-maps.png

# The same tests built with clang 14 (over the same libstdc++).
test-clang:
	@scripts/setup.sh clang
	@CXX=clang++-14 cmake -S . -B $(CLANG_BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	@cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DFLOSS_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFLOSS_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-gl-driver.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer over the readers: a clang build of the whole tree with address and undefined-behaviour
# sanitizers, then each target for FUZZ_SECONDS. Inputs that fail are kept under
# fuzz/regressions/, which `make test` replays.
fuzz:
	@scripts/setup.sh clang
	@CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOSS_FUZZ=ON \
	  -DFLOSS_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The browser build: libraries built once with emscripten into a cache outside the clone, then
# the game, its assets and its page in $(WEB_BUILD)/site.
web-build:
	@scripts/setup.sh web
	@out=$$(JOBS=$(JOBS) scripts/web-deps.sh) || \
	  { echo "make: the browser build's libraries could not be built (scripts/web-deps.sh failed, see above)" >&2; \
	    exit 1; }; \
	  prefix=$$(printf '%s\n' "$$out" | tail -1) && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    $(filter -DFLOSS_BUILD_ID=%,$(CMAKE_FLAGS)) \
	    -DCMAKE_PREFIX_PATH=$$prefix -DCMAKE_FIND_ROOT_PATH=$$prefix >/dev/null && \
	  NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# Builds the browser version and serves it on this machine only.
web: web-build
	@scripts/serve-web.py $(WEB_BUILD)/site $(WEB_PORT)

# The page in headless Chromium: boot, a drawn frame, input, saves across a reload, and a run
# the desktop build records first, replayed by the page (both builds of this checkout, with the
# same build id, or the page refuses the recording).
test-web: web-build build
	@FLOSSRUN=$(BUILD)/app/flossrun node tests/web/page_test.js $(WEB_BUILD)/site

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
