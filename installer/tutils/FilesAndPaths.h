// The library's file-system layer in one include: paths, files, folders, listings and removal.
#pragma once

#include "tutils/CommandPipe.h"
#include "tutils/DirListing.h"
#include "tutils/DirectoryCreate.h"
#include "tutils/FileOpen.h"
#include "tutils/FileSystem.h"
#include "tutils/PathClean.h"
#include "tutils/PathText.h"
#include "tutils/ProgramPath.h"
#include "tutils/TempFolders.h"
#include "tutils/TreeRemoval.h"
#include "tutils/WholeFile.h"
