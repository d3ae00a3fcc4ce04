// ffmpeg_stand_in.cpp -- an ffmpeg.exe for the Windows capture test: reads the frames piped in and writes, as the "video", what it was given
//
// It takes the file after the second -i as the soundtrack and the last argument as the output
// (each a "file:" URL),
// and writes one line there: "frames BYTES music BYTES", the bytes read from standard input and
// the soundtrack's size.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

static long long stand_in_frames(void) {
  _setmode(_fileno(stdin), _O_BINARY);
  static char block[1 << 16];
  long long total = 0;
  size_t got;
  while ((got = fread(block, 1, sizeof block, stdin)) > 0) total += (long long)got;
  return total;
}

static long long stand_in_file_size(const char *path) {
  FILE *file = path != NULL ? fopen(path, "rb") : NULL;
  if (file == NULL) return -1;
  fseek(file, 0, SEEK_END);
  long long size = ftell(file);
  fclose(file);
  return size;
}

// The capture names its files as URLs of ffmpeg's file protocol ("file:PATH"); the path alone.
static const char *stand_in_path(const char *name) { return strncmp(name, "file:", 5) == 0 ? name + 5 : name; }

int main(int argc, char **argv) {
  const char *music = NULL;
  int inputs = 0;
  for (int i = 1; i + 1 < argc; i++)
    if (strcmp(argv[i], "-i") == 0 && ++inputs == 2) music = stand_in_path(argv[i + 1]);
  long long frames = stand_in_frames();
  FILE *out = argc > 1 ? fopen(stand_in_path(argv[argc - 1]), "wb") : NULL;
  if (out == NULL) return 1;
  fprintf(out, "frames %lld music %lld\n", frames, stand_in_file_size(music));
  return fclose(out) == 0 ? 0 : 1;
}
