// The buffered stream behind a text-mode file opened for reading only (File.h, "r" / "rt").
//
// The C library's stream holds a buffer of translated characters (CR LF already LF) and reads it
// a block at a time, so fread, fgets and fgetc cost about what they cost on a binary stream. The
// library believes one file byte per character, and this stream keeps that belief from showing:
// ftell answers the offset in the file of the next character, fseek takes offsets in the file
// (SEEK_SET, SEEK_CUR as ftell plus the bytes given, SEEK_END), and a read after a seek starts at
// exactly that byte (a seek between the CR and the LF of a pair reads that LF as a line end of its
// own). After ungetc of the character just read, ftell is the offset of that character; after
// ungetc of any other character, each pushed-back character counts one byte back from the offset
// of the next character in the file. A CR as the last byte of the file stays a CR.
#pragma once

#include <cstdio>

namespace plat {

// A stream reading the open descriptor `fd` (which it owns from then on) as text mode reads it.
// `onClose` is called with the stream just before the descriptor is closed. Null with errno set
// when the stream cannot be made; the descriptor is then still the caller's.
FILE* openTextReadStream(int fd, void (*onClose)(const FILE*));

}  // namespace plat
