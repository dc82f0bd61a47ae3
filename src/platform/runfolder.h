// This run's private temporary folder, and the clean-up of folders left by runs that ended.
//
// Temporary copies live in a folder of their own per running program, below the configured or
// system temporary folder: two programs never meet in it, another user's files cannot block it,
// and a killed run's folder is recognised (its lock is free) and removed by the next start.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The run's own folder below `base` (an engine path ending in '\'), made on first use (mode 0700,
// locked while the program runs); the engine path ends in '\'. Empty when it cannot be made.
std::string RunFolder(std::string_view base);
// Removes every run folder this program made, with what it holds.
void RemoveRunFolders();
// Removes the run folders below `base` that belong to this user and whose run has ended.
// Returns how many were removed.
int RemoveStaleRunFolders(std::string_view base);

}  // namespace platform
