# Makefile -- the two commands: `make run` plays the demo, `make test` builds and runs the tests
BUILD ?= build
JOBS ?= 2

.PHONY: run test build deps clean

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
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j1

clean:
	rm -rf $(BUILD)
