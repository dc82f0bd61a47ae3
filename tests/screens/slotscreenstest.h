// A created display window over a game folder with a save folder and system pictures, and the
// save data of a story host of plain fields, for the system screens' tests.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "display/imagefiles.h"
#include "display/displaytest.h"
#include "display/videocontrollertest.h"
#include "savedata/savedatatest.h"
#include "savedata/userdata.h"

namespace screens_test {

using Px = std::array<std::uint8_t, 3>;

class ScreenTest : public display_test::DisplayWindowTest {
 protected:
  void SetUp() override {
    game.folder.Write("save/.keep", "");
    game.folder.Write("Orvex.cfg", "[System]\r\nSaveDir=" + game.folder.engine() + "save\r\n[Graphics]\r\nDir=graphics\r\n" +
                                       extraConfig + "[Debug]\r\nDebugMode=1\r\n");
    game.app->ReadConfiguration();
    DisplayWindowTest::SetUp();
  }
  // A plain picture file below the game folder ('/' separated).
  void WritePicture(const std::string& relative, int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    game.folder.Write(relative, "");
    const CDib dib = display_test::Solid(width, height, b, g, r);
    ASSERT_EQ(WritePictureFile(dib, game.folder.engine() + relative,
                               relative.ends_with(".png") ? PictureFileFormat::Png : PictureFileFormat::Ogf),
              0);
  }
  // A slot file as a save of `savedAt` writes it, with a small uncompressed data part.
  std::string SlotFile(std::uint32_t savedAt) const {
    SlotHeader header;
    header.wVersion = kUserDataVersion;
    header.dwDataLength = 4;
    header.dwSaveTime = savedAt;
    return EncodeSlotFile(header, "DATA");
  }
  Px ScreenAt(int x, int y) { return display_test::PixelAt(vc.screen(), x, y); }
  Px WindowAt(int x, int y) { return display_test::PixelAt(surface().Pixels(), x, y); }
  int RowHeight() const { return vc.font() ? vc.font()->metrics().tmHeight * 5 / 4 : 31; }

  std::string extraConfig;
  savedata_test::FakeHost host;
  CUserData userData{host};
};

// Local time for the tests that read dates: a fixed zone, put back afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadOne_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOne_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadOne_ = false;
};

}  // namespace screens_test
