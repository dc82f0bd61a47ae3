// The temporary files of the scenario engine: fixed names in the run's own folder below the
// temporary folder, deleted at the end of a game and when the processor window goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Prefixes in use: "orvex_sc" (an inflated scenario), "orvex_mc" (an inflated macro file), a
// scenario's base name (its macro-expanded copy) and "odt_snap" (the quick snapshot).
// The processor owns one list as its `tempFiles`.
class CTempFileList {
 public:
  // The run folder below TempDirectory() + "~" + prefix + ".tmp". The name is fixed, so the same
  // prefix always names the same file; the path is appended to the list on every call,
  // duplicates included.
  std::string MakeTempFileName(std::string_view prefix);
  // Deletes every recorded path that exists (a path recorded twice is deleted once, the second
  // time it no longer exists), then empties the list.
  void DeleteTempFiles();
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};
