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
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j1

# The whole demo with its soundtrack; a virtual X display stands in when there is no real one.
video: build
	@if [ -z "$$DISPLAY" ]; then \
	  xvfb-run -a -s "-screen 0 1024x768x24" $(BUILD)/xmas2004-capture --video xmas2004.mp4; \
	else \
	  $(BUILD)/xmas2004-capture --video xmas2004.mp4; \
	fi

clean:
	rm -rf $(BUILD)
