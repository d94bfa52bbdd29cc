/*
 * Gives the translator interface's virtual destructor its one out-of-line definition.
 */
#include "ui/markup/QGMTranslator.h"

QGMTranslator::~QGMTranslator() = default;
