# installer_pack: makes installers (the installer program with a product's payload appended and its
# self-check) and standalone payload files for the installer's -bin switch, and lists payloads
# through the installer's own reader.
file(GLOB _pack_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pack/*.cpp)
tarn_executable(installer_pack SOURCES ${_pack_sources} LIBS actions engine ui tutils plat ZLIB::ZLIB)
