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
  platform/letterbox.cpp
  platform/frame_lead.cpp)

# stb_vorbis, compiled into the decoder's file, trips a warning of the compiler's own guessing.
set_source_files_properties(platform/win32/win_vorbis.cpp PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)

add_library(xmas_core STATIC ${XMAS_CORE_SOURCES} ${XMAS_WIN32_PLATFORM_SOURCES})
target_include_directories(xmas_core PUBLIC ${CMAKE_SOURCE_DIR})
# stb's headers sit beside the Linux system headers, which must not be seen by mingw.
target_include_directories(xmas_core PRIVATE /usr/include/stb)
target_link_libraries(xmas_core PUBLIC xmas_assets opengl32 glu32 gdi32 user32)

# The demo: a program without a console, started by a double-click.
add_executable(xmas2004 WIN32 platform/win32/win_main.cpp platform/sound_clock.cpp platform/sound_virtual.cpp)
target_link_libraries(xmas2004 xmas_core)
