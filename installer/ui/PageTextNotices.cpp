/*
 * Defines the fixed notices for dialog texts not fully readable.
 */
#include "ui/PageTextNotices.h"

const char kTextRestNotShown[] =
    "The rest of this text cannot be shown: it is damaged or cut short.";
const char kTextNotShown[] = "This text cannot be shown: it is missing or damaged.";
