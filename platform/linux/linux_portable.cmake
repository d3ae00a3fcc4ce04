# linux_portable.cmake -- the portable build: SDL2, Ogg, Vorbis, libstdc++ and libgcc linked in, the sound and
# X extension libraries opened at run time (linux_portable.cpp), so that the two programs need only glibc,
# libGL, libGLU, libX11 and libXext.
set(XMAS_STATIC_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  set(XMAS_STATIC_DIR /usr/lib/x86_64-linux-gnu)
endif()

# Each imported library keeps its headers and links its archives instead of the shared library.
function(xmas_link_static target)
  list(TRANSFORM ARGN PREPEND ${XMAS_STATIC_DIR}/)
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_OPTIONS "")
endfunction()

xmas_link_static(PkgConfig::SDL2 libSDL2.a libX11.so libXext.so)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES m dl pthread)
xmas_link_static(PkgConfig::VORBISFILE libvorbisfile.a libvorbis.a libogg.a)
# Their functions come from linux_portable.cpp, which opens the libraries when present.
xmas_link_static(PkgConfig::PULSE)
xmas_link_static(PkgConfig::PIPEWIRE)

# An object file, not an archive: it must stand before libSDL2.a, whose own Wayland and KMS/DRM
# driver entries it replaces.
foreach(program xmas2004 xmas2004-capture)
  target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux/linux_portable.cpp)
  target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
endforeach()
