// CNameList: adding and finding names.
#include "scenario/namelist.h"

#include <algorithm>

#include "common/utilities.h"

namespace {
// The setting is read on each call and stored entries are never converted, so switching
// bIgnoreCase on a filled list leaves older lower-case entries unmatched.
std::string Key(std::string_view name, bool ignoreCase) {
  return ignoreCase ? TrimUpperCopy(name) : std::string(name);
}
}  // namespace

int CNameList::Add(std::string_view name) {
  std::string key = Key(name, bIgnoreCase);
  if (std::find(names.begin(), names.end(), key) != names.end()) return -1;
  names.push_back(std::move(key));
  // Positions count from 0.
  return static_cast<int>(names.size()) - 1;
}

bool CNameList::Contains(std::string_view name) const {
  return std::find(names.begin(), names.end(), Key(name, bIgnoreCase)) != names.end();
}
