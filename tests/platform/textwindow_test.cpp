// The text window's rows and scrolling (the log pane's window), on the null backend's window.
#include <gtest/gtest.h>

#include <string>

#include "platform/messagequeue.h"
#include "platform/null/nullbackend.h"
#include "platform/null/nulltextwindow.h"
#include "platform/window.h"

namespace platform {
namespace {

std::string Numbered(int n) { return "line " + std::to_string(n) + "\r\n"; }

// 640 x 256: 52 half-width columns, 9 rows on show.
class TextWindowTest : public ::testing::Test {
 protected:
  NullTextWindow window{"log", 0, 512, 640, 256};
};

TEST_F(TextWindowTest, LinesWrapAtTheWidthWithoutSplittingACharacter) {
  ASSERT_EQ(window.visibleRows(), 9);
  window.Append(std::string(60, 'a') + "\r\n");
  // 51 bytes, then a double-byte character that would straddle the edge goes to the next row.
  window.Append(std::string(51, 'b') + "\x82\xa0" + "c\r\n");
  window.Append("\r\n");
  window.Append("open");
  window.Append(" line");
  window.Append(" ends\n");
  const std::vector<std::string> want{std::string(52, 'a'), std::string(8, 'a'), std::string(51, 'b'), "\x82\xa0" "c",
                                      "", "open line ends"};
  EXPECT_EQ(window.rows(), want);
  window.Resize(640, 256);
  EXPECT_EQ(window.rows(), want);
  window.Resize(12 * 10 + 2 * TextWindow::kMargin + TextWindow::kBarWidth, 256);
  EXPECT_EQ(window.rows().size(), 6u + 6u + 1u + 2u);
}

// At the end the window follows new lines; scrolled back it stays where the player put it until
// the player scrolls to the end again.
TEST_F(TextWindowTest, FollowsTheEndUntilScrolledBack) {
  for (int i = 0; i < 20; ++i) window.Append(Numbered(i));
  EXPECT_EQ(window.top(), 11u);
  EXPECT_TRUE(window.followsEnd());
  struct Step {
    int key;  // 0: the wheel one notch up
    std::size_t top;
  };
  const Step steps[] = {
      {VK_UP, 10}, {0, 7}, {VK_PRIOR, 0}, {VK_PRIOR, 0}, {VK_DOWN, 1}, {VK_NEXT, 9}, {VK_END, 11},
      {VK_NEXT, 11}, {VK_HOME, 0},
  };
  for (const Step& s : steps) {
    if (s.key == 0) {
      window.Wheel(1);
    } else {
      EXPECT_TRUE(window.ScrollKey(s.key));
    }
    EXPECT_EQ(window.top(), s.top) << "key " << s.key;
  }
  EXPECT_FALSE(window.ScrollKey('A'));
  window.Append(Numbered(20));
  EXPECT_EQ(window.top(), 0u);
  EXPECT_FALSE(window.followsEnd());
  window.Wheel(-100);
  EXPECT_TRUE(window.followsEnd());
  window.Append(Numbered(21));
  EXPECT_EQ(window.top(), 13u);
  EXPECT_EQ(window.rows()[window.top() + 8], "line 21");
  window.Clear();
  EXPECT_TRUE(window.rows().empty());
  EXPECT_EQ(window.top(), 0u);
}

TEST_F(TextWindowTest, TheCloseButtonAsksTheTargetToClose) {
  NullBackend backend;
  struct Target final : Window {
    using Window::Window;
    LRESULT WindowProc(std::uint32_t msg, WPARAM, LPARAM) override {
      closes += msg == WM_CLOSE;
      return 0;
    }
    int closes = 0;
  } target(backend.queue());
  window.Close();  // no target yet
  window.SetCloseTarget(&target);
  window.Close();
  backend.queue().PumpPending();
  EXPECT_EQ(target.closes, 1);
}

}  // namespace
}  // namespace platform
