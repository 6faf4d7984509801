# The two everyday commands: `make run` and `make test`. Also: bench, soak, fuzz, pictures, lint,
# and the web page: web, serve, test-web.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
NOWINDOW_BUILD ?= build-nowindow
WEB_BUILD ?= build-web
PORT ?= 8080
PREFIX ?= /usr/local
INSTALL_RECORD ?= $(BUILD)/pelmorvian-install-manifest.txt
JOBS ?= $(shell nproc)
ARGS ?=
TESTS ?= ON
SCRIPTS ?= 20000
SEED ?= 1
KILLS ?= 1000
SECONDS ?= 60

.PHONY: install uninstall package site site-zip site-if-possible run test test-release test-sanitize test-nowindow bench soak fuzz test-fuzz run-fuzz pictures lint build configure \
	deps-run deps-test deps-fuzz clean web serve test-web deps-web

run: deps-run
	$(MAKE) build TESTS=OFF
	./$(BUILD)/pelmorvian-grapher $(ARGS)

# Installs under PREFIX (default /usr/local); uninstall removes exactly what the last install wrote,
# and the folders it made that are left empty, from the record install keeps in INSTALL_RECORD
# (cmake/TrackedInstall.cmake).
install: deps-run site-if-possible
	$(MAKE) build TESTS=OFF
	cmake -DACTION=install -DBUILD_DIR="$(BUILD)" -DPREFIX="$(PREFIX)" -DRECORD="$(INSTALL_RECORD)" \
	  -P cmake/TrackedInstall.cmake

uninstall:
	cmake -DACTION=uninstall -DRECORD="$(INSTALL_RECORD)" -P cmake/TrackedInstall.cmake

# The Debian package, in $(BUILD): pelmorvian-grapher_VERSION_ARCH.deb.
package: deps-test site-if-possible
	$(MAKE) build TESTS=OFF
	cd $(BUILD) && cpack

# The web page goes into make install and the package where emscripten and web/'s npm packages
# can build it.
site-if-possible:
	@if ! command -v emcc >/dev/null 2>&1; then echo "no emscripten: the web page is neither installed nor packaged"; \
	elif [ ! -x web/node_modules/.bin/esbuild ]; then echo "no web/node_modules (scripts/install-deps web): the web page is neither installed nor packaged"; \
	else $(MAKE) web SKIP_DEPS=1; fi

# The built web page as one zip for any static web server: build/pelmorvian-grapher-web-VERSION.zip
# (site-zip alone zips the page already built, into $(BUILD)).
site: web
	@$(MAKE) -s site-zip

site-zip:
	@version="$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WEB_BUILD)/CMakeCache.txt)"; \
	zip="$(abspath $(BUILD))/pelmorvian-grapher-web-$$version.zip"; mkdir -p $(BUILD) && rm -f "$$zip" && \
	cd $(WEB_BUILD)/site && cmake -E tar cf "$$zip" --format=zip "--mtime=2026-01-01 00:00:00 UTC" . && echo "$$zip"

# Every test in a Release build, then again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a build without the window as on a machine without SDL2's development files, then the web
# page in headless Chromium, then each fuzz target for a few seconds (a harness the parser has
# outgrown fails here, not in a long run).
test: deps-test
	$(MAKE) test-release
	$(MAKE) test-sanitize
	$(MAKE) test-nowindow
	$(MAKE) test-web
	$(MAKE) test-fuzz
	$(MAKE) lint

test-release:
	$(MAKE) build TESTS=ON
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORVIAN_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# pkg-config is pointed at an empty folder so SDL2 cannot be found even by accident.
test-nowindow:
	PKG_CONFIG_LIBDIR=/nonexistent cmake -S . -B $(NOWINDOW_BUILD) -DCMAKE_BUILD_TYPE=Release -DPELMORVIAN_WINDOW=OFF
	cmake --build $(NOWINDOW_BUILD) -j $(JOBS)
	ctest --test-dir $(NOWINDOW_BUILD) --output-on-failure -j $(JOBS)

# The web page (emscripten): a static folder, $(WEB_BUILD)/site, to put on any web server.
# emscripten's own tools need Debian's acorn (NODE_PATH).
web: deps-web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page is in $(WEB_BUILD)/site"

# Serves the page on 127.0.0.1 only; `make serve PORT=N` for another port.
serve: web
	node web/tools/serve.mjs $(WEB_BUILD)/site $(PORT)

# The page's pure modules under node, then the page in headless Chromium against the native
# headless program of $(BUILD) (a build made
# here for it alone leaves the tests out; an existing one keeps its options; all of it is built,
# as the page's install and package are checked too), once with each of the program's two builds
# (JavaScript Promise Integration, as Chromium loads it, and Asyncify, as a browser without it
# does); then the plot's double paths against WebAssembly's own long double, under node.
test-web: web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DPELMORVIAN_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS)
	echo "The page's modules under node" && (cd web && node --test unit/)
	for build in jspi asyncify; do \
	  echo "The page's tests with the $$build build"; \
	  (cd web && PELMORVIAN_PAGE_BUILD=$$build PELMORVIAN_SITE="$(CURDIR)/$(WEB_BUILD)/site" \
	    PELMORVIAN_NATIVE="$(CURDIR)/$(BUILD)/pelmorvian-grapher" node --test tests/) || exit 1; \
	done
	sh tests/plot/exactness_on_node.sh "$(CURDIR)/$(WEB_BUILD)"

bench: deps-test
	$(MAKE) build TESTS=ON
	./$(BUILD)/bench/plot_bench

soak: deps-test
	$(MAKE) build TESTS=ON
	./$(BUILD)/tests/soak --scripts $(SCRIPTS) --kills $(KILLS) --seed $(SEED)

fuzz: deps-fuzz
	$(MAKE) run-fuzz FUZZ_SECONDS=$(SECONDS)

test-fuzz:
	$(MAKE) run-fuzz FUZZ_SECONDS=5

# Each target for FUZZ_SECONDS, from the checked-in corpus; what it finds new stays in the build.
run-fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORVIAN_FUZZ=ON -DPELMORVIAN_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target line_input_fuzz key_script_fuzz
	for t in line_input key_script; do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/findings/$$t && \
	  ./$(FUZZ_BUILD)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_BUILD)/findings/$$t/ \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The README's pictures, rendered headless from docs/keys.
pictures: deps-run
	$(MAKE) build TESTS=OFF
	for k in docs/keys/*.keys; do \
	  ./$(BUILD)/pelmorvian-grapher --headless --keys-file "$$k" --screenshot "docs/pictures/$$(basename "$$k" .keys).png" || exit 1; \
	done

# clang-format, Prettier, ESLint and clang-tidy, all clean; clang-tidy reads the Release build's
# compile commands. The JavaScript tools are web/'s npm packages.
lint: deps-test deps-web
	$(MAKE) configure TESTS=ON
	scripts/lint $(BUILD) $(JOBS)

deps-run:
	scripts/install-deps run

deps-test:
	scripts/install-deps test

deps-fuzz:
	scripts/install-deps fuzz

deps-web:
	scripts/install-deps web

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPELMORVIAN_TESTS=$(TESTS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(NOWINDOW_BUILD) $(WEB_BUILD)
