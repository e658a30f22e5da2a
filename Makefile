# Tarnwort's commands. Every target that builds installs what it is missing first, and only
# that: make run what the window needs, make web what the page needs, the others everything.
JOBS    ?= $(shell nproc)
GEN     := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
BUILD   := build
RUN     := build-run
SAN     := build-sanitize
RELEASE := build-release
WEB     := build-web
# emcc runs its JavaScript tools with the machine's Node.js, which does not look here itself.
export NODE_PATH := /usr/share/nodejs

.PHONY: format all cli deps deps-cli deps-window deps-web deps-package package-tree reproducible build test test-plain test-sanitize test-web web bench fuzz run install package clean

all: build

deps:
	@tools/install-deps alles
deps-window:
	@tools/install-deps fenster
deps-web:
	@tools/install-deps seite
deps-package:
	@tools/install-deps paket
deps-cli:
	@tools/install-deps kommandozeile

# Hardened as Debian builds its packages (stack protector, fortified functions, read-only
# relocations bound at start), for the programs that are installed and packaged.
HARDENED := env DEB_BUILD_MAINT_OPTIONS=hardening=+all \
    CXXFLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
              $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"

# The build tree's install rules (and so its package) hold the offline page from make web.
$(BUILD)/CMakeCache.txt: | deps
	$(HARDENED) cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTARNWORT_PAGE=$(CURDIR)/$(WEB)/tarnwort.html

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SAN) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTARNWORT_SANITIZE=ON -DTARNWORT_FUZZ=ON -DTARNWORT_BENCH=OFF -DFUZZ_SECONDS=20
	cmake --build $(SAN) -j $(JOBS)
	cd $(SAN) && ctest --output-on-failure -j $(JOBS)

# The offline page: one HTML file with the engine compiled to WebAssembly.
web: deps-web
	tools/fetch-sodium-source $(WEB)/sodium-src
	emcmake cmake -S . -B $(WEB) $(GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DTARNWORT_SODIUM_SOURCE=$(CURDIR)/$(WEB)/sodium-src >/dev/null
	cmake --build $(WEB) -j $(JOBS)
	@printf 'web: %s (%s bytes, SHA-256 %s)\n' $(WEB)/tarnwort.html \
	    $$(stat -c %s $(WEB)/tarnwort.html) $$(sha256sum $(WEB)/tarnwort.html | cut -d' ' -f1)

# The SIMD engine's lanes against the tables in Node.js; the page in headless Chromium and
# Firefox ESR, from disk and over HTTP, beside tarnwort-cli.
test-web: web build
	node $(WEB)/web/tarnwort_lanes_test.js
	node $(WEB)/web/tarnwort_utf8_lanes_test.js
	for browser in chromium firefox; do \
	    echo "test-web: $$browser"; \
	    (cd tests/web && TARNWORT_BROWSER=$$browser TARNWORT_CLI=$(CURDIR)/$(BUILD)/cli/tarnwort-cli \
	        node --test --test-timeout=120000) || exit 1; \
	done

test: test-plain test-web test-sanitize

# The benchmarks measure the build that make install and make package install.
bench: deps
	@echo "bench: the installed build (make install, make package): Release, Debian's hardening flags"
	$(HARDENED) cmake -S . -B $(RELEASE) $(GEN) $(INSTALLED) -DTARNWORT_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS)
	for b in $(RELEASE)/bench/tarnwort_bench_*; do \
	    $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; \
	done
	bench/cli-memory.sh $(RELEASE)/cli/tarnwort-cli 10 64
	bench/cli-pathological.sh $(RELEASE)/cli/tarnwort-cli
	TW_BENCH_BUILD="die installierte Fassung (Release, Debians Härtung)" \
	    bench/cli-speed.sh $(RELEASE)/cli/tarnwort-cli 100 500
	$(MAKE) web
	node $(WEB)/web/tarnwort_lanes_bench.js
	node $(WEB)/web/tarnwort_utf8_lanes_bench.js
	node $(WEB)/web/tarnwort_engine_steps_portable.js
	node $(WEB)/web/tarnwort_engine_steps_simd.js
	for browser in chromium firefox; do \
	    TARNWORT_BROWSER=$$browser node bench/web/page-bench.mjs $(RELEASE)/cli/tarnwort-cli || exit 1; \
	done
	if [ -n "$$DISPLAY" ]; then $(RELEASE)/bench/tarnwort_window_bench; \
	else xvfb-run -a -s "-screen 0 1280x1024x24" $(RELEASE)/bench/tarnwort_window_bench; fi
	bench/window-start.sh $(RELEASE)

# Only the window, and only where there is a screen to show it on.
# The window alone, in a build of its own without the tests, benchmarks and package.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "make run: Kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)." >&2; \
	    if command -v xvfb-run >/dev/null 2>&1; then \
	        echo "make run: Ohne Bildschirm startet Tarnwort in einem virtuellen: xvfb-run make run" >&2; \
	    else \
	        echo "make run: Ohne Bildschirm startet Tarnwort in einem virtuellen, den dieser Befehl mitinstalliert:" >&2; \
	        echo "make run:   tools/install-deps bildschirmlos && xvfb-run make run" >&2; \
	    fi; \
	    exit 1; \
	fi
	@tools/install-deps fenster
	cmake -S . -B $(RUN) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWORT_TESTS=OFF \
	    -DTARNWORT_BENCH=OFF -DTARNWORT_PACKAGING=OFF >/dev/null
	cmake --build $(RUN) -j $(JOBS) --target tarnwort
	$(RUN)/ui/tarnwort

# What make package packs, installed here: the same build, in the same tree.
# The command line alone, in a build of its own, with only what it needs: no Qt, no tests.
CLI := build-cli
cli: deps-cli
	$(HARDENED) cmake -S . -B $(CLI) $(GEN) $(INSTALLED) -DTARNWORT_WINDOW=OFF -DTARNWORT_BENCH=OFF \
	    -DTARNWORT_PACKAGING=OFF >/dev/null
	cmake --build $(CLI) -j $(JOBS) --target tarnwort-cli
	@echo "cli: $(CLI)/cli/tarnwort-cli"

install: package-tree
	cmake --install $(PACKAGE)

# A Debian package, tarnwort_<version>_<arch>.deb, in $(PACKAGE), that anyone can rebuild bit for
# bit: every time stamp is the last commit's, the modes are set here and not by the packager's
# umask, and nothing is built or installed but what goes into it (no tests, no npm).
PACKAGE := build-package
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
export SOURCE_DATE_EPOCH
# The installed build: Release, hardened as Debian builds its packages.
INSTALLED := -DCMAKE_BUILD_TYPE=Release -DTARNWORT_TESTS=OFF
package-tree: deps-package web
	umask 022 && $(HARDENED) cmake -S . -B $(PACKAGE) $(GEN) $(INSTALLED) -DTARNWORT_BENCH=OFF \
	    -DTARNWORT_PAGE=$(CURDIR)/$(WEB)/tarnwort.html
	umask 022 && cmake --build $(PACKAGE) -j $(JOBS)
package: package-tree
	rm -f $(PACKAGE)/tarnwort_*.deb
	cd $(PACKAGE) && umask 022 && cpack -G DEB >/dev/null
	@deb=$$(ls $(PACKAGE)/tarnwort_*.deb) && printf 'package: %s (%s bytes, SHA-256 %s)\n' $$deb \
	    $$(stat -c %s $$deb) $$(sha256sum $$deb | cut -d' ' -f1)

# Builds the package twice, from clones in other folders, with another umask, time zone,
# locale and time, and compares the two; minutes, and not part of make test.
reproducible:
	tools/check-reproducible

# Each fuzz target for FUZZ_SECONDS (default 600), in the sanitized build.
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake -S . -B $(SAN) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTARNWORT_SANITIZE=ON -DTARNWORT_FUZZ=ON -DTARNWORT_BENCH=OFF -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(SAN) -j $(JOBS)
	cd $(SAN) && ctest --output-on-failure -j $(JOBS) -R '^fuzz_'

clean:
	rm -rf $(BUILD) $(RUN) $(SAN) $(RELEASE) $(PACKAGE) $(WEB) $(CLI)

format:
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format -i
