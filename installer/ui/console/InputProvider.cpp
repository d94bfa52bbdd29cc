/*
 * Defaults for a provider that overrides none of these: prompts return at once, abort does
 * nothing, both queries answer false.
 */
#include "ui/console/InputProvider.h"

InputProvider::~InputProvider() = default;

void InputProvider::promptAndWait(const char*) {}

void InputProvider::abort() {}

bool InputProvider::inputEnded() { return false; }

bool InputProvider::answersUnattended() const { return false; }
