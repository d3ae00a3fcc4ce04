# linux.cmake -- the Linux desktop: the demo and its capture program over SDL2 (X11, or Wayland through SDL), PulseAudio, PipeWire and libvorbisfile
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
# The demo takes its header only: linux_rtkit.cpp opens libdbus at run time.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_library(GLU_LIBRARY GLU REQUIRED)
# stb's headers (the PNG writer and reader), as a system's headers: their own warnings are not ours.
set(XMAS_STB_INCLUDE /usr/include/stb)

# The platform: the only code that includes SDL, the sound servers' clients or libvorbisfile.
add_library(xmas_platform STATIC
  platform/linux/linux_window.cpp
  platform/linux/linux_presented.cpp
  platform/linux/linux_display.cpp
  platform/linux/linux_clock.cpp
  platform/linux/linux_say.cpp
  platform/linux/linux_memory.cpp
  platform/linux/linux_files.cpp
  platform/linux/linux_process.cpp
  platform/linux/linux_vorbis.cpp
  platform/desktop/sound_stream.cpp
  platform/desktop/sound_clock.cpp
  platform/desktop/letterbox.cpp
  platform/desktop/frame_lead.cpp
  platform/window_gl.cpp
  platform/null/null_pbuffers.cpp)
target_include_directories(xmas_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_platform PUBLIC PkgConfig::SDL2 PkgConfig::VORBISFILE OpenGL::GL ${CMAKE_DL_LIBS})

# The demo itself over it: runtime, graphics services, content, sync and scenes.
add_library(xmas_core STATIC ${XMAS_CORE_SOURCES} ${XMAS_DESKTOP_SOURCES})
target_include_directories(xmas_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_core PUBLIC xmas_assets xmas_platform ${GLU_LIBRARY} m)

# The two ways the music is heard: through the machine's sound, or not at all.
add_library(xmas_sound_device OBJECT platform/linux/linux_snd.cpp platform/linux/linux_snd_pulse.cpp
  platform/linux/linux_snd_pipewire.cpp platform/linux/linux_rtkit.cpp)
target_include_directories(xmas_sound_device PRIVATE ${DBUS_INCLUDE_DIRS})
target_link_libraries(xmas_sound_device PUBLIC xmas_platform PkgConfig::PULSE PkgConfig::PIPEWIRE ${CMAKE_DL_LIBS})
add_library(xmas_sound_null OBJECT platform/null/null_snd.cpp)
target_link_libraries(xmas_sound_null PUBLIC xmas_platform)

add_executable(xmas2004 platform/linux/linux_main.cpp)
target_link_libraries(xmas2004 xmas_core xmas_sound_device)

add_executable(xmas2004-capture ${XMAS_CAPTURE_SOURCES})
target_include_directories(xmas2004-capture SYSTEM PRIVATE ${XMAS_STB_INCLUDE})
target_link_libraries(xmas2004-capture xmas_core xmas_sound_null)

# The portable folder's build: see the file.
option(XMAS_PORTABLE "Link SDL2, Vorbis and the C++ runtime in; open the sound libraries at run time" OFF)
if(XMAS_PORTABLE)
  include(platform/linux/linux_portable.cmake)
endif()

# Installed by the Debian package (CMAKE_INSTALL_PREFIX=/usr): the games under /usr/games.
install(TARGETS xmas2004 xmas2004-capture RUNTIME DESTINATION games)
