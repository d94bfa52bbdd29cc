# installer_pack: makes installers (the installer program with a product's payload appended and its
# self-check) and standalone payload files for the installer's -bin switch, and lists payloads
# through the installer's own reader.
file(GLOB _pack_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pack/*.cpp)
tarn_executable(installer_pack SOURCES ${_pack_sources} LIBS actions engine ui tutils plat ZLIB::ZLIB)
# The tool is started once per package and spends a good part of a small product's time loading:
# outside sanitizer builds it carries the C++ runtime in itself and is not position-independent,
# so that starting it maps no runtime library and relocates next to nothing.
if(NOT TARN_SANITIZE)
  target_link_options(installer_pack PRIVATE -static-libstdc++ -static-libgcc -no-pie)
endif()
