// scroller.cpp -- end scroller: credits and greetings rising over the photograph
#include "scenes/scroller.h"
#include "gfx/screen.h"
#include "gfx/gl.h"
#include "gfx/text.h"
#include "gfx/tiles.h"
#include "scenes/picture_tiles.h"

// Scrolls a column of text up over a photograph at four rows a second, fading in from black at the
// start and out to black from 196224 ms. fx_scroller lets scroller_advance move the one static
// state, then draws photograph, lines, white band and fade in that order. The state keeps a window
// of row pointers whose last slot is the row entering at the bottom. pictures_load, which calls
// scroller_reset and makes the photograph's tiles, must run before the first frame.
static const char B[] = " ";  // a blank row

// The column's text, row by row; the greetings (rows 42-66 and 72-121) are invented names.
static const char *const scroll_text[SCROLL_ROWS] = {
  B, B, B, B, B, B, B, B, B, B,                                   //   0-9
  B, B, B, B, B, B, B, B, B, B,                                   //  10-19
  B, B,                                                           //  20-21
  "you've been watching", B,                                      //  22-23
  "we are gzrm44tokqlwe", B,                                      //  24-25
  "made by wintergravel", "in the year 2004!!", B, B,             //  26-29
  "... now THAT was a", "coding bender =)", B,                    //  30-32
  "close to 35 hours", "straight from start", "to finish.........", B,  //  33-36
  "we need sleep.", B,                                            //  37-38
  "a hearty merry xmas", "flies out to:", B,                      //  39-41
  "amber kettle crew",                                            //  42: groups
  "bismuth owls",
  "cardboard zeppelin",
  "copper walrus",
  "dusk lantern",
  "eleven radishes",
  "fjord machinery",
  "gravy syndicate",
  "hollow teaspoon",
  "inkwell parade",                                               //  51
  "jellyfish union",
  "kilnworks collective",
  "lentil orbit",
  "marzipan signal",
  "nocturne plumbing",
  "oat static",
  "pumice brigade",
  "quartz mitten",
  "rusty sextant",
  "sleet factory",                                                //  61
  "tundra pixel co",
  "umber vector",
  "velvet abacus",
  "woollen circuit",
  "yodel parallax",                                               //  66
  B,                                                              //  67
  "... which probably", "includes half of these", "geezers as well ...", B,  //  68-71
  "acornlatch",                                                   //  72: handles
  "bramblewit",
  "cobaltmoth",
  "crumbfrost",
  "dapplegrub",
  "dorfwinkle",
  "eelgrasper",
  "fennelbot",
  "fizzlenook",
  "glimmerhob",                                                   //  81
  "gruntlepip",
  "hazelspork",
  "humblequill",
  "inkfrogger",
  "jottlewax",
  "kelpmonger",
  "knobbleton",
  "lintwhistle",
  "loafsmith",
  "mopplegrim",                                                   //  91
  "mugwortzz",
  "nibblesnorf",
  "noodlecrank",
  "oddsprocket",
  "pebblemunch",
  "pickletrance",
  "plinkfarthing",
  "quibblefin",
  "rattlegourd",
  "rindsworth",                                                   // 101
  "scrumbleton",
  "snorklevane",
  "sprockelwitz",
  "thimblegast",
  "tofuwrangler",
  "trundlebeak",
  "umbrellophone",
  "vaporgnome",
  "wafflegrit",
  "wobblecairn",                                                  // 111
  "wortlebop",
  "xylofrond",
  "yarnquake",
  "yodelcrumb",
  "zestmangle",
  "zibblewick",
  "zinctoast",
  "zoopleflux",
  "zorbletack",
  "ZYMOSPLINT",                                                   // 121
  B, B,                                                           // 122-123
  "this demo was made", "for our annual", "online xmas demo", "compo ...", B,  // 124-128
  "for voting info", "and the releases", "visit our website!", B,              // 129-132
  "(this scrolly isn't", "wide enough for the", "URL, so find it in",          // 133-135
  "the infofile that", "came with this", "thing)", B,                          // 136-139
  "time for us to sleep", B,                                      // 140-141
  "bye!",                                                         // 142
  B, B, B, B, B, B, B, B, B, B, B, B, B, B,                       // 143-156
};

static ScrollState scroller = {{0}, 0.0f, 0, 0, 1.0f};

// row must lie between 0 and SCROLL_ROWS - 1.
const char *scroller_text(int row) { return scroll_text[row]; }

void scroller_start(ScrollState *s) {
  for (int k = 0; k < SCROLL_SLOTS; k++) s->scroll_lines[k] = 0;
  // Only the bottom slot is filled, so the column enters from below; null slots are skipped when
  // drawing. From here on the last slot holds scroll_text[scroll_row].
  s->scroll_lines[SCROLL_SLOTS - 1] = scroll_text[0];
  s->scroll_offset = 0.0f;
  s->scroll_row = 0;
  s->scroll_fade_state = 0;
  s->scroll_fade_alpha = 1.0f;
}

void scroller_reset(void) { scroller_start(&scroller); }

// State 0 fades in from black, state 1 shows the picture without a fade, state 2 fades out. Fading
// in takes 1 / 0.26666668 = 3.75 seconds, fading out from clear 1 / 0.04 = 25. Only scroller_start
// leads back from state 2.
static void scroller_fade(ScrollState *s, float dt, int music_ms) {
  if (s->scroll_fade_state == 0) {
    s->scroll_fade_alpha -= dt * 0.26666668f;
    if (s->scroll_fade_alpha <= 0.0f) {
      s->scroll_fade_alpha = 0.0f;
      s->scroll_fade_state = 1;
    }
  }
  // Applies in state 0 as well, so a fade-in cut short turns round at the alpha it has reached.
  if (music_ms >= 196224) s->scroll_fade_state = 2;
  if (s->scroll_fade_state == 2) {
    s->scroll_fade_alpha += dt * 0.04f;
    if (s->scroll_fade_alpha >= 1.0f) s->scroll_fade_alpha = 1.0f;
  }
}

static void scroller_next_line(ScrollState *s) {
  // Lowering the offset by 1 and moving the lines up one slot cancel out on screen: slot 3 at
  // offset 1.2 and slot 2 at offset 0.2 are both drawn at row 7.8.
  s->scroll_offset -= 1.0f;
  for (int k = 0; k < SCROLL_SLOTS - 1; k++) s->scroll_lines[k] = s->scroll_lines[k + 1];
  s->scroll_row += 1;
  // Rows 154-156 are never shown: the column starts again from row 0.
  if (s->scroll_row >= SCROLL_CYCLE) s->scroll_row = 0;
  s->scroll_lines[SCROLL_SLOTS - 1] = scroll_text[s->scroll_row];
}

int scroller_advance(ScrollState *s, float dt, int music_ms) {
  int changes = 0;
  s->scroll_offset += dt * 4.0f;
  scroller_fade(s, dt, music_ms);
  // A loop, because a long frame can pass several rows: 0.9 plus 0.6 seconds * 4 gives 3.3, so
  // three rows move and 0.3 remains. An offset of exactly 1 waits for the next call.
  for (; s->scroll_offset > 1.0f; changes++) scroller_next_line(s);
  return changes;
}

// Still true once the fade-out has reached full black, so the black quad goes on being drawn and
// the screen stays dark.
int scroller_fading(const ScrollState *s) { return s->scroll_fade_state != 1; }

static void scroller_ortho(void) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The white band that swallows the lines at the top, its soft lower edge, and the fade.
static void scroller_draw_band(const ScrollState *s) {
  // The soft edge depends on smooth shading: flat shading would give that whole quad the alpha 0
  // of its last vertex.
  glShadeModel(GL_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glColor4f(1, 1, 1, 1);
  // Solid from 80 to 96, one 16-pixel row of the 30 on the screen. The top slot lies there at
  // offset 1, so its line is already hidden when scroller_next_line drops it.
  glVertex2i(0, 80); glVertex2i(216, 80); glVertex2i(216, 96); glVertex2i(0, 96);
  glVertex2i(0, 96); glVertex2i(216, 96);
  glColor4f(1, 1, 1, 0);
  glVertex2i(216, 160); glVertex2i(0, 160);
  // Drawn last, so that the black covers the band as well as the text and the photograph.
  if (scroller_fading(s)) {
    glColor4f(0, 0, 0, s->scroll_fade_alpha);
    glVertex2i(0, 0); glVertex2i(640, 0); glVertex2i(640, 480); glVertex2i(0, 480);
  }
  glEnd();
}

static void scroller_draw(const ScrollState *s) {
  screen_begin_2d(GL_FLAT, 640, 480);
  glColor4f(1, 1, 1, 1);
  tiles_draw(photo_tiles, 640, 480);
  for (int k = 0; k < SCROLL_SLOTS; k++)
    if (s->scroll_lines[k] != 0)
      text_draw_80x30(1.0f, k + 6.0f - s->scroll_offset, s->scroll_lines[k], 0, 0, 0, 255);
  scroller_ortho();  // the text calls leave their own matrices behind
  scroller_draw_band(s);
  // This pop relies on screen_begin_2d having pushed the attributes, since nothing in this
  // function does.
  glPopAttrib();
}

void fx_scroller(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  scroller_advance(&scroller, frame_ms * 0.001f, music_ms);
  scroller_draw(&scroller);
}
