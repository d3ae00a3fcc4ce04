# win32.cmake -- the Windows build: the demo and its capture program over Win32, WGL and WASAPI, as static .exe files
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Each .exe needs nothing beyond the DLLs that Windows ships. No debug sections, and no link time
# in the header, so that one source links to the same bytes on any day.
add_link_options(-static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
# stb's headers sit beside the Linux system headers, which must not be seen by mingw; as a
# system's headers, their own warnings are not ours.
set(XMAS_STB_INCLUDE /usr/include/stb)

# The platform: the only code that includes windows.h, WGL or WASAPI.
add_library(xmas_platform STATIC
  platform/win32/win_window.cpp
  platform/win32/win_display.cpp
  platform/win32/win_pbuffer.cpp
  platform/win32/win_clock.cpp
  platform/win32/win_say.cpp
  platform/win32/win_memory.cpp
  platform/win32/win_files.cpp
  platform/win32/win_process.cpp
  platform/win32/win_vorbis.cpp
  platform/desktop/sound_stream.cpp
  platform/desktop/sound_clock.cpp
  platform/desktop/letterbox.cpp
  platform/desktop/frame_lead.cpp
  platform/window_gl.cpp)
target_include_directories(xmas_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(xmas_platform SYSTEM PRIVATE ${XMAS_STB_INCLUDE})
target_link_libraries(xmas_platform PUBLIC opengl32 gdi32 user32 psapi winmm)

# The demo itself over it: runtime, graphics services, content, sync and scenes.
add_library(xmas_core STATIC ${XMAS_CORE_SOURCES} ${XMAS_DESKTOP_SOURCES})
target_include_directories(xmas_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_core PUBLIC xmas_assets xmas_platform glu32)

# The demo: a program without a console, started by a double-click.
add_executable(xmas2004 WIN32 platform/win32/win_main.cpp platform/win32/win_snd.cpp)
target_link_libraries(xmas2004 xmas_core ole32)

# The capture program: a console program, as it is run from a terminal or a script.
add_executable(xmas2004-capture ${XMAS_CAPTURE_SOURCES} platform/null/null_snd.cpp)
target_include_directories(xmas2004-capture SYSTEM PRIVATE ${XMAS_STB_INCLUDE})
target_link_libraries(xmas2004-capture xmas_core)

# Each program's icon, version information and manifest, of the version `make windows` names
# (VERSION's by default).
enable_language(RC)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
if(NOT XMAS_VERSION)
  file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION XMAS_VERSION LIMIT_COUNT 1)
endif()
string(REPLACE "." "," XMAS_VERSION_COMMAS "${XMAS_VERSION},0")
set(XMAS_VERSION_DOTS "${XMAS_VERSION}.0")
set(XMAS_WINDOWS_ICON ${CMAKE_SOURCE_DIR}/packaging/xmas2004.ico)
function(xmas_windows_resources target description)
  set(XMAS_PROGRAM ${target})
  set(XMAS_PROGRAM_DESCRIPTION ${description})
  set(XMAS_WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/platform/win32/win_manifest.xml.in ${XMAS_WINDOWS_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/platform/win32/win_resources.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
    ${XMAS_WINDOWS_ICON} ${XMAS_WINDOWS_MANIFEST})
endfunction()
xmas_windows_resources(xmas2004 "xmas2004, a real-time audiovisual demo")
xmas_windows_resources(xmas2004-capture "xmas2004-capture, the demo rendered to pictures, video or timings")
