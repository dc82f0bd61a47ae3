// The CG room's sorting of the seen event pictures by heroine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CNameList;

inline constexpr int kCgCategories = 6;
inline constexpr int kCgPerPage = 12;

// Whether a picture name belongs to heroine `category` (0-5): by its leading letters, or as one of
// the heroine's shared "F" pictures (a shared picture may belong to several heroines).
bool CgBelongsToCategory(std::string_view name, int category);
// The seen pictures of that heroine, in the order of the seen list.
std::vector<std::string> BuildCgList(const CNameList& seen, int category);
// The CG room file stem of a heroine ("amri" ... "fura").
const char* CgHeroineStem(int category);
