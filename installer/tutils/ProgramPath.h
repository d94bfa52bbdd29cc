// The path of the running program, stored once at start-up.
#pragma once

// Copies the path, cut to a path buffer (TUtils::kPathBufferSize), into the program-path buffer.
void setProgramPath(const char* path);
// The program-path buffer: "bla" until setProgramPath stores the real path.
char* programPath();
