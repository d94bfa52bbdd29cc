/*
 * Gives no error text by default, so a caller logs the number.
 */
#include "actions/payload/StripedSolidDecompressor.h"

const char* StripedSolidDecompressor::errorText(int) { return nullptr; }
