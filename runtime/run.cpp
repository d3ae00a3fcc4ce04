// run.cpp -- the demo's run one frame at a time, the same for every live loop: the loading screen, the pause, then playing
#include "runtime/run.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
#include "runtime/gentle.h"
#include "runtime/loading.h"
#include "runtime/music.h"
#include "runtime/test_hooks.h"
#include "platform/platform.h"

void (*main_loop_frame_hook)(uint32_t music_ms);
void (*main_loop_shown_hook)(void);

static const double RUN_PAUSE_S = 0.5;  // between the loading screen and the music
// The time a frame counts after the picture was hidden: one refresh at 60 Hz, the longest a
// frame is paced to, not the hidden time, so that every per-frame step of the scenes keeps its size.
static const double RUN_SHOWN_AGAIN_S = 1.0 / 60.0;

struct Run {
  int phase;          // a RunPhase
  double pause_end;   // clock_seconds_now() at which the music starts
  FrameState frame;   // the playing run's place in the timeline
};

static Run run = {RUN_ENDED, 0.0, {NULL, 0, 0}};

void run_start(const PrecalcList *list) {
  run.phase = RUN_LOADING;
  loading_start(list);
}

void run_start_playing(const SceneEntry *first) {
  run.phase = RUN_PLAYING;
  run.frame = frame_start(first, 0);
}

static int run_ended(void) {
  run.phase = RUN_ENDED;
  return 0;
}

// One frame of the main loop: the music position read once, the timeline moved on, the entry's
// effects run. A close or an Esc that the frame's pump hears lets that frame finish.
static int run_playing_frame(void) {
  if (quit_flag || run.frame.entry->effect_count == 0) return run_ended();
  demo_pump();
  uint32_t music_ms = music_position_ms();
  if (main_loop_frame_hook) main_loop_frame_hook(music_ms);
  frame_step(&run.frame, music_ms);
  gentle_frame(music_ms);
  window_swap();
  if (main_loop_shown_hook) main_loop_shown_hook();
  return 1;
}

// The window keeps the loading screen's last frame while the pause runs; it still answers its
// close box, and a close or an Esc ends the run once the pause is over. Then the music starts
// and the first frame is played.
static int run_pause_frame(void) {
  demo_pump();
  if (clock_seconds_now() < run.pause_end) return 1;
  if (quit_flag) return run_ended();
  music_play();
  demo_pump();  // a close or an Esc while the sound was being chosen ends the run here
  clock_start();
  run_start_playing(timeline);
  return run_playing_frame();
}

// Esc during the loading ends the run there, without the pause.
static int run_loading_frame(void) {
  if (loading_frame()) return 1;
  if (quit_flag) return run_ended();
  run.phase = RUN_PAUSE;
  run.pause_end = clock_seconds_now() + RUN_PAUSE_S;
  return 1;
}

int run_frame(void) {
  if (run.phase == RUN_LOADING) return run_loading_frame();
  if (run.phase == RUN_PAUSE) return run_pause_frame();
  if (run.phase == RUN_PLAYING) return run_playing_frame();
  return 0;
}

void run_frame_end(int was_hidden) {
  if (run.phase != RUN_PLAYING) return;
  clock_mark();
  frame_took(&run.frame, frame_ms_from_seconds(was_hidden ? RUN_SHOWN_AGAIN_S : clock_last_frame()));
}

int run_phase(void) { return run.phase; }

int run_frame_ms(void) { return run.frame.frame_ms; }

int run_succeeded(void) { return loading_succeeded(); }
