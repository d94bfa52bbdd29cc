// Reading files as text mode gives them, at the speed of binary reads.
//
// A stream opened in text mode (File.h) turns each CR LF into LF and keeps its offsets exact (one
// that only reads is buffered, TextReadStream.h; one that also writes costs a library call for
// every byte it hands out). Readers that take a whole file, or its lines one after another, need
// neither seeks nor offsets: they read the file in binary here and the CR LF pairs become LF in the
// same pass. What they get is byte for byte what a text-mode
// stream would have given them (a lone CR stays, also as the last byte; a NUL byte is a byte).
//
//   std::string text;
//   if (!plat::readTextFile("C:\\ProgramData\\app.ini", text)) return false;   // lastError says
//   why
//
//   plat::FileHandle log(plat::openFile(path, "rb"));
//   std::string line;
//   while (plat::readTextLine(log.get(), line)) ...   // each line without its CR LF or LF
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Turns every CR LF of the `size` bytes at `data` into LF, moving the rest up, and returns the new
// length. A CR that is not followed by LF (also one at the end) stays.
size_t collapseCrLf(char* data, size_t size);

// Appends the whole file to `out` as a text-mode read gives it. False, with lastError (and errno)
// set as openFile sets them, when the file cannot be opened or read; `out` then holds what it held.
bool readTextFile(std::string_view windowsPath, std::string& out);

// Reads the next line of a stream opened in binary mode as a text-mode read gives it: the bytes up
// to the next LF, without that LF and without a CR right before it (any other CR stays). `ended`,
// when given, tells whether the line ended with an LF (the last line of a file may not). False
// with the line empty when nothing was left to read or reading failed (ferror tells which); a
// null stream reads nothing.
bool readTextLine(FILE* binaryStream, std::string& line, bool* ended = nullptr);

}  // namespace plat
