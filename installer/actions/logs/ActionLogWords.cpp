/*
 * Holds the text of each action log word, in the order of the ActionLogWord enumerators that index
 * it.
 */
#include "actions/logs/ActionLogWords.h"

const char* const kActionLogWords[kActionLogWordCount] = {
    "FILE",    "DIR",    "SHORTCUT", "NUMVARS", "MODIFYFILE", "ENV",    "INI",          "FIREWALL",
    "REGKEY",  "REGVAL", "CREATE",   "OVER",    "APP",        "PORT",   "VAR",          "ADDAFTER",
    "REPLACE", "ADD",    "NONE",     "EXISTED", "LOGFORMAT",  "LOGEND", "BACKUPDIGEST",
};
