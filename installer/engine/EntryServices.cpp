/*
 * Gives the default answers about the running program; date and time are those of compiling this
 * source, not of linking.
 */
#include "engine/EntryServices.h"

#include "plat/Process.h"

EntryServices::~EntryServices() = default;

std::string EntryServices::moduleFileName() { return plat::programPath(); }

std::string EntryServices::buildRevision() { return "000000000000"; }

std::string EntryServices::buildDate() { return __DATE__; }

std::string EntryServices::buildTime() { return __TIME__; }
