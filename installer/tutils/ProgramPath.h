// The path of the running program, stored once at start-up.
#pragma once

// Copies at most 1559 characters of the path into the program-path buffer.
void setProgramPath(const char* path);
// The program-path buffer: "bla" until setProgramPath stores the real path.
char* programPath();
