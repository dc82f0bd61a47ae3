// The button list: what clicks post, the states the mouse gives, radio groups and text buttons.
#include "platform/textrenderer.h"
#include "screenstest.h"

namespace screens_test {
namespace {

using platform::Message;

class ButtonTest : public ScreensTest {
 protected:
  CButtonList& buttons() { return screens.buttons(); }
  // The ids of the WM_COMMANDs the display window has queued for itself; they are taken away.
  std::vector<platform::WPARAM> QueuedCommands(std::vector<platform::WPARAM>* hovers = nullptr) {
    std::vector<platform::WPARAM> ids;
    Message m;
    while (queue().Peek(&m, &vc, 0, 0, true)) {
      if (m.msg == platform::WM_COMMAND) ids.push_back(m.wParam);
      if (hovers && (m.msg == WM_VC_BUTTON_HILITE || m.msg == WM_VC_BUTTON_UNHILITE)) {
        hovers->push_back(m.msg == WM_VC_BUTTON_HILITE ? m.wParam : 1000 + m.wParam);
      }
    }
    return ids;
  }
  // Mouse messages straight to the list, so the posted commands stay queued for inspection.
  void Press(int x, int y) { buttons().OnLButtonDown(x, y); }
  bool Release(int x, int y) { return buttons().OnLButtonUp(x, y); }
  const std::string dir = "graphics\\other\\title\\";
};

TEST_F(ButtonTest, ReleasePostsEveryButtonUnderThePointerInListOrder) {
  ASSERT_EQ(buttons().AddImageButton(7, 0, 100, 100, dir, "start_s.ogf", "start_l.ogf"), 0);
  ASSERT_EQ(buttons().AddImageButton(3, 0, 150, 110, dir, "end_s.ogf", "end_l.ogf"), 0);
  const ImageButton& first = *buttons().buttons()[0];
  EXPECT_EQ(first.rect.right, 220);  // the size of its normal picture
  EXPECT_EQ(first.rect.bottom, 130);
  Press(160, 120);
  EXPECT_TRUE(Release(160, 120));  // over both
  EXPECT_EQ(QueuedCommands(), (std::vector<platform::WPARAM>{7, 3}));
  EXPECT_EQ(first.state, ImageButton::STATE_LIT);  // still hovered

  Press(105, 105);
  EXPECT_EQ(first.state, ImageButton::STATE_DOWN);
  EXPECT_FALSE(Release(400, 400));  // pressed on a button, released beside it
  EXPECT_TRUE(QueuedCommands().empty());
  EXPECT_EQ(first.state, ImageButton::STATE_NORMAL);

  // Through the display window: beside every button the click becomes command 18 with the place.
  Click(400, 300);
  ASSERT_EQ(processor.received.size(), 1u);
  EXPECT_EQ(processor.received[0].msg, WM_SP_UI_REQUEST);
  EXPECT_EQ(processor.received[0].wParam, 18u);
  // A point on the right or bottom edge is outside.
  Press(220, 105);
  EXPECT_FALSE(Release(220, 105));
}

TEST_F(ButtonTest, HoverShowsTheLitPictureAndAnnouncesEnteringAndLeaving) {
  ASSERT_EQ(buttons().AddImageButton(5, ImageButton::FLAG_NOTIFY, 100, 100, dir, "start_s.ogf", "start_l.ogf"), 0);
  ASSERT_EQ(buttons().AddImageButton(6, 0, 300, 100, dir, "end_s.ogf", "end_l.ogf"), 0);
  vc.Repaint();
  EXPECT_EQ(WindowAt(110, 110), kItemNormal);
  buttons().OnMouseMove(110, 110, false);
  EXPECT_EQ(WindowAt(110, 110), kItemLit);  // no lit file: the down picture
  buttons().OnMouseMove(310, 110, false);
  EXPECT_EQ(WindowAt(110, 110), kItemNormal);
  EXPECT_EQ(WindowAt(310, 110), kItemLit);
  std::vector<platform::WPARAM> hovers;
  QueuedCommands(&hovers);
  EXPECT_EQ(hovers, (std::vector<platform::WPARAM>{5, 1005}));  // only the notify button speaks
  // Dragging with the button held shows the pressed picture.
  buttons().OnMouseMove(110, 110, true);
  EXPECT_EQ(buttons().buttons()[0]->state, ImageButton::STATE_DOWN);
  // A missing picture leaves the button out.
  EXPECT_EQ(buttons().AddImageButton(9, 0, 0, 0, dir, "nothing.ogf", "start_l.ogf"), -4);
  EXPECT_EQ(buttons().buttons().size(), 2u);
}

TEST_F(ButtonTest, RadioGroupsSelectOnPressAndNeverLight) {
  WritePicture(game.folder, "graphics/other/r_off.ogf", Solid(40, 20, {0, 0, 90}));
  WritePicture(game.folder, "graphics/other/r_on.ogf", Solid(40, 20, {0, 90, 0}));
  std::vector<RadioEntry> entries = {{257, 300, 150, "", "other\\r_off.ogf", "other\\r_on.ogf"},
                                  {258, 400, 150, "", "other\\r_off.ogf", "other\\r_on.ogf"}};
  ASSERT_EQ(buttons().AddRadioGroup(entries, 258, game.settings.author.GraphicsDir), 0);
  EXPECT_TRUE(entries.empty());
  const ImageButton& on = *buttons().buttons()[0];
  const ImageButton& off = *buttons().buttons()[1];
  EXPECT_EQ(on.group, (std::vector<unsigned>{257, 258}));
  EXPECT_EQ(off.state, ImageButton::STATE_DOWN);
  buttons().OnMouseMove(310, 160, false);
  EXPECT_EQ(on.state, ImageButton::STATE_NORMAL);  // no lit state for a radio button
  Press(310, 160);
  EXPECT_EQ(on.state, ImageButton::STATE_DOWN);
  EXPECT_EQ(off.state, ImageButton::STATE_NORMAL);
  EXPECT_EQ(WindowAt(410, 160), (Px{0, 0, 90}));
  EXPECT_TRUE(Release(310, 160));
  EXPECT_EQ(on.state, ImageButton::STATE_DOWN);  // released over it, it stays selected
  EXPECT_EQ(QueuedCommands(), (std::vector<platform::WPARAM>{257}));

  EXPECT_EQ(buttons().SelectRadio(258), 0);
  EXPECT_EQ(on.state, ImageButton::STATE_NORMAL);
  EXPECT_EQ(off.state, ImageButton::STATE_DOWN);
  EXPECT_EQ(WindowAt(410, 160), (Px{0, 90, 0}));
  EXPECT_EQ(buttons().SelectRadio(999), -2);
  ASSERT_EQ(buttons().AddTextButton(12, 10, 10, "x"), 0);
  EXPECT_EQ(buttons().SelectRadio(12), -1);
  buttons().ClearButtons();
  EXPECT_EQ(buttons().SelectRadio(258), -2);

  // A member whose picture does not load stops the group there; those made before stay.
  std::vector<RadioEntry> broken = {{305, 300, 270, "", "other\\r_off.ogf", "other\\r_on.ogf"},
                                   {306, 350, 270, "", "other\\missing.ogf", "other\\r_on.ogf"},
                                   {307, 400, 270, "", "other\\r_off.ogf", "other\\r_on.ogf"}};
  EXPECT_EQ(buttons().AddRadioGroup(broken, 305, game.settings.author.GraphicsDir), -4);
  EXPECT_EQ(buttons().buttons().size(), 1u);
  EXPECT_EQ(broken.size(), 3u);
}

TEST_F(ButtonTest, TextButtonsAreGreyWhiteAndShiftedWhiteOnTheScreenUnderThem) {
  ASSERT_NE(vc.font(), nullptr);
  vc.screen().CopyFrom(Solid(640, 480, {40, 20, 10}));
  const std::string text = Sjis("セーブする");
  ASSERT_EQ(buttons().AddTextButton(16385, 100, 100, text), 0);
  const ImageButton& b = *buttons().buttons()[0];
  const int w = vc.TextWidth(text), h = vc.lineHeight();
  EXPECT_EQ(b.rect.left, 100);
  EXPECT_EQ(b.rect.right, 100 + w + 1);
  EXPECT_EQ(b.rect.bottom, 100 + h + 1);
  ASSERT_EQ(b.base->width(), w + 2);
  ASSERT_EQ(b.base->height(), h + 1);

  // Each picture is the piece of screen, one black column wider, with the text drawn on it by
  // the display font.
  const auto expected = [&](int dx, int dy, platform::ColorRef colour) {
    CDib picture = Solid(w + 2, h + 1, {40, 20, 10});
    for (int y = 0; y <= h; ++y) std::fill_n(picture.pixels() + picture.PixelOffset(w + 1, y), 3, 0);
    const platform::PixelBuffer buffer{picture.pixels(), picture.width(), picture.height(), static_cast<int>(picture.stride())};
    vc.font()->DrawText(buffer, dx, dy, text, colour);
    return picture;
  };
  const auto same = [](const CDib& a, const CDib& e) {
    return a.pixelSize() == e.pixelSize() && std::equal(a.pixels(), a.pixels() + a.pixelSize(), e.pixels());
  };
  EXPECT_TRUE(same(*b.normal, expected(0, 0, platform::Rgb(160, 160, 160))));
  EXPECT_TRUE(same(*b.lit, expected(0, 0, platform::Rgb(255, 255, 255))));
  EXPECT_TRUE(same(*b.down, expected(1, 1, platform::Rgb(255, 255, 255))));
  // The grey text itself reaches 160 and never more; the others reach white.
  const auto brightest = [](const CDib& p) { return *std::max_element(p.pixels(), p.pixels() + p.pixelSize()); };
  EXPECT_EQ(brightest(*b.normal), 160);
  EXPECT_EQ(brightest(*b.lit), 255);
  EXPECT_FALSE(same(*b.down, *b.lit));

  // Redrawing the screen later leaves the button's pictures as they were made.
  vc.screen().CopyFrom(Solid(640, 480, {200, 200, 200}));
  vc.Repaint();
  EXPECT_EQ(WindowAt(100 + w, 100 + h), (Px{40, 20, 10}));  // the button's own piece of screen
  buttons().OnMouseMove(105, 105, false);
  EXPECT_EQ(b.state, ImageButton::STATE_LIT);
  // Baked into a picture, the buttons take their present look.
  CDib baked = Solid(640, 480, {0, 0, 0});
  buttons().BakeButtons(baked);
  EXPECT_EQ(PixelAt(baked, 100, 100), PixelAt(*b.lit, 0, 0));
  EXPECT_EQ(PixelAt(baked, 100 + w + 1, 100), (Px{0, 0, 0}));  // the rectangle bounds the copy
}

}  // namespace
}  // namespace screens_test
