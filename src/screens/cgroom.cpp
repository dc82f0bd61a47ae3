// The CG room's categories: each heroine's name prefix and her shared pictures.
#include "screens/cgroom.h"

#include <algorithm>
#include <cctype>

#include "scenario/namelist.h"

namespace {

// Sorts picture names into categories by their leading ASCII letters, ignoring case.
// CgBelongsToCategory upper-cases that run of letters and compares it with the category's prefix;
// a run that is just F sends the whole file title to the category's shared list instead.
// BuildCgList applies this test to each seen name and keeps those that pass.
struct CgCategory {
  const char* stem;
  const char* prefix;
  std::vector<std::string_view> shared;
};

const CgCategory kCategories[kCgCategories] = {
    {"amri", "AMRI", {"F2", "F3", "F3_B", "F4", "F6", "F8"}},
    {"brel", "BREL", {"F1", "F2", "F4", "F5", "F6", "F7", "F72", "F72_B", "F72_C", "F8"}},
    {"cosu", "COSU", {"F3", "F3_B", "F4"}},
    {"deni", "DENI", {"F5"}},
    {"emol", "EMOL", {}},
    {"fura", "FURA", {"F1", "F4", "F6", "F7", "F72", "F72_B", "F72_C", "F8"}},
};

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char comes first because toupper is undefined for negative values, which
  // a plain char can hold for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The name without folders and without its extension.
std::string_view FileTitle(std::string_view name) {
  if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return name;
}

}  // namespace

// Indexes the table unchecked, so the category must be 0 to 5.
const char* CgHeroineStem(int category) { return kCategories[category].stem; }

bool CgBelongsToCategory(std::string_view name, int category) {
  if (category < 0 || category >= kCgCategories) return false;
  const CgCategory& c = kCategories[category];
  // The run ends at the first character that is not a letter, so "amri01" gives AMRI.
  std::size_t run = 0;
  while (run < name.size() && IsLetter(name[run])) ++run;
  const std::string leading = Upper(name.substr(0, run));
  if (leading == c.prefix) return true;
  if (leading != "F") return false;
  // "f72_b.ogf" has the run F and the title F72_B, which puts it in both BREL and FURA.
  const std::string title = Upper(FileTitle(name));
  return std::find(c.shared.begin(), c.shared.end(), title) != c.shared.end();
}

std::vector<std::string> BuildCgList(const CNameList& seen, int category) {
  std::vector<std::string> list;
  for (const std::string& name : seen.names) {
    if (CgBelongsToCategory(name, category)) list.push_back(name);
  }
  return list;
}
