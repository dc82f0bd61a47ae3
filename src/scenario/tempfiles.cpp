// CTempFileList: fixed temporary names and their clean-up.
#include "scenario/tempfiles.h"

#include "common/utilities.h"
#include "platform/filesystem.h"
#include "platform/runfolder.h"

std::string CTempFileList::MakeTempFileName(std::string_view prefix) {
  // A prefix may come from a script (a scenario's base name); a separator in it would put the
  // file outside the temporary folder, so separators become "_".
  std::string safe(prefix);
  for (char& c : safe) {
    if (c == '\\' || c == '/') c = '_';
  }
  // The run's own folder, so that two programs never share a copy; the temporary folder itself
  // when that cannot be made (the open then reports the folder).
  const std::string base = TempDirectory();
  const std::string folder = platform::RunFolder(base);
  std::string path = (folder.empty() ? base : folder) + "~" + safe + ".tmp";
  paths_.push_back(path);
  return path;
}

void CTempFileList::DeleteTempFiles() {
  for (const std::string& path : paths_) {
    if (FileExists(path)) platform::DeleteFile(path);
  }
  paths_.clear();
}
