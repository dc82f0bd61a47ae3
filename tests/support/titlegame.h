// A small game of the tests' own for the system screens: logo, title with its five items, one
// background and a two-page story, all made here (no opening movie).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/dib.h"
#include "support/testgame.h"

namespace testing_support {

using Colour = std::array<std::uint8_t, 3>;  // blue, green, red

inline constexpr Colour kLogoColour{10, 200, 30};
inline constexpr Colour kTitleColour{90, 60, 30};
inline constexpr Colour kItemNormal{50, 50, 50};
inline constexpr Colour kItemLit{200, 200, 200};
inline constexpr Colour kSceneColour{100, 200, 40};

// The title's items: command, y, file stem; each picture is 120 x 30 at x 181.
struct TitleItem {
  int command;
  int y;
  const char* name;
};
inline constexpr TitleItem kTitleItems[] = {
    {12289, 208, "start"}, {12290, 256, "continue"}, {12291, 308, "another"}, {12292, 363, "album"}, {12293, 412, "end"},
};

CDib SolidPicture(int width, int height, Colour colour);
// Writes a picture below the folder as OGF ('/'-separated relative path).
void WritePicture(const TempFolder& folder, const std::string& relative, const CDib& picture);
// graphics\other\brand_logo.ogf, the title's background and items, and graphics\BG1.ogf.
void WriteSystemPictures(const TempFolder& folder);
// The pictures, scn\STORY.txt (the background, two pages, the end) and an Orvex.cfg that starts
// it, logs to trace*.log and adds `extraConfig` lines.
void WriteTitleGame(const TempFolder& folder, std::string_view extraConfig = "");

// The album's pictures below graphics\other: the choice of rooms (buttons 200 x 50), the page
// background, the page buttons (100 x 40), the CG room with its six heroines (buttons 100 x 40 in
// the colour 100 + category) and their hover pictures and banners.
inline constexpr Colour kAlbumPageColour{30, 40, 50};
inline constexpr Colour kHoverBaseColour{1, 2, 3};
void WriteAlbumPictures(const TempFolder& folder);

}  // namespace testing_support
