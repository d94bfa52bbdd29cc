// The text utilities of the library in one include.
#pragma once

#include "tutils/CharChecks.h"
#include "tutils/TextClean.h"
#include "tutils/TextReplace.h"
#include "tutils/TextSplit.h"
