/*
 * Defines the virtual destructor through which factory-made writers are deleted.
 */
#include "actions/payload/SolidCompressor.h"

SolidCompressor::~SolidCompressor() = default;
