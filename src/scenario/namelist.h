// An ordered list of names that keeps each name once: the seen-CG list and the ending list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CNameList {
 public:
  explicit CNameList(bool ignoreCase = true) : bIgnoreCase(ignoreCase) {}

  // Adds a copy of name (trimmed and upper-cased when bIgnoreCase) unless an equal entry exists.
  // Returns the new entry's position, or -1 when it was already there.
  int Add(std::string_view name);
  bool Contains(std::string_view name) const;
  void Clear() { names.clear(); }

  bool bIgnoreCase;
  std::vector<std::string> names;
};
