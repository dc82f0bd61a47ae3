// Where the opening movie's file is: both movie players resolve its name the same way.
#pragma once

#include <string>
#include <string_view>

// The name itself when it is absolute: a drive letter, colon and backslash, two backslashes and a
// printable character, or (on this system) a path from the root; else `graphicsDir` + the name,
// taken from the game folder when that folder is relative.
std::string MoviePath(std::string_view name, std::string_view graphicsDir);
