/*
 * Gives the reader base its destructor and a setLog that ignores its sink.
 */
#include "actions/payload/SolidDecompressor.h"

SolidDecompressor::~SolidDecompressor() = default;

void SolidDecompressor::setLog(PConsole*) {}
