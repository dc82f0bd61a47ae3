// The small title game of the tests.
#include "support/titlegame.h"

#include <gtest/gtest.h>

#include "display/imagefiles.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"

namespace testing_support {

// Builds a small game out of single-coloured pictures, a story and a configuration, so that a test
// can tell which picture is on screen from one pixel. SolidPicture makes each image, WritePicture
// stores it, and the other functions lay out the files for the title and the album. WriteTitleGame
// includes the system pictures but not the album's, which need their own call.
CDib SolidPicture(int width, int height, Colour colour) {
  CDib d;
  d.Create(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), d.pixels() + d.PixelOffset(x, y));
  }
  return d;
}

void WritePicture(const TempFolder& folder, const std::string& relative, const CDib& picture) {
  // The empty file makes the parent folders, which Write creates, before the picture replaces it.
  folder.Write(relative, "");
  EXPECT_EQ(WritePictureFile(picture, platform::EnginePath(folder.native() + "/" + relative), PictureFileFormat::Ogf), 0)
      << relative;
}

void WriteSystemPictures(const TempFolder& folder) {
  WritePicture(folder, "graphics/other/brand_logo.ogf", SolidPicture(640, 480, kLogoColour));
  WritePicture(folder, "graphics/other/title/game_title_2.ogf", SolidPicture(640, 480, kTitleColour));
  for (const TitleItem& item : kTitleItems) {
    const std::string stem = std::string("graphics/other/title/") + item.name;
    // The suffix _s is the normal look of an item and _l the lit one.
    WritePicture(folder, stem + "_s.ogf", SolidPicture(120, 30, kItemNormal));
    WritePicture(folder, stem + "_l.ogf", SolidPicture(120, 30, kItemLit));
  }
  WritePicture(folder, "graphics/BG1.ogf", SolidPicture(640, 480, kSceneColour));
}

void WriteTitleGame(const TempFolder& folder, std::string_view extraConfig) {
  WriteSystemPictures(folder);
  // The story is stored in code page 932, with a blank line ending each page.
  folder.Write("scn/STORY.txt", platform::cp932::FromUtf8("S:\r\n&CG_BG(BG1)\r\nひとつめのページです。\r\n\r\n"
                                                          "PAGE2:\r\nふたつめのページです。\r\n\r\n")
                                    .value());
  // Replaces an Orvex.cfg already in the folder. A GameFolder has read its settings at
  // construction, so call ReadConfiguration again afterwards. Lines in extraConfig continue the
  // [Debug] section unless they open one of their own.
  folder.Write("Orvex.cfg", "[System]\r\nSubSystemName=Title Test\r\n[Scenario]\r\nInitialFile=STORY\r\nDir=scn\r\n"
                            "[Graphics]\r\nDir=graphics\r\n[Debug]\r\nDebugLog2File=trace.txt\r\n" +
                                std::string(extraConfig));
}

void WriteAlbumPictures(const TempFolder& f) {
  WritePicture(f, "graphics/other/name_input.ogf", SolidPicture(640, 480, kAlbumPageColour));
  for (const char* room : {"cg", "music"}) {
    const std::string stem = std::string("graphics/other/album/albumsel_") + room;
    WritePicture(f, stem + "_off.ogf", SolidPicture(200, 50, {10, 10, 10}));
    WritePicture(f, stem + "_on.ogf", SolidPicture(200, 50, {20, 20, 20}));
  }
  WritePicture(f, "graphics/other/back_off.ogf", SolidPicture(100, 40, {60, 0, 0}));
  WritePicture(f, "graphics/other/back_on.ogf", SolidPicture(100, 40, {90, 0, 0}));
  WritePicture(f, "graphics/other/next_off.ogf", SolidPicture(100, 40, {0, 60, 0}));
  WritePicture(f, "graphics/other/next_on.ogf", SolidPicture(100, 40, {0, 90, 0}));
  const std::string d = "graphics/other/cg_room/";
  WritePicture(f, d + "cgroom_base.ogf", SolidPicture(640, 480, {70, 70, 70}));
  WritePicture(f, d + "cgmode_base.ogf", SolidPicture(300, 260, kHoverBaseColour));
  const char* stems[] = {"amri", "brel", "cosu", "deni", "emol", "fura"};
  for (int c = 0; c < 6; ++c) {
    // The value names the category and the channel names the kind of picture. For cosu, c = 2
    // gives 102: blue for the normal button, green for the lit one, red for the hover picture, and
    // blue with green for the banner.
    const std::uint8_t v = static_cast<std::uint8_t>(100 + c);
    WritePicture(f, d + stems[c] + "_off.ogf", SolidPicture(100, 40, {v, 0, 0}));
    WritePicture(f, d + stems[c] + "_on.ogf", SolidPicture(100, 40, {0, v, 0}));
    WritePicture(f, d + "cgmode_" + stems[c] + ".ogf", SolidPicture(300, 260, {0, 0, v}));
    WritePicture(f, d + "cgbanner_" + stems[c] + ".ogf", SolidPicture(400, 50, {v, v, 0}));
  }
}

void WriteAnotherStoryPictures(const TempFolder& f) {
  const std::string d = "graphics/other/another_story/";
  WritePicture(f, d + "anotherstory_base.ogf", SolidPicture(640, 480, kAnotherBaseColour));
  WritePicture(f, d + "stand_base.ogf", SolidPicture(200, 300, kStandBaseColour));
  const char* stems[] = {"amri", "brel", "cosu", "emol", "deni", "fura", "sonota", "original", "modoru"};
  for (int k = 0; k < 9; ++k) {
    const std::uint8_t v = static_cast<std::uint8_t>(100 + k);
    WritePicture(f, d + stems[k] + "_off.ogf", SolidPicture(140, 40, {v, 0, 0}));
    WritePicture(f, d + stems[k] + "_on.ogf", SolidPicture(140, 40, {0, v, 0}));
    if (k < 6) WritePicture(f, d + "stand_" + stems[k] + ".ogf", SolidPicture(200, 300, {0, 0, v}));
  }
  WritePicture(f, d + "anotherstory_list.ogf", SolidPicture(640, 480, kListColour));
  const char* genres[] = {"action", "fantazy", "gag", "hardero", "honobono", "horrer",
                          "jyunai", "meido",   "sf",  "sirias",  "spokon",   "suiri"};
  for (int g = 1; g <= 12; ++g) {
    WritePicture(f, d + genres[g - 1] + ".ogf", SolidPicture(140, 50, {0, static_cast<std::uint8_t>(10 * g), 0}));
  }
  for (const char* turn : {"back", "next"}) {
    WritePicture(f, d + "anotherlist_" + turn + "_off.ogf", SolidPicture(100, 40, {0, 0, 60}));
    WritePicture(f, d + "anotherlist_" + turn + "_on.ogf", SolidPicture(100, 40, {0, 0, 90}));
  }
}

void WriteAnotherStory(const TempFolder& f, const AnotherStoryFixture& story) {
  const std::string d = "another/" + story.name + "/";
  const auto sjis = [](const std::string& utf8) { return platform::cp932::FromUtf8(utf8).value(); };
  // One file is both the catalogue's Another.cfg and the start's another.cfg.
  f.Write(d + "Another.cfg", "[Info]\r\nCharacter=" + std::to_string(story.character) + "\r\nGenre=" +
                                 std::to_string(story.genre) + "\r\nTitle=" + sjis(story.utf8Title) + "\r\nMaker=" +
                                 sjis(story.utf8Maker) + "\r\nTotalSize=" + std::to_string(story.totalSize) +
                                 "\r\n[Scenario]\r\nInitialFile=START\r\nDir=scn\r\n[Graphics]\r\nDir=g\r\n");
  // A line after the empty one: at the end of the file the reader gives no page break.
  f.Write(d + "scn/START.txt", sjis("S:\r\n" + story.utf8Text + "\r\n\r\n; the click above ends the story\r\n"));
}

}  // namespace testing_support
