# web.cmake -- the browser build: the demo over the fixed-function layer and the web platform, as build-web/
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The platform: the fixed-function layer over WebGL 2, the canvas, the clock and the page's sound.
add_library(xmas_platform STATIC
  platform/web/ff_state.cpp
  platform/web/ff_matrix.cpp
  platform/web/ff_vertex.cpp
  platform/web/ff_texture.cpp
  platform/web/ff_program.cpp
  platform/web/ff_lines.cpp
  platform/web/ff_webgl.cpp
  platform/web/web_window.cpp
  platform/web/web_clock.cpp
  platform/web/web_snd.cpp
  platform/window_gl.cpp
  platform/null/null_pbuffers.cpp)
target_include_directories(xmas_platform PUBLIC ${CMAKE_SOURCE_DIR})

# The demo itself over it, without the desktop's start question and main loop: the browser
# drives the frames.
add_library(xmas_core STATIC ${XMAS_CORE_SOURCES})
target_include_directories(xmas_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(xmas_core PUBLIC xmas_assets xmas_platform)

set(XMAS_WEB_LINK_OPTIONS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXIT_RUNTIME=0)

# The page's program: demo.js and demo.wasm beside index.html.
add_executable(demo platform/web/web_main.cpp platform/web/web_main_live.cpp)
target_link_libraries(demo xmas_core)
# web/launch.js makes a fresh instance of the compiled module for every run.
target_link_options(demo PRIVATE ${XMAS_WEB_LINK_OPTIONS} -sMODULARIZE=1 -sEXPORT_NAME=createXmasDemo)
set_target_properties(demo PROPERTIES SUFFIX ".js")
# demo.wasm again as a script, demo.wasm.js, its bytes in base64: a page opened from the disk may
# load the scripts beside it, where browsers refuse it a fetch of any file.
add_custom_command(TARGET demo POST_BUILD
  COMMAND sh -c "{ printf \"var XmasDemoWasm = '\"; base64 -w 0 demo.wasm; printf \"';\\n\"; } > demo.wasm.js"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
# The page around it: the start question, the sound, the end line (web/). launch.js checks the
# address against the timeline's end, read from the timeline's own header.
foreach(file index.html page.css page.js audio.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()
file(STRINGS ${CMAKE_SOURCE_DIR}/runtime/timeline.h XMAS_END_LINE REGEX "^#define TIMELINE_END_MS [0-9]+$")
string(REGEX REPLACE "^#define TIMELINE_END_MS " "" XMAS_TIMELINE_END_MS "${XMAS_END_LINE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/runtime/timeline.h)
configure_file(${CMAKE_SOURCE_DIR}/web/launch.js ${CMAKE_BINARY_DIR}/launch.js @ONLY)
