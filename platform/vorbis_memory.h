// vorbis_memory.h -- Ogg Vorbis decoding straight out of a block of memory
#pragma once
#include <vorbis/vorbisfile.h>

struct VorbisMemory {
  const unsigned char *data;
  unsigned length;
  unsigned position;
  OggVorbis_File file;
};

// Opens the stream in `memory` (data and length set by the caller); 1 when it decodes as Vorbis.
int vorbis_memory_open(VorbisMemory *memory);
// Fills up to `frames` interleaved 16-bit frames; answers the frames written, 0 at the end.
long vorbis_memory_read(VorbisMemory *memory, short *out, long frames, int channels);
void vorbis_memory_close(VorbisMemory *memory);
