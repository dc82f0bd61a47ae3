// A created display window with the screen dispatcher on the null backend, a processor that
// records its requests, and a small game folder of system pictures made by the test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "display/dib.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/null/nullwindowsurface.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/userdataoperations.h"
#include "screens/screendispatcher.h"
#include "display/videocontrollertest.h"
#include "support/testgame.h"
#include "support/titlegame.h"

namespace screens_test {

using Px = std::array<std::uint8_t, 3>;

inline std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8).value(); }

using testing_support::kItemLit;
using testing_support::kItemNormal;
using testing_support::kLogoColour;
using testing_support::kTitleColour;
using testing_support::kTitleItems;
using testing_support::TitleItem;
using testing_support::WritePicture;
inline CDib Solid(int width, int height, Px colour) { return testing_support::SolidPicture(width, height, colour); }
// The three bytes come back in stored order and x and y are not checked, so callers must stay
// inside the picture.
inline Px PixelAt(const CDib& dib, int x, int y) {
  const std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
  return {p[0], p[1], p[2]};
}
// A view stores its bottom row first: with a height of 480, y = 0 reads row 479 and y = 479 reads
// row 0. Rows are stepped by stride, not by width times three.
inline Px PixelAt(const platform::PixelView& view, int x, int y) {
  const std::uint8_t* p = view.bits + static_cast<std::size_t>(view.height - 1 - y) * view.stride + 3 * x;
  return {p[0], p[1], p[2]};
}

// The codes of the WM_SP_UI_REQUEST messages a window received, in order; forgets them all.
inline std::vector<platform::WPARAM> TakeRequests(display_test::RecordingWindow& window) {
  std::vector<platform::WPARAM> codes;
  for (const platform::Message& m : window.received) {
    if (m.msg == WM_SP_UI_REQUEST) codes.push_back(m.wParam);
  }
  // Other messages go too, so the next call sees just what arrived after this one.
  window.received.clear();
  return codes;
}

// Stands in for the user data: a test sets inUse to choose which slots look occupied, while loads
// and saves do nothing.
class SlotsInUse final : public CUserDataOperations {
 public:
  void TakeSnapshot() override {}
  int LoadSystemData() override { return 0; }
  int SaveSystemData() override { return 0; }
  int BuildSlotList() override { return 0; }
  // The range check comes before the index, so slots 0 and 11 answer false without touching the
  // array; element 0 is never read.
  bool SlotInUse(int slot) const override { return slot >= 1 && slot <= 10 && inUse[static_cast<std::size_t>(slot)]; }
  std::int64_t SlotSaveTime(int slot) const override { return SlotInUse(slot) ? 946782245 : -1; }
  bool LoadSlot(int) override { return false; }
  int SaveSlot(int) override { return 0; }
  std::array<bool, 11> inUse{};
};

class ScreensTest : public display_test::DisplayWindowTest {
 protected:
  // This body runs after the members below are built, so the dispatcher exists before the pictures
  // are written; they are in place once a test body starts.
  ScreensTest() : DisplayWindowTest("[Graphics]\r\nDir=graphics\r\n[Debug]\r\nDebugMode=1\r\n") {
    testing_support::WriteSystemPictures(game.folder);
  }

  void Click(int x, int y) {
    Input(platform::WM_MOUSEMOVE, x, y);
    Input(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    Input(platform::WM_LBUTTONUP, x, y);
  }
  // The phase message is sent directly, then the queue is pumped so that whatever it posted is
  // handled before the test looks.
  void EnterPhase(int phase) {
    vc.SendMessage(WM_VC_SET_PHASE, static_cast<platform::WPARAM>(phase));
    queue().PumpPending();
  }
  Px WindowAt(int x, int y) { return PixelAt(surface().Pixels(), x, y); }
  std::string LogUtf8() const { return platform::cp932::ToUtf8(LogText()); }

  // Must stay declared before screens, which is constructed with it and destroyed before it.
  SlotsInUse slots;
  CScreenDispatcher screens{game.context(), vc, processor, slots};
};

}  // namespace screens_test
