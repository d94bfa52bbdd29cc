// Making an installer out of the installer program and a payload.
//
// The program's initialised data holds a 4-byte little-endian value right before the text
// "ARYIMAGEOFFSET_" and its NUL; that text must occur exactly once in the program. The value
// receives the size of the program image, where the payload begins. The payload is appended, then
// the self-check marker and digest (TUtils::writeInstallerChecksum).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The marker's 16 bytes (the text and its NUL).
extern const unsigned char kImageOffsetMarker[16];

// Positions of every occurrence of the marker in the bytes.
std::vector<size_t> findImageOffsetMarkers(const std::vector<unsigned char>& image);

// The offset stored before the first marker of the file: true, or false without a marker.
bool readImageOffset(const std::string& path, uint32_t* offset);

// Writes a payload at the file's position: true, or false with *error.
using PayloadWriter = std::function<bool(std::FILE* file, std::string* error)>;

// Writes the installer program (stripped of its symbols with the system's strip, unless strip is
// false) with the payload to out, as an executable file, and appends the self-check. True, or
// false with *error.
bool writeInstaller(const std::string& program, bool strip, const PayloadWriter& payload,
                    const std::string& out, std::string* error);

// Writes the payload alone for the -bin switch: true, or false with *error.
bool writePayloadFile(const PayloadWriter& payload, const std::string& out, std::string* error);
