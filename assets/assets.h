// assets.h -- the embedded data: every file the build turns into a constant array
#pragma once

#define ASSET(name)                   \
  extern const unsigned char name[];  \
  extern const unsigned int name##_size

ASSET(music_data);        // music.ogg: Ogg Vorbis, 44.1 kHz stereo
ASSET(font_bitmap);       // font.bin: 256 glyphs of 8x16, one byte per row, bit 7 leftmost
ASSET(shell_mesh);        // shell.mesh, box.mesh, tree.mesh: mesh chunk files
ASSET(box_mesh);
ASSET(tree_mesh);
ASSET(quadtree_streams);  // pictures.qt: sixteen quadtree picture streams back to back
ASSET(quadtree_offsets);  // pictures.idx: 17 little-endian u32, each stream's start and the end
ASSET(photo_image);       // photo.rgb: 640x480 RGB, top row first
ASSET(face_image);        // face.rgb: 128x128 RGB
ASSET(logo_image);        // logo.lum: 320x32 luminance
ASSET(gift_image);        // gift.rgba: 256x256 RGBA

#undef ASSET
