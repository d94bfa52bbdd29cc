// Removing an emptied folder with a report line.
#pragma once

class InstallerUI;
class PConsole;
class ReportList;

// Removes the folder, when it exists, together with each parent that holds nothing else
// (removeEmptyDirectoryChain). Reports "Dir: <folder> (ok|failed)" to the log sink, and "Remove "
// or "FAILED to remove " with the folder (cut to a path buffer) to the front end, a failed line
// also to the report list; each of the three may be null. True when the attempt failed: nothing was
// removed and the folder is still there.
bool removeDirectoryReported(const char* folder, PConsole* log, InstallerUI* ui,
                             ReportList* reports);
