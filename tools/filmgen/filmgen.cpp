// filmgen.cpp -- writes the sixteen film frames as raw grey bytes and a contact-sheet preview
#include "film.h"
#include "png_out.h"

#include <stdio.h>
#include <stdlib.h>

// Draws the frames into one heap block, writes that block out whole, then passes the same block to
// the optional preview; the exit status is 2 for a wrong argument count and 1 for later failures.
static const char film_usage[] =
    "usage: xmas2004-filmgen FRAMES_OUT [PREVIEW_PNG]\n"
    "  FRAMES_OUT   16 frames of 256x256 grey bytes, frame after frame, row 0 at the top\n"
    "  PREVIEW_PNG  the frames as a 4x4 contact sheet\n";

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fputs(film_usage, stderr);
    return 2;
  }
  const size_t frame_bytes = FILM_SIDE * FILM_SIDE;
  unsigned char *frames = (unsigned char *)malloc(frame_bytes * FILM_FRAMES);
  if (!frames)
    return 1;
  for (int i = 0; i < FILM_FRAMES; i++)
    film_frame_draw(i, frames + i * frame_bytes);
  FILE *file = fopen(argv[1], "wb");
  // The fclose result counts too, because buffered bytes may reach the disk, and fail, only then.
  if (!file || fwrite(frames, frame_bytes, FILM_FRAMES, file) != FILM_FRAMES || fclose(file) != 0) {
    fprintf(stderr, "xmas2004-filmgen: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 3 && !png_contact_sheet_write(argv[2], frames, FILM_FRAMES, 4)) {
    fprintf(stderr, "xmas2004-filmgen: cannot write %s\n", argv[2]);
    return 1;
  }
  free(frames);
  return 0;
}
