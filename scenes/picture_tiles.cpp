// picture_tiles.cpp -- the embedded pictures as tile sets: the photograph the end scroller rises over, the face and the logo the flash effects show
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"
#include "assets/assets.h"
#include "gfx/gl.h"
#include "gfx/tiles.h"

unsigned *photo_tiles, *picture_tiles, *logo_tiles;

int pictures_load(void) {
  scroller_reset();
  glEnable(GL_TEXTURE_2D);
  photo_tiles = tiles_create(photo_image, 640, 480, GL_RGB);
  if (photo_tiles == 0) return 0;
  picture_tiles = tiles_create(face_image, 128, 128, GL_RGB);
  if (picture_tiles == 0) return 0;
  logo_tiles = tiles_create(logo_image, 320, 32, GL_LUMINANCE);
  if (logo_tiles == 0) return 0;
  glDisable(GL_TEXTURE_2D);
  return 1;
}
