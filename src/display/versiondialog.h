// The version box of the display window's system menu and of the developer menu: the program,
// its version and build, the game, and the libraries it runs on.
#pragma once

#include <string_view>

#include "platform/backend.h"
#include "platform/dialog.h"

platform::DialogContent VersionDialogContent(std::string_view gameName, const platform::Backend& backend);
