// vorbis_memory.cpp -- Ogg Vorbis decoding straight out of a block of memory
#include "platform/vorbis_memory.h"
#include "platform/music_decoder.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Lets libvorbisfile read a block of memory as if it were a file, through read, seek and tell
// callbacks that share the position in VorbisMemory, and wraps that as the MusicDecoder the sound
// code uses. The bytes are not copied, so they must outlive the decoder. Position never passes
// length, which keeps the subtraction in the read callback from wrapping.
static size_t memory_read(void *out, size_t size, size_t count, void *source) {
  VorbisMemory *memory = (VorbisMemory *)source;
  if (size == 0) return 0;
  size_t left = memory->length - memory->position;
  size_t items = count;
  // Only whole items are handed out: with 10 bytes left and a size of 4, two items go and 2 bytes
  // stay.
  if (items > left / size) items = left / size;
  memcpy(out, memory->data + memory->position, items * size);
  memory->position += (unsigned)(items * size);
  return items;
}

static int memory_seek(void *source, ogg_int64_t offset, int whence) {
  VorbisMemory *memory = (VorbisMemory *)source;
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = memory->position;
  if (whence == SEEK_END) base = memory->length;
  ogg_int64_t target = base + offset;
  // The very end is a valid target; a refused seek leaves the position as it was.
  if (target < 0 || target > (ogg_int64_t)memory->length) return -1;
  memory->position = (unsigned)target;
  return 0;
}

static long memory_tell(void *source) {
  return (long)((VorbisMemory *)source)->position;
}

int vorbis_memory_open(VorbisMemory *memory) {
  // No close callback, since the caller owns the memory.
  ov_callbacks callbacks = {memory_read, memory_seek, NULL, memory_tell};
  memory->position = 0;
  if (memory->data == NULL) return 0;
  return ov_open_callbacks(memory, &memory->file, NULL, 0, callbacks) == 0;
}

long vorbis_memory_read(VorbisMemory *memory, short *out, long frames, int channels) {
  long bytes_wanted = frames * channels * 2;
  long done = 0;
  int section = 0;
  while (done < bytes_wanted) {
    // One call may give less than asked, hence the loop. The arguments ask for little-endian,
    // 2-byte, signed samples.
    long got = ov_read(&memory->file, (char *)out + done, (int)(bytes_wanted - done), 0, 2, 1, &section);
    if (got == OV_HOLE) continue;  // a gap in the data: decoding resumes after it
    if (got <= 0) break;
    done += got;
  }
  return done / (channels * 2);
}

void vorbis_memory_close(VorbisMemory *memory) {
  ov_clear(&memory->file);
}

// The soundtrack's decoder on systems with libvorbisfile.
struct MusicDecoder {
  VorbisMemory vorbis;
};

MusicDecoder *music_decoder_open(const unsigned char *data, unsigned length) {
  MusicDecoder *decoder = (MusicDecoder *)calloc(1, sizeof(MusicDecoder));
  if (decoder == NULL) return NULL;
  decoder->vorbis.data = data;
  decoder->vorbis.length = length;
  if (vorbis_memory_open(&decoder->vorbis)) return decoder;
  // The struct alone is freed, as a failed open leaves no file to clear.
  free(decoder);
  return NULL;
}

long music_decoder_read(MusicDecoder *decoder, short *out, long frames) {
  return vorbis_memory_read(&decoder->vorbis, out, frames, 2);
}

int64_t music_decoder_frames(MusicDecoder *decoder) { return ov_pcm_total(&decoder->vorbis.file, -1); }

void music_decoder_close(MusicDecoder *decoder) {
  vorbis_memory_close(&decoder->vorbis);
  free(decoder);
}
