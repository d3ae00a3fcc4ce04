# Makefile -- `make run` plays the demo, `make test` builds and runs the tests, `make video` exports it
BUILD ?= build
JOBS ?= 2

.PHONY: run test video build deps clean

deps:
	@sh scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to open a window on; capture frames instead: xvfb-run -a $(BUILD)/xmas2004-capture --png DIR"; \
	  exit 1; \
	fi
	$(BUILD)/xmas2004

test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j1 --repeat until-pass:3

# The whole demo with its soundtrack; a virtual X display stands in when there is no real one.
video: build
	@if [ -z "$$DISPLAY" ]; then \
	  xvfb-run -a -s "-screen 0 1024x768x24" $(BUILD)/xmas2004-capture --video xmas2004.mp4; \
	else \
	  $(BUILD)/xmas2004-capture --video xmas2004.mp4; \
	fi

clean:
	rm -rf $(BUILD)

# The sanitizer build: the tests, then a capture of the first 20 s of the demo, with zero reports.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
SANITIZE_END ?= 20000

.PHONY: sanitize-build test-sanitize sanitize-full
sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMAS_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)

test-sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j1 -E test_stop
	$(SANITIZE_ENV) xvfb-run -a -s "-screen 0 1024x768x24" $(SANITIZE_BUILD)/xmas2004-capture --fps 30 --end $(SANITIZE_END)

# The whole demo from 0 to the closing entry in the sanitizer build.
sanitize-full: sanitize-build
	$(SANITIZE_ENV) xvfb-run -a -s "-screen 0 1024x768x24" $(SANITIZE_BUILD)/xmas2004-capture --fps 30

# Fuzzing the readers with libFuzzer (clang): FUZZ_SECONDS per target, seeds from fuzz/seeds/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = fuzz_mesh fuzz_quadtree fuzz_extensions fuzz_music

.PHONY: fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMAS_FUZZ=ON -DXMAS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/seeds/$$target || exit 1; \
	done
