// The script's aliases, as the display looks up a character's name, costume and pose.
#pragma once

#include <string>
#include <string_view>

class CAliasTable {
 public:
  virtual ~CAliasTable() = default;
  // The value of the alias with exactly this name, or the name itself (one level only).
  virtual std::string ResolveAlias(std::string_view name) const = 0;
};
