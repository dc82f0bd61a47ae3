// The screen dispatcher over real save data: a game folder with a save folder, the display window
// on the null backend and the user data of a story host of plain fields, for the save/load and
// preferences screens.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "savedata/savedatatest.h"
#include "savedata/userdata.h"
#include "screenstest.h"

namespace screens_test {

class SlotScreensTest : public display_test::DisplayWindowTest {
 protected:
  SlotScreensTest() {
    game.folder.Write("save/.keep", "");
    game.folder.Write("Orvex.cfg", "[System]\r\nSaveDir=" + game.folder.engine() +
                                       "save\r\n[Graphics]\r\nDir=graphics\r\n[Debug]\r\nDebugMode=1\r\n");
    game.ReadConfiguration();
  }

  void Click(int x, int y) {
    Input(platform::WM_MOUSEMOVE, x, y);
    Input(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    Input(platform::WM_LBUTTONUP, x, y);
  }
  ImageButton* Button(int id) { return screens.buttons().Find(id); }
  void ClickButton(int id) {
    const CRect r = Button(id)->rect;
    Click(r.left + 2, r.top + 2);
  }
  // A slot file as a save made at `savedAt` writes it, with a small uncompressed data part.
  static std::string SlotFile(std::uint32_t savedAt) {
    SlotHeader header;
    header.wVersion = kUserDataVersion;
    header.dwDataLength = 4;
    header.dwSaveTime = savedAt;
    return EncodeSlotFile(header, "DATA");
  }
  Px ScreenAt(int x, int y) { return PixelAt(vc.screen(), x, y); }
  Px WindowAt(int x, int y) { return PixelAt(surface().Pixels(), x, y); }
  int RowHeight() const { return vc.lineHeight() * 5 / 4; }

  savedata_test::FakeHost host;
  CUserData userData{game.context(), host};
  CScreenDispatcher screens{game.context(), vc, processor, userData};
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
