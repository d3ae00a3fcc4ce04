// web_main.cpp -- the browser build's entry: start-up, then frames driven by the browser, live or at a set time
//
// main() runs when demo.js has loaded: the start-up, then the browser calls a frame function once
// per animation frame (emscripten_set_main_loop). Esc is heard in web_window.cpp.
// The page's address chooses the run: index.html plays the demo live (web_main_live.cpp);
// index.html?at=MS renders, on the virtual clock at 60 fps from the start of the entry holding MS,
// every frame up to the first at or after MS, leaves that one on the canvas and sets the title to
// "frame MS"; index.html?bench&fps=N[&start=MS&end=MS] times the frames of every entry played and
// leaves the figures in window.benchResult, then sets the title to "bench done". The start of the
// entry entered is left in window.entryStartMs.
#include "platform/platform.h"
#include "platform/web/ff.h"
#include "platform/web/web_local.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
#include "runtime/gentle.h"
#include <emscripten/emscripten.h>
#include <stdio.h>

enum { WEB_WIDTH = 640, WEB_HEIGHT = 480, WEB_FRAME_MS_BUDGET = 40 };

static VirtualRun run;
static long web_at_ms = -1;  // the frame mode's wanted time; -1 when playing live
static int web_bench;
static long web_bench_end_ms;
static double bench_seconds[TIMELINE_ENTRIES], bench_layer_seconds[TIMELINE_ENTRIES];
static int bench_frames[TIMELINE_ENTRIES];

// The page has read and checked its address (launch.js): each number is whole and in its
// range, -1 where it was not given or the address was refused.
static long web_query_number(const char *name) {
  return EM_ASM_INT({ return XmasDemo.address()[UTF8ToString($0)]; }, name);
}

static int web_failure(const char *what) {
  fprintf(stderr, "xmas2004: %s\n", what);
  EM_ASM({ document.title = 'failed: ' + UTF8ToString($0); }, what);
  return 1;
}

// The same start-up as the capture program's: window, buffers, tables, every precalc step.
static int web_start(void) {
  int window_failed = 0;
  const char *failed = demo_start(0, 1, &window_failed);
  if (failed == NULL) failed = demo_start_offline(NULL);
  return failed != NULL ? web_failure(failed) : 0;
}

static void web_run_enter(uint32_t music_ms, int fps) {
  virtual_run_start(&run, timeline, music_ms, fps);
  EM_ASM({ window.entryStartMs = $0; }, (int)run.frame.entry->start_ms);
}

// Renders the next frame of the virtual clock.
static void web_frame_next(void) {
  uint32_t music_ms = virtual_run_next_ms(&run);
  virtual_run_frame(&run);
  gentle_frame(music_ms);
  window_swap();
}

// Frame mode: as many frames as fit the budget, so the page stays responsive.
static void web_frame_mode(void) {
  double started = emscripten_get_now();
  while (emscripten_get_now() - started < WEB_FRAME_MS_BUDGET) {
    uint32_t music_ms = virtual_run_next_ms(&run);
    web_frame_next();
    if (music_ms >= (uint32_t)web_at_ms || run.frame.entry->effect_count == 0) {
      emscripten_cancel_main_loop();
      EM_ASM({ document.title = 'frame ' + $0; }, (int)web_at_ms);
      return;
    }
  }
}

// Waits until WebGL has drawn everything asked of it, by reading one pixel back.
static void web_gl_wait(void) {
  unsigned char pixel[4 * 3];
  ff_read_pixels_rgb(1, 1, pixel);
}

// Each frame's time goes to the page as it is taken, so the page can give medians.
static void web_bench_frame(int entry, double ms) {
  EM_ASM({
    window.benchFrames = window.benchFrames || [];
    (window.benchFrames[$0] = window.benchFrames[$0] || []).push($1);
  }, entry, ms);
}

static void web_bench_report(void) {
  EM_ASM({ window.benchResult = []; });
  for (int e = 0; e < TIMELINE_ENTRIES; e++) {
    if (bench_frames[e] == 0) continue;
    EM_ASM({
      var times = window.benchFrames[$0].slice().sort(function(a, b) { return a - b; });
      window.benchResult.push({entry: $0, frames: $1, ms: $2, layerMs: $3, medianMs: times[times.length >> 1]});
    }, e, bench_frames[e], bench_seconds[e] * 1000.0 / bench_frames[e], bench_layer_seconds[e] * 1000.0 / bench_frames[e]);
  }
  EM_ASM({ document.title = 'bench done'; });
}

// Bench mode: each frame drawn and waited for, then drawn again without WebGL to time the layer alone.
static void web_bench_mode(void) {
  double started = emscripten_get_now();
  while (emscripten_get_now() - started < WEB_FRAME_MS_BUDGET) {
    uint32_t music_ms = virtual_run_next_ms(&run);
    if (run.frame.entry->effect_count == 0 || music_ms >= (uint32_t)web_bench_end_ms) {
      emscripten_cancel_main_loop();
      web_bench_report();
      return;
    }
    int entry = (int)(scene_at(timeline, music_ms) - timeline);
    double t0 = emscripten_get_now();
    web_frame_next();
    web_gl_wait();
    double t1 = emscripten_get_now();
    bench_seconds[entry] += (t1 - t0) / 1000.0;
    bench_frames[entry]++;
    web_bench_frame(entry, t1 - t0);
    ff_webgl_muted = 1;
    scene_run(run.frame.entry, (int)music_ms, run.frame.elapsed_ms, 0);
    ff_webgl_muted = 0;
    bench_layer_seconds[entry] += (emscripten_get_now() - t1) / 1000.0;
  }
}

static void web_frame(void) {
  if (web_at_ms >= 0) web_frame_mode();
  else web_bench_mode();
}

int main(int argc, char **argv) {
  EM_ASM({ window.timelineEndMs = $0; }, TIMELINE_END_MS);  // the moment the demo ends, for the page's tests
  web_at_ms = web_query_number("at");
  gentle_on = web_query_number("gentle") > 0 || EM_ASM_INT({ return window.XmasGentle ? 1 : 0; });
  EM_ASM({ window.gentleOn = $0; }, gentle_on);  // what the run chose, for the page's tests
  web_bench = web_query_number("bench") >= 0;
  long fps = web_query_number("fps"), start = web_query_number("start");
  web_bench_end_ms = web_query_number("end");
  if (web_at_ms < 0 && !web_bench) return web_live_main();
  if (web_start()) return 1;
  if (web_bench_end_ms < 0) web_bench_end_ms = timeline[TIMELINE_SCENES].start_ms;
  if (web_at_ms >= 0) start = scene_at(timeline, (uint32_t)web_at_ms)->start_ms;
  web_run_enter(start > 0 ? (uint32_t)start : 0, fps > 0 ? (int)fps : 60);
  emscripten_set_main_loop(web_frame, 0, 0);
  return 0;
}
