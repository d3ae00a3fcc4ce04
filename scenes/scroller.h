// scroller.h -- end scroller: credits and greetings rising over the photograph
#pragma once

enum {
  SCROLL_SLOTS = 25,   // lines of the text column, slot 0 at the top
  SCROLL_ROWS = 157,   // rows of the text table
  SCROLL_CYCLE = 154   // rows actually shown before the column starts again from row 0
};

// The scroller's state; the effect keeps one for the whole run.
struct ScrollState {
  const char *scroll_lines[SCROLL_SLOTS];  // null slots are not drawn
  float scroll_offset;                     // lines moved up since the last line change
  int scroll_row;                          // table row last put into slot 24
  int scroll_fade_state;                   // 0 fading in, 1 no fade, 2 fading out
  float scroll_fade_alpha;                 // opacity of the black fade quad
};

void fx_scroller(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

// Text of a row of the table, for rows 0 to SCROLL_ROWS - 1.
const char *scroller_text(int row);
// Puts the effect's own column at its starting values (pictures_load does, once, before the run).
void scroller_reset(void);
// Puts s at the scroller's starting values: all slots empty but a blank in slot 24, fading in.
void scroller_start(ScrollState *s);
// Moves the column and the fades on by dt seconds at music time music_ms; returns how many
// lines changed.
int scroller_advance(ScrollState *s, float dt, int music_ms);
// Whether the black fade quad is drawn over the scene in this state.
int scroller_fading(const ScrollState *s);
