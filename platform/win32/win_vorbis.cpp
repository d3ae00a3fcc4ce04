// win_vorbis.cpp -- the Ogg Vorbis decoder of the Windows build: stb_vorbis, compiled here once
#include <stb_vorbis.h>
