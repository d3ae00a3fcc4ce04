// linux_vorbis.cpp -- the soundtrack decoded out of memory by libvorbisfile
#include "platform/desktop/music_decoder.h"
#include <vorbis/vorbisfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { DECODER_CHANNELS = 2 };

// The compressed bytes are borrowed, not copied, so they must outlive the decoder. position never
// passes length, which keeps the unsigned subtraction in memory_read from wrapping.
struct MusicDecoder {
  const unsigned char *data;
  unsigned length;
  unsigned position;  // where libvorbisfile reads next
  OggVorbis_File file;
};

static size_t memory_read(void *out, size_t size, size_t count, void *source) {
  MusicDecoder *memory = (MusicDecoder *)source;
  if (size == 0) return 0;
  size_t left = memory->length - memory->position;
  size_t items = count;
  // Whole items only: with 10 bytes left and a size of 4, 2 items are copied and position moves 8.
  // At the end this gives 0, which libvorbisfile takes as end of file.
  if (items > left / size) items = left / size;
  memcpy(out, memory->data + memory->position, items * size);
  memory->position += (unsigned)(items * size);
  return items;
}

static int memory_seek(void *source, ogg_int64_t offset, int whence) {
  MusicDecoder *memory = (MusicDecoder *)source;
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = memory->position;
  if (whence == SEEK_END) base = memory->length;
  ogg_int64_t target = base + offset;
  if (target < 0 || target > (ogg_int64_t)memory->length) return -1;
  memory->position = (unsigned)target;
  return 0;
}

static long memory_tell(void *source) { return (long)((MusicDecoder *)source)->position; }

MusicDecoder *music_decoder_open(const unsigned char *data, unsigned length) {
  if (data == NULL) return NULL;
  MusicDecoder *decoder = (MusicDecoder *)calloc(1, sizeof(MusicDecoder));
  if (decoder == NULL) return NULL;
  decoder->data = data;
  decoder->length = length;
  // The null close callback leaves the bytes with the caller when ov_clear runs.
  ov_callbacks callbacks = {memory_read, memory_seek, NULL, memory_tell};
  if (ov_open_callbacks(decoder, &decoder->file, NULL, 0, callbacks) == 0) return decoder;
  // A failed open has already cleared the OggVorbis_File, so only the struct is freed.
  free(decoder);
  return NULL;
}

// One ov_read may return less than asked, so the loop goes on until the buffer is full. A result
// below frames means the end or an error.
long music_decoder_read(MusicDecoder *decoder, short *out, long frames) {
  long bytes_wanted = frames * DECODER_CHANNELS * 2;
  long done = 0;
  int section = 0;
  while (done < bytes_wanted) {
    // 0, 2, 1 ask for little-endian, 16-bit, signed samples.
    long got = ov_read(&decoder->file, (char *)out + done, (int)(bytes_wanted - done), 0, 2, 1, &section);
    if (got == OV_HOLE) continue;  // a gap in the data: decoding resumes after it
    if (got <= 0) break;
    done += got;
  }
  return done / (DECODER_CHANNELS * 2);
}

int64_t music_decoder_frames(MusicDecoder *decoder) { return ov_pcm_total(&decoder->file, -1); }

void music_decoder_close(MusicDecoder *decoder) {
  ov_clear(&decoder->file);
  free(decoder);
}
