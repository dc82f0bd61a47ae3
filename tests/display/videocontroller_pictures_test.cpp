// CVideoController's picture lookup and loading: folder orders, extensions, log lines, slots.
#include <gtest/gtest.h>

#include "common/log.h"
#include "common/sjis.h"
#include "display/imagefiles.h"
#include "display/videocontroller.h"
#include "displaytest.h"
#include "support/testgame.h"

namespace {

class PictureLookup : public ::testing::Test {
 protected:
  PictureLookup() {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(false);
  }
  ~PictureLookup() override {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
  void Picture(std::string_view relative) {
    const CDib dib = display_test::Solid(2, 2, 1, 2, 3);
    game.folder.Write(relative, "");
    ASSERT_EQ(WritePictureFile(dib, game.folder.engine() + std::string(relative), PictureFileFormat::Png), 0);
  }
  testing_support::TestGame game{
      "[Graphics]\r\nDir=data\r\nCharacterDir=chr\r\nBGDir=bg\r\nEventDir=ev\r\n[Debug]\r\nDebugMode=1\r\n"};
  CVideoController vc{game.context()};
};

}  // namespace

TEST_F(PictureLookup, EachKindSearchesItsFolderOrder) {
  struct Case {
    int kind;
    const char* first;
  };
  // Put a candidate in every folder; the kind's first folder wins.
  for (const char* folder : {"data", "chr", "bg", "ev"}) Picture(std::string(folder) + "/pic.png");
  for (const Case& c : {Case{0, "data\\"}, Case{1, "chr\\"}, Case{2, "bg\\"}, Case{3, "ev\\"}, Case{9, "data\\"}}) {
    EXPECT_EQ(vc.FindPictureFile(" pic ", c.kind), std::string(c.first) + "PIC.png") << c.kind;
  }
}

TEST_F(PictureLookup, BackgroundOrderAndExtensionOrder) {
  // bg01 as a background: bg\, data\, ev\, chr\, each with .OGF, .png, .bmp. Each file added
  // stands earlier in that order than the one before.
  const std::pair<const char*, const char*> steps[] = {{"chr/bg01.bmp", "chr\\BG01.bmp"},   {"ev/BG01.png", "ev\\BG01.png"},
                                                       {"data/bg01.bmp", "data\\BG01.bmp"}, {"data/bg01.ogf", "data\\BG01.OGF"},
                                                       {"bg/bg01.bmp", "bg\\BG01.bmp"}};
  for (const auto& [file, found] : steps) {
    Picture(file);
    EXPECT_EQ(vc.FindPictureFile("bg01", 2), found) << file;
  }
  // A name's own extension comes after the three; a subfolder stays in the base.
  Picture("data/title.jpg");
  EXPECT_EQ(vc.FindPictureFile("title.jpg", 0), "data\\TITLE.JPG");
  Picture("ev/sub/ev9.png");
  EXPECT_EQ(vc.FindPictureFile("sub\\ev9", 0), "ev\\SUB\\EV9.png");
}

TEST_F(PictureLookup, NamesLeadingOutOfTheGameFolderAreRefused) {
  Picture("bg01.png");  // beside the picture folders: "..\\bg01" from data\\ would reach it
  for (const char* name : {"..\\bg01", "ev\\..\\..\\bg01", "\\bg01", "C:\\bg01"}) {
    CLogPane::Instance().Clear();
    EXPECT_EQ(vc.FindPictureFile(name, 2), "") << name;
    EXPECT_NE(CLogPane::Instance().text().find("' refused: it leads out of the game folder"), std::string::npos) << name;
  }
}

TEST_F(PictureLookup, AnotherStoryFoldersComeFirst) {
  Picture("data/face.png");
  Picture("another/s1/g/face.png");
  Picture("another/s1/e/face.png");
  game.settings.another.AnotherGraphicsDir = "another\\s1\\g\\";
  game.settings.another.AnotherEventDir = "another\\s1\\e\\";
  game.settings.another.AnotherCharacterDir = "another\\s1\\c\\";
  game.settings.another.AnotherBGDir = "another\\s1\\b\\";
  EXPECT_EQ(vc.FindPictureFile("face", 1), "data\\FACE.png");
  game.settings.another.AnotherStoryActive = 1;
  EXPECT_EQ(vc.FindPictureFile("face", 1), "another\\s1\\e\\FACE.png");
}

// libpng's complaints about a PNG file are logged; the terminal stays quiet.
TEST_F(PictureLookup, LibpngMessagesGoToTheLog) {
  std::string badText = display_test::Chunk("tEXt", std::string("Comment\0hello", 13));
  badText.back() ^= 1;  // a damaged ancillary chunk is dropped with a warning
  CDib dib;
  testing::internal::CaptureStderr();
  game.folder.Write("warn.png", std::string(display_test::kPngSignature) + display_test::SmallRgbStream(badText));
  game.folder.Write("error.png", std::string(display_test::kPngSignature) + "not a picture");
  EXPECT_EQ(dib.LoadPng(game.folder.engine() + "warn.png"), 0);
  EXPECT_EQ(dib.LoadPng(game.folder.engine() + "error.png"), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(CLogPane::Instance().text().find("libpng warning: tEXt: CRC error"), std::string::npos) << CLogPane::Instance().text();
  EXPECT_NE(CLogPane::Instance().text().find("libpng error: "), std::string::npos) << CLogPane::Instance().text();
}

TEST_F(PictureLookup, MissingPicturesAndLoadsAreLogged) {
  EXPECT_EQ(vc.FindPictureFile("  nothing.bmp ", 0), "NOTHING.BMP");
  EXPECT_NE(CLogPane::Instance().text().find(SJIS("指定の画像ファイル 'NOTHING.BMP' が見つかりませんでした")), std::string::npos);
  Picture("data/black.png");
  const std::string path = vc.FindPictureFile("black", 0);
  ASSERT_EQ(vc.LoadLayerPicture(CVideoController::SLOT_WORK1, path), 0);
  EXPECT_EQ(vc.Picture(1).width(), 2);
  EXPECT_NE(CLogPane::Instance().text().find(std::string(SJIS("画像ファイルロード='")) + game.folder.engine() + "data\\BLACK.png'"),
            std::string::npos);
  // Slot 7 is the screen, which keeps its geometry.
  ASSERT_EQ(vc.screen().CreateSection({0, 0, 640, 480}, 24, 0), 1);
  EXPECT_EQ(vc.LoadLayerPicture(7, path), 0);
  EXPECT_EQ(vc.Picture(0).width(), 640);
  EXPECT_NE(vc.LoadLayerPicture(2, "NOTHING.BMP"), 0);
  EXPECT_NE(CLogPane::Instance().text().find(std::string(SJIS("画像ファイルの読み込みに失敗 File='")) + game.folder.engine() + "NOTHING.BMP'"),
            std::string::npos);
  EXPECT_EQ(vc.effects().Find("ORVEX_DEF_WIPE_SCROLL"), 6);
}
