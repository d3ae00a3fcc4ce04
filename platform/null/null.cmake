# null.cmake -- the null system: the whole contract with no window, a silent sound and no pbuffers, as xmas2004-null; a new port starts from a copy. It opens the music as the desktops do (their stream, the clock it reports to).
add_library(xmas_platform_null STATIC
  platform/null/null_window.cpp
  platform/null/null_clock.cpp
  platform/null/null_say.cpp
  platform/null/null_process.cpp
  platform/null/null_decoder.cpp
  platform/null/null_snd.cpp
  platform/null/null_pbuffers.cpp
  platform/desktop/sound_stream.cpp
  platform/desktop/sound_clock.cpp
  platform/desktop/frame_lead.cpp
  platform/window_gl.cpp)
target_include_directories(xmas_platform_null PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_platform_null PUBLIC OpenGL::GL)

# The demo over it, compiled again: nothing of another system's platform is linked in.
add_library(xmas_core_null STATIC ${XMAS_CORE_SOURCES} ${XMAS_DESKTOP_SOURCES})
target_include_directories(xmas_core_null PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_core_null PUBLIC xmas_assets xmas_platform_null ${GLU_LIBRARY} m)

add_executable(xmas2004-null platform/null/null_main.cpp)
target_link_libraries(xmas2004-null xmas_core_null)
