# Makefile -- `make run` plays the demo, `make test` builds and runs the tests, `make video` exports it,
# `make web` builds the browser version, `make release` fills dist/ with the downloads
BUILD ?= build
JOBS ?= 2
SCALE ?= 1
# The server keeps running when its last client leaves: a reset would drop the next connection.
XVFB = xvfb-run -a -s "-noreset -screen 0 1024x768x24"
WEB_BUILD ?= build-web
WINDOWS_BUILD ?= build-windows
ARM64_BUILD ?= build-arm64

.PHONY: help run test check-long build deps demo-deps demo-build web windows video preview clean \
  web-serve web-test-deps sanitize-build sanitize-short test-sanitize sanitize-full fuzz fuzz-build fuzz-short \
  release release-deps release-windows release-test release-test-long arm64 arm64-unit-tests release-arm64

# `make` alone names the targets; the README's two commands come first.
help:
	@echo "make run          installs what the demo needs, builds it, plays it"
	@echo "make test         installs what the tests need, builds everything, runs every test"
	@echo "make check-long   the runs too long for make test"
	@echo "make web          the browser build in $(WEB_BUILD)/ (make web-serve serves it on 127.0.0.1)"
	@echo "make windows      the Windows build in $(WINDOWS_BUILD)/, cross-compiled"
	@echo "make arm64        the arm64 Linux build in $(ARM64_BUILD)/, cross-compiled (qemu runs it here)"
	@echo "make video        the whole demo with its music as xmas2004.mp4 (SCALE=3 enlarges it)"
	@echo "make preview      the README's moving preview, docs/preview.webp"
	@echo "make release      the downloads of VERSION in $(DIST)/, with SHA256SUMS"
	@echo "make clean        removes every build folder and $(DIST)/"

deps:
	@sh scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DXMAS_TESTS=ON -DXMAS_WEB_BUILD=$(abspath $(WEB_BUILD)) \
	  -DXMAS_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) -DXMAS_ARM64_BUILD=$(abspath $(ARM64_BUILD))
	cmake --build $(BUILD) -j$(JOBS)

# The demo and its capture program alone, with only the packages they need. The build folder is
# the same as `make build`'s: one made here first is made without the tests, which `make build`
# turns on later; one that has them keeps them, and only the two programs are built.
demo-deps:
	@sh scripts/install-deps --demo

demo-build: demo-deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DXMAS_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target xmas2004 xmas2004-capture

run: demo-build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open a window on; capture frames instead: xvfb-run -a $(BUILD)/xmas2004-capture --png DIR"; \
	  exit 1; \
	fi
	$(BUILD)/xmas2004

# The test programs (the browser build's and the Windows build's among them), then short runs of
# the sanitizer build and of the fuzz targets.
test: build web web-test-deps windows arm64
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j$(JOBS) -LE long
	$(MAKE) --no-print-directory sanitize-short fuzz-short release-test

# The browser build: build-web/ holds index.html, demo.js and demo.wasm, for any static host.
# emcc finds its JavaScript tools (acorn) through NODE_PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
web:
	@sh scripts/install-deps --web
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

# The Windows build: build-windows/ holds xmas2004.exe and xmas2004-capture.exe, cross-compiled by
# mingw-w64, each statically linked, so it needs nothing beyond what Windows ships.
windows:
	@sh scripts/install-deps --windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DXMAS_VERSION=$(VERSION)
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# The arm64 Linux build: build-arm64/ holds xmas2004 and xmas2004-capture for aarch64 (a Raspberry
# Pi 4 or 5, an arm64 laptop), cross-compiled by Debian's cross compiler against its arm64
# libraries; qemu's user-mode emulator runs them on this machine.
ARM64_CMAKE = -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release
arm64:
	@sh scripts/install-deps --arm64
	cmake -S . -B $(ARM64_BUILD) $(ARM64_CMAKE) -DXMAS_TESTS=OFF
	cmake --build $(ARM64_BUILD) -j$(JOBS) --target xmas2004 xmas2004-capture

# Part of `make check-long`: the tests that need no GL, display or sound server, built for arm64
# and run under the emulator.
ARM64_TEST_BUILD ?= build-arm64-tests
arm64-unit-tests:
	@sh scripts/install-deps --arm64
	cmake -S . -B $(ARM64_TEST_BUILD) $(ARM64_CMAKE) -DXMAS_TESTS=ON
	cmake --build $(ARM64_TEST_BUILD) -j$(JOBS)
	cd $(ARM64_TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

# Runs too long for `make test`: the test programs labelled `long`, the whole demo in the
# sanitizer build and ten minutes of each fuzz target.
check-long: build web web-test-deps windows arm64
	@sh scripts/install-deps --sound-servers
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j1 -L long
	$(MAKE) --no-print-directory sanitize-full fuzz release-test-long arm64-unit-tests

# The whole demo with its soundtrack, enlarged SCALE times; a virtual X display stands in when
# there is no real one.
video: build
	@if [ -z "$$DISPLAY" ]; then \
	  $(XVFB) $(BUILD)/xmas2004-capture --scale $(SCALE) --video xmas2004.mp4; \
	else \
	  $(BUILD)/xmas2004-capture --scale $(SCALE) --video xmas2004.mp4; \
	fi

# The moving preview at the top of the README: a second from each of eight entries (the figures
# and flag, the shell with its title, the city, the kaleidoscope, the pink shell, the gift, the
# logo, the end scroller). Each is rendered by the capture program from its entry's start, as the
# contact sheet's frames are, so that its feedback and fades have built up; the seconds are then
# joined into an animated WebP with the settings of the capture program's own .webp output.
# PREVIEW_CLIPS: entry start and milliseconds into the entry, for each second shown.
PREVIEW_CLIPS = 0:5500 9737:4500 68792:6000 98028:5000 110278:6000 145515:2000 156714:5000 169755:11500
PREVIEW_FPS = 20
PREVIEW_FRAMES = $(BUILD)/preview-frames
CAPTURE = $(if $(DISPLAY),,$(XVFB)) $(BUILD)/xmas2004-capture
preview: build
	rm -rf $(PREVIEW_FRAMES) && mkdir -p $(PREVIEW_FRAMES)
	for clip in $(PREVIEW_CLIPS); do \
	  start=$${clip%:*}; from=$$(($${clip%:*} + $${clip#*:})); \
	  at=$$(seq -s, $$from $$((1000 / $(PREVIEW_FPS))) $$((from + 999))); \
	  $(CAPTURE) --fps $(PREVIEW_FPS) --start $$start --end $$((from + 1000)) --png $(PREVIEW_FRAMES) --at $$at \
	    || exit 1; \
	done
	ffmpeg -v error -y -framerate $(PREVIEW_FPS) -pattern_type glob -i '$(PREVIEW_FRAMES)/*.png' \
	  -c:v libwebp_anim -lossless 0 -quality 60 -compression_level 6 -loop 0 docs/preview.webp

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) $(ARM64_BUILD) $(ARM64_TEST_BUILD) $(RELEASE_BUILD) $(DIST)

# The page's tests (tests/web/*.test.mjs) drive headless Chromium with puppeteer-core, installed
# from tests/web/package-lock.json; it never downloads a browser: it drives Debian's chromium.
WEB_PORT ?= 8004
web-test-deps:
	@sh scripts/install-deps --web
	@[ -d tests/web/node_modules/puppeteer-core ] || \
	  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

# The page served on 127.0.0.1 only, for a look in a browser on this machine.
web-serve: web
	@echo "make web-serve: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# The sanitizer build (ASan + UBSan): zero reports wanted. Libraries stay loaded to the end of a
# run (keep_modules preloaded), so leak reports inside a driver name it and its suppression holds.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = LD_PRELOAD=$(CURDIR)/$(SANITIZE_BUILD)/libxmas_keep_modules.so \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/sanitizer.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
SANITIZE_END ?= 20000

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMAS_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target xmas2004-capture xmas_keep_modules

# Part of `make test`: the first 4 s of the demo, then one frame of every entry, each from a fresh start.
sanitize-short: sanitize-build
	$(XVFB) env $(SANITIZE_ENV) $(SANITIZE_BUILD)/xmas2004-capture --fps 30 --end 4000 --bench
	$(XVFB) env $(SANITIZE_ENV) $(SANITIZE_BUILD)/xmas2004-capture --fps 10 --sheet-offset 500 \
	  --sheet $(SANITIZE_BUILD)/sheet.png

# Every test program in the sanitizer build but the browser's (the browser build has no sanitizers), then
# the first SANITIZE_END ms of the demo.
test-sanitize: sanitize-build
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && $(XVFB) env $(SANITIZE_ENV) ctest --output-on-failure -j1 -E 'test_stop|test_web'
	$(XVFB) env $(SANITIZE_ENV) $(SANITIZE_BUILD)/xmas2004-capture --fps 30 --end $(SANITIZE_END)

# The whole demo from 0 to the closing entry in the sanitizer build.
sanitize-full: sanitize-build
	$(XVFB) env $(SANITIZE_ENV) $(SANITIZE_BUILD)/xmas2004-capture --fps 30 --bench

# Fuzzing the readers with libFuzzer (clang): FUZZ_SECONDS per target, seeds from fuzz/seeds/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = fuzz_mesh fuzz_quadtree fuzz_extensions fuzz_music

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMAS_FUZZ=ON -DXMAS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/seeds/$$target || exit 1; \
	done

# Part of `make test`: a few seconds of each target from the committed seeds alone.
fuzz-short:
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5 FUZZ_BUILD=$(FUZZ_BUILD)-short

# The downloads of one version, each from a clean build of it, in $(DIST): the Debian package and the
# portable Linux folder for amd64 and for arm64, the page, the Windows zip, SHA256SUMS.
VERSION ?= $(shell cat VERSION)
DIST ?= dist
RELEASE_BUILD ?= build-release
# The Debian package's programs are built with Debian's hardening flags, all of them.
BUILD_FLAG = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
RELEASE_FLAGS = CXXFLAGS="$$($(BUILD_FLAG) CPPFLAGS) $$($(BUILD_FLAG) CXXFLAGS)" LDFLAGS="$$($(BUILD_FLAG) LDFLAGS)"
RELEASE_CMAKE = -DCMAKE_BUILD_TYPE=Release -DXMAS_TESTS=OFF
RELEASE_PROGRAMS = --target xmas2004 xmas2004-capture

release-deps:
	@sh scripts/install-deps --web --release --arm64

release: release-deps
	rm -rf $(RELEASE_BUILD) $(DIST)
	$(RELEASE_FLAGS) cmake -S . -B $(RELEASE_BUILD)/deb $(RELEASE_CMAKE) -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(RELEASE_BUILD)/deb -j$(JOBS) $(RELEASE_PROGRAMS)
	sh scripts/release deb $(VERSION) $(RELEASE_BUILD)/deb $(DIST)
	cmake -S . -B $(RELEASE_BUILD)/portable $(RELEASE_CMAKE) -DXMAS_PORTABLE=ON -DOpenGL_GL_PREFERENCE=LEGACY
	cmake --build $(RELEASE_BUILD)/portable -j$(JOBS) $(RELEASE_PROGRAMS)
	sh scripts/release portable $(VERSION) $(RELEASE_BUILD)/portable $(DIST)
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(RELEASE_BUILD)/web -DCMAKE_BUILD_TYPE=Release
	$(EMSCRIPTEN_ENV) cmake --build $(RELEASE_BUILD)/web -j$(JOBS) --target demo
	sh scripts/release web $(VERSION) $(RELEASE_BUILD)/web $(DIST)
	$(MAKE) --no-print-directory release-windows release-arm64
	sh scripts/release sums $(VERSION) "" $(DIST)

# The Windows zip, from the two programs of a clean Windows build.
release-windows:
	rm -rf $(RELEASE_BUILD)/windows
	$(MAKE) --no-print-directory windows WINDOWS_BUILD=$(RELEASE_BUILD)/windows
	sh scripts/release windows $(VERSION) $(RELEASE_BUILD)/windows $(DIST)

# The arm64 package and portable folder, from clean cross builds made as the amd64 ones are; the
# package's icons are rendered by the amd64 package's capture program.
release-arm64:
	rm -rf $(RELEASE_BUILD)/deb-arm64 $(RELEASE_BUILD)/portable-arm64
	export DEB_HOST_ARCH=arm64 && $(RELEASE_FLAGS) cmake -S . -B $(RELEASE_BUILD)/deb-arm64 $(ARM64_CMAKE) $(RELEASE_CMAKE) \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(RELEASE_BUILD)/deb-arm64 -j$(JOBS) $(RELEASE_PROGRAMS)
	sh scripts/release deb $(VERSION) $(RELEASE_BUILD)/deb-arm64 $(DIST) arm64 $(RELEASE_BUILD)/deb/xmas2004-capture
	cmake -S . -B $(RELEASE_BUILD)/portable-arm64 $(ARM64_CMAKE) $(RELEASE_CMAKE) -DXMAS_PORTABLE=ON \
	  -DOpenGL_GL_PREFERENCE=LEGACY
	cmake --build $(RELEASE_BUILD)/portable-arm64 -j$(JOBS) $(RELEASE_PROGRAMS)
	sh scripts/release portable $(VERSION) $(RELEASE_BUILD)/portable-arm64 $(DIST) arm64

# The fast checks of dist/ (part of `make test`). They look at what `make release` made: the release
# is made here only when dist/ lacks this version's package.
release-test: release-deps
	@[ -f $(DIST)/xmas2004_$(VERSION)_amd64.deb ] && [ -f $(DIST)/xmas2004_$(VERSION)_arm64.deb ] || \
	  $(MAKE) --no-print-directory release
	sh tests/release/check-dist $(VERSION) $(DIST) windows

# The package installed on this machine, the portable folder in minimal Debian roots (kept in
# $(BUILD)/portable-roots for the next run), the arm64 folder and package in a minimal arm64 root
# under the emulator (kept in $(BUILD)/arm64-roots), and the committed HEAD released twice, at other
# paths and in other time zones, to the same bytes.
release-test-long: release-deps
	@[ -f $(DIST)/xmas2004_$(VERSION)_amd64.deb ] && [ -f $(DIST)/xmas2004_$(VERSION)_arm64.deb ] || \
	  $(MAKE) --no-print-directory release
	sh tests/release/check-installed $(VERSION) $(DIST) $(BUILD)/tests/xmas2004-test-x
	sh tests/release/check-portable-root $(VERSION) $(DIST) $(RELEASE_BUILD)/deb/xmas2004-capture \
	  $(BUILD)/tests/xmas2004-test-x $(BUILD)/portable-roots
	sh tests/release/check-arm64-root $(VERSION) $(DIST) $(RELEASE_BUILD) $(BUILD)/tests/xmas2004-test-x \
	  $(BUILD)/arm64-roots
	sh tests/release/check-same-bytes . $(JOBS)
