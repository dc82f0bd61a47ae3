// The movie path rule.
#include "common/moviepath.h"

#include "common/utilities.h"

std::string MoviePath(std::string_view name, std::string_view graphicsDir) {
  // A game set up here names its movie by a path from the root, which the Windows rule misses.
  const bool fromRoot = !name.empty() && (name[0] == '\\' || name[0] == '/');
  if (IsFullPath(name) || fromRoot) return std::string(name);
  return std::string(graphicsDir) + std::string(name);
}
