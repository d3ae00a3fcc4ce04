# win32.cmake -- the Windows build: the demo and its capture program over Win32, WGL and WASAPI, as static .exe files
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Each .exe needs nothing beyond the DLLs that Windows ships.
add_link_options(-static -static-libgcc -static-libstdc++)

set(XMAS_WIN32_PLATFORM_SOURCES
  platform/win32/win_window.cpp
  platform/win32/win_display.cpp
  platform/win32/win_pbuffer.cpp
  platform/win32/win_clock.cpp
  platform/win32/win_quiet.cpp
  platform/win32/win_vorbis.cpp
  platform/win32/win_memory.cpp
  platform/win32/win_process.cpp
  platform/letterbox.cpp
  platform/frame_lead.cpp)

add_library(xmas_core STATIC ${XMAS_CORE_SOURCES} ${XMAS_WIN32_PLATFORM_SOURCES})
target_include_directories(xmas_core PUBLIC ${CMAKE_SOURCE_DIR})
# stb's headers sit beside the Linux system headers, which must not be seen by mingw; as a
# system's headers, their own warnings are not ours.
target_include_directories(xmas_core SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(xmas_core PUBLIC xmas_assets opengl32 glu32 gdi32 user32 psapi)

# The demo: a program without a console, started by a double-click.
add_executable(xmas2004 WIN32 platform/win32/win_main.cpp platform/win32/win_snd.cpp platform/sound_clock.cpp)
target_link_libraries(xmas2004 xmas_core ole32)

# The capture program: a console program, as it is run from a terminal or a script. It renders
# frames, PNG files, benchmarks and the sheet (its cells by the program run again) as on Linux;
# the video, which pipes into ffmpeg, is not in this build.
add_executable(xmas2004-capture
  capture/capture.cpp
  capture/options.cpp
  capture/frame_sink.cpp
  capture/png_write_stb.cpp
  capture/no_video.cpp
  capture/sheet.cpp
  capture/sheet_run_again.cpp
  capture/progress.cpp
  capture/bench.cpp
  capture/common.cpp
  platform/sound_virtual.cpp)
target_include_directories(xmas2004-capture SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(xmas2004-capture xmas_core)

# The sound output alone, for its test under Wine: plays a music file and says its position.
add_executable(win_snd_probe tests/win32/win_snd_probe.cpp platform/win32/win_snd.cpp platform/sound_clock.cpp)
target_link_libraries(win_snd_probe xmas_core ole32 winmm)
