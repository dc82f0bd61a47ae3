// The movie path rule.
#include "common/moviepath.h"

#include "common/utilities.h"

namespace {

// A game set up here names its movie by a path from the root, which the Windows rule misses.
bool IsAbsolute(std::string_view path) { return IsFullPath(path) || (!path.empty() && (path[0] == '\\' || path[0] == '/')); }

}  // namespace

std::string MoviePath(std::string_view name, std::string_view graphicsDir) {
  if (IsAbsolute(name)) return std::string(name);
  const std::string path = std::string(graphicsDir) + std::string(name);
  // A relative folder is the game folder's, as for every picture.
  return IsAbsolute(path) ? path : ModuleDirectory() + path;
}
