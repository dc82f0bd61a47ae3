// Names to their place in an ordered list, looked up by any string view of them: the macro,
// alias and parameter tables stay fast with hundreds of names.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <tsl/robin_map.h>

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// A table of a power of two of slots: a look-up finds its slot with no division, and compares a
// name only where the stored hash matches.
using NameIndex = tsl::robin_map<std::string, std::size_t, NameHash, std::equal_to<>,
                                 std::allocator<std::pair<std::string, std::size_t>>, true>;
