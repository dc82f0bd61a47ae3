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

// The another-story screens' pictures below graphics\other\another_story: the selection's
// background, nine buttons 140 x 40 (normal blue 100 + k, lit green 100 + k, k the button's row
// in command order 770..776, 769, 779), the neutral stand picture and the six heroines' (200 x 300,
// red 100 + heroine), the list's background, the twelve genre pictures (140 x 50, green 10 x genre)
// and the page buttons (100 x 40).
inline constexpr Colour kAnotherBaseColour{40, 30, 20};
inline constexpr Colour kStandBaseColour{5, 6, 7};
inline constexpr Colour kListColour{80, 90, 100};
void WriteAnotherStoryPictures(const TempFolder& folder);
// A story in another\<name> listed under `character`, whose START.txt shows `utf8Text` and
// ends at the click after it.
struct AnotherStoryFixture {
  std::string name;
  int character = 0;
  int genre = 1;
  std::string utf8Title;
  std::string utf8Maker;
  int totalSize = 0;
  std::string utf8Text;
};
void WriteAnotherStory(const TempFolder& folder, const AnotherStoryFixture& story);

}  // namespace testing_support
