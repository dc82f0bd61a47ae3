// Entering phases (logo, title), the game menu and its dialog, and the routing of every command.
#include "screenstest.h"

namespace screens_test {
namespace {

using platform::Message;

// Drives the screens through phase changes, posted commands and mouse input, then checks the
// requests that reach the processor, the buttons left in the list and the pixels of the screen
// picture and the window.
class DispatcherTest : public ScreensTest {
 protected:
  // Puts a plain scene on the screen, as the story would, and enters the story phase.
  void EnterStoryWithScene(Px scene) {
    // The phase is entered first, so nothing done on entry can replace the scene. Flip brings the
    // work picture to the screen, and pumping the queue leaves no message behind to disturb the
    // test.
    EnterPhase(SP_PHASE_SCENARIO);
    vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(Solid(640, 480, scene));
    vc.Flip();
    queue().PumpPending();
  }
  // The place lies outside the menu panel, which starts at 40, 40, and outside the buttons.
  void RightClick() { Input(platform::WM_RBUTTONUP, 5, 5); }
  ImageButton* Button(int id) { return screens.buttons().Find(id); }
  void ClickButton(int id) {
    // The rectangle is copied because the click may clear the button list, which would leave a
    // reference to it dangling. The id must be in the list, as the result of Find is used
    // directly.
    const CRect r = Button(id)->rect;
    Click(r.left + 2, r.top + 2);
  }
};

TEST_F(DispatcherTest, TheLogoFadesThreeTimesHoldsHalfASecondAndDropsInput) {
  struct Frame {
    std::int64_t ms;
    Px pixel;
  };
  std::vector<Frame> frames;
  const std::int64_t start = NowMs();
  // Runs at every present and notes the time since the start with one pixel of the window; the
  // timing checks below rest on these pairs.
  surface().SetPresentHook([&] {
    frames.push_back({NowMs() - start, WindowAt(5, 5)});
    // The player clicks and types while the logo runs.
    if (frames.size() % 20 == 0) {
      // The input is posted, not sent, so it waits in the queue while the logo is running, as a
      // player's would.
      queue().Post(&vc, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(5, 5));
      queue().Post(&vc, platform::WM_LBUTTONUP, 0, platform::MakeLParam(5, 5));
      queue().Post(&vc, platform::WM_KEYDOWN, platform::VK_RETURN, 1);
    }
  });
  vc.SendMessage(WM_VC_SET_PHASE, SP_PHASE_LOGO);
  // The hook refers to local variables, so it is removed before anything else can present a frame.
  surface().SetPresentHook({});
  // Three cross-fades of 33 frames 40 ms apart and the 500 ms hold between the second and third.
  EXPECT_NEAR(static_cast<double>(NowMs() - start), 3 * 1320 + 500, 3);
  // Gives the time of the first frame in that colour, or -1 if there was none, which fails the
  // checks that use it.
  const auto firstShowing = [&](Px colour) {
    for (const Frame& f : frames) {
      if (f.pixel == colour) return f.ms;
    }
    return std::int64_t{-1};
  };
  // A fade reaches its full colour in its 33rd frame, 32 steps of 40 ms after the first: 1280 ms.
  EXPECT_NEAR(static_cast<double>(firstShowing({255, 255, 255})), 1280, 2);
  const std::int64_t logo = firstShowing(kLogoColour);
  // The second fade starts after the 1320 ms of the first, so the logo is complete at 2600 ms.
  EXPECT_NEAR(static_cast<double>(logo), 1320 + 1280, 2);
  // Nothing is presented during the hold, so it appears as a gap of at least 500 ms between two
  // frames.
  std::int64_t longestGap = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) longestGap = std::max(longestGap, frames[i].ms - frames[i - 1].ms);
  EXPECT_GE(longestGap, 500);
  EXPECT_EQ(frames.back().pixel, (Px{0, 0, 0}));
  const std::string log = LogUtf8();
  const std::size_t over = log.find("Over後１"), load = log.find("brand_logo.ogf"), after1 = log.find("LoadPNG後１"),
                    after2 = log.find("LoadPNG後２");
  // Checking the last entry alone is enough: npos is the largest position, so the rising order
  // below could not hold if an earlier entry were missing.
  ASSERT_NE(after2, std::string::npos) << log;
  EXPECT_LT(over, load);
  EXPECT_LT(load, after1);
  EXPECT_LT(after1, after2);
  // Nothing the player did is left; the processor hears only that the logo has ended.
  EXPECT_FALSE(queue().Peek(nullptr, &vc, platform::WM_MOUSEMOVE, platform::WM_MBUTTONDBLCLK, false));
  // The messages are only looked for, not removed, and this is done before the queue is pumped,
  // since pumping would consume any leftover input and hide it.
  EXPECT_FALSE(queue().Peek(nullptr, &vc, platform::WM_KEYDOWN, platform::WM_KEYLAST, false));
  queue().PumpPending();
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{21}));
  // The count and the flag are separate: the count still hides the cursor when the flag has been
  // cleared.
  EXPECT_EQ(vc.cursorCount(), -1);  // hidden, and the flag no longer set
  EXPECT_FALSE(vc.cursorHiddenFlag());
}

TEST_F(DispatcherTest, ALogoPictureThatDoesNotLoadShowsWhite) {
  game.folder.Write("graphics/other/brand_logo.ogf", "damaged");
  std::vector<Px> frames;
  surface().SetPresentHook([&] { frames.push_back(WindowAt(5, 5)); });
  EnterPhase(SP_PHASE_LOGO);
  surface().SetPresentHook({});
  // Guards the access to frames[66]. Two fades of 33 frames make 66, so one more is needed.
  ASSERT_GE(frames.size(), 67u);
  EXPECT_EQ(frames[66], (Px{255, 255, 255}));  // the second fade stays white
  EXPECT_NE(LogUtf8().find("画像ファイルの読み込みに失敗"), std::string::npos);
}

TEST_F(DispatcherTest, TheTitleShowsItsFiveButtonsAndTheCursorAgain) {
  EnterPhase(SP_PHASE_LOGO);
  EnterPhase(SP_PHASE_OPENING_MOVIE);
  EXPECT_EQ(vc.cursorCount(), -2);
  EnterPhase(SP_PHASE_TITLE);
  // The logo and the movie each lowered the count by one, so the title has to undo both and not
  // just the last.
  EXPECT_EQ(vc.cursorCount(), 0);
  ASSERT_EQ(screens.buttons().buttons().size(), 5u);
  for (const TitleItem& item : kTitleItems) {
    const ImageButton* b = Button(item.command);
    ASSERT_NE(b, nullptr) << item.name;
    EXPECT_EQ(b->rect.left, 181);
    EXPECT_EQ(b->rect.top, item.y);
    EXPECT_EQ(b->rect.right, 181 + 120);  // the size of its picture
    EXPECT_EQ(WindowAt(190, item.y + 5), kItemNormal);
  }
  EXPECT_EQ(PixelAt(vc.screen(), 10, 10), kTitleColour);
  EXPECT_EQ(PixelAt(vc.screen(), 190, 215), kTitleColour);  // buttons are never in the screen picture
  TakeRequests(processor);
  // A right click reaches the processor as request 17; start clears the buttons and asks.
  RightClick();
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{17}));
  ClickButton(12289);
  EXPECT_EQ(TakeRequests(processor), (std::vector<platform::WPARAM>{12289}));
  EXPECT_TRUE(screens.buttons().buttons().empty());
}

TEST_F(DispatcherTest, TheTitlesEndButtonWipesToBlackAndEndsWithoutAsking) {
  EnterPhase(SP_PHASE_TITLE);
  // The click is handled to the end before it returns, so the window is already gone in the next
  // line. The empty list of message boxes shows that no question was asked.
  ClickButton(12293);
  EXPECT_FALSE(vc.IsWindow());
  EXPECT_TRUE(game.backend.recordedBoxes().shown().empty());
  EXPECT_EQ(WindowAt(600, 400), (Px{0, 0, 0}));
  // Must stop the test when nothing arrived, because back() on an empty vector is undefined.
  ASSERT_FALSE(processor.received.empty());
  EXPECT_EQ(processor.received.back().msg, WM_SP_VC_DESTROYED);
}

TEST_F(DispatcherTest, TheMenuDimsItsPanelAndThreeRightClicksRestoreTheStoryExactly) {
  EnterStoryWithScene({100, 200, 40});
  vc.StartText(Sjis("あいう"), "", 0, 0);
  while (vc.textTimerRunning()) queue().RunUntil([&] { return !vc.textTimerRunning(); }, 10'000'000);
  queue().PumpPending();
  // Sets the phase the third right click has to return to.
  vc.WaitClick();
  // A copy of all the window's bytes, 640 pixels of 3 bytes in each of 480 lines, taken because
  // the menu draws over the surface.
  const std::vector<std::uint8_t> story(surface().Pixels().bits, surface().Pixels().bits + 480 * 1920);
  // The first right click hides the text, the second opens the menu and the third goes back to the
  // story.
  RightClick();
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_HIDDEN);
  RightClick();
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_MENU);
  // (40, 40)-(600, 440), bounds included, at a quarter of the brightness; the rest untouched.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{40, 40}, {600, 440}, {40, 440}, {320, 300}}) {
    EXPECT_EQ(PixelAt(vc.screen(), x, y), (Px{25, 50, 10})) << x << "," << y;
  }
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{39, 40}, {601, 300}, {300, 441}, {0, 0}}) {
    EXPECT_EQ(PixelAt(vc.screen(), x, y), (Px{100, 200, 40})) << x << "," << y;
  }
  ASSERT_EQ(screens.buttons().buttons().size(), 6u);
  const int ids[] = {16385, 16386, 16387, 16388, 16389, 16390};
  // The first five entries are 30 pixels apart; the last stands off by 50.
  const int ys[] = {100, 130, 160, 190, 220, 270};
  for (int i = 0; i < 6; ++i) {
    const ImageButton& b = *screens.buttons().buttons()[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.id, ids[i]);
    EXPECT_EQ(b.rect.left, 100);
    EXPECT_EQ(b.rect.top, ys[i]);
    EXPECT_EQ(PixelAt(*b.base, 0, 0), (Px{25, 50, 10}));  // cut from the dimmed panel
  }
  RightClick();
  EXPECT_TRUE(screens.buttons().buttons().empty());
  EXPECT_EQ(vc.GetVCPhase(), VC_PHASE_WAIT_CLICK);
  EXPECT_TRUE(std::equal(story.begin(), story.end(), surface().Pixels().bits));
}

TEST_F(DispatcherTest, TheConfirmationTellsASavedSlotFromAnEmptyOne) {
  EnterStoryWithScene({100, 200, 40});
  // The list is indexed by slot number from 1, while the dialog takes a row counted from 0: row 2
  // asks about slot 3, which is in use, and row 4 about slot 5, which is empty.
  slots.inUse[3] = true;
  // Builds the complete dialog as it should look. Both lines are centred on x = 320 by half their
  // width, and the slash, two average characters wide, by one average character.
  const auto expectedScreen = [&](const std::string& message) {
    CDib e = Solid(640, 480, {25, 50, 10});
    const platform::ColorRef white = platform::Rgb(255, 255, 255);
    vc.DrawText(e, 320 - vc.TextWidth(message) / 2, 180, message, white);
    vc.DrawText(e, 320 - vc.TextWidth(Sjis("よろしいですか？")) / 2, 210, Sjis("よろしいですか？"), white);
    vc.DrawText(e, 320 - vc.averageCharWidth(), 290, Sjis("／"), white);
    return e;
  };
  const auto screenIs = [&](const CDib& e) {
    return std::equal(e.pixels(), e.pixels() + e.pixelSize(), vc.screen().pixels());
  };
  screens.ShowConfirmDialog(CScreenDispatcher::CONFIRM_SAVE, 2);
  EXPECT_TRUE(screenIs(expectedScreen(Sjis("データを 3番のファイルに上書き保存します。"))));
  screens.ShowConfirmDialog(CScreenDispatcher::CONFIRM_SAVE, 4);
  EXPECT_TRUE(screenIs(expectedScreen(Sjis("データを 5番のファイルに保存します。"))));
  const int a = vc.averageCharWidth();
  ASSERT_NE(Button(577), nullptr);
  EXPECT_EQ(Button(577)->rect.left, 240 - 2 * a);
  // "いいえ" is three full-width characters, so 6 * a wide, and starting 3 * a to the left centres it
  // on 400. The other answer is centred on 240 in the same way.
  EXPECT_EQ(Button(578)->rect.left, 400 - 3 * a);
  // Hovering an answer redraws the button only; the message stays in the screen picture.
  const CDib before = vc.screen();
  Input(platform::WM_MOUSEMOVE, Button(577)->rect.left + 2, 295);
  EXPECT_EQ(Button(577)->state, ImageButton::STATE_LIT);
  EXPECT_TRUE(std::equal(before.pixels(), before.pixels() + before.pixelSize(), vc.screen().pixels()));

  // With DisplayMode at 0 the question offers the change to full screen.
  game.settings.player.DisplayMode = 0;
  screens.ShowConfirmDialog(CScreenDispatcher::CONFIRM_SCREEN_MODE, 0);
  EXPECT_TRUE(screenIs(expectedScreen(Sjis("フルスクリーンモードに変更します。"))));
  // "いいえ" goes back to the menu, not to the story.
  ClickButton(610);
  EXPECT_NE(Button(16385), nullptr);
  EXPECT_EQ(PixelAt(vc.screen(), 320, 300), (Px{25, 50, 10}));
  EXPECT_EQ(PixelAt(vc.screen(), 10, 10), (Px{100, 200, 40}));
}

TEST_F(DispatcherTest, EveryCommandIsRoutedByItsRow) {
  EnterStoryWithScene({100, 200, 40});
  // A reference, so the checks at the end see the fields as the commands have left them.
  const PlayerPreferences& player = game.settings.player;
  // One case: the phase to enter, the command to post and the requests the processor must then
  // receive. An empty list means that nothing may be passed on.
  struct Row {
    int phase;
    int command;
    std::vector<platform::WPARAM> requests;
  };
  // The same command can fare differently by phase: 18 is passed on in 24, 31 and 35 but dropped
  // in 34, and in 35 a 17 arrives as 18. The unknown 999 goes through unchanged, while preference
  // commands such as 257 send nothing.
  const std::vector<Row> rows = {
      {11, 257, {}},  {11, 258, {}},     {11, 273, {}},         {11, 290, {}},          {11, 305, {}},
      {11, 309, {}},  {11, 1281, {1281}}, {23, 12290, {12290}}, {23, 12292, {12292}},   {11, 16387, {16387}},
      {11, 16390, {16390}}, {23, 17, {17}}, {24, 18, {18}},     {31, 18, {18}},         {34, 18, {}},
      {35, 17, {18}}, {35, 18, {18}},    {35, 1296, {}},        {11, 545, {545}},       {11, 999, {999}},
      {11, 577, {577}}, {24, 513, {513}}, {24, 514, {514}},     {26, 769, {769}},       {32, 1054, {1054}},
  };
  for (const Row& row : rows) {
    vc.SendMessage(WM_VC_SET_PHASE, static_cast<platform::WPARAM>(row.phase));
    // Entering a phase may itself send requests; they are taken away so that only the command's
    // own are compared.
    TakeRequests(processor);
    // Posting the command directly means that no button for it has to be on the screen.
    vc.PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(row.command), 0);
    queue().PumpPending();
    EXPECT_EQ(TakeRequests(processor), row.requests) << row.phase << " / " << row.command;
  }
  // The preference rows set their fields at once.
  vc.PostMessage(platform::WM_COMMAND, 258, 0);
  vc.PostMessage(platform::WM_COMMAND, 274, 0);
  vc.PostMessage(platform::WM_COMMAND, 289, 0);
  vc.PostMessage(platform::WM_COMMAND, 307, 0);
  queue().PumpPending();
  EXPECT_EQ(player.CDPlay, 0);
  EXPECT_EQ(player.MIDIPlay, 0);
  EXPECT_EQ(player.WAVEPlay, 1);
  // 307 stands for speed 3, that is 307 - 304. The loop above had left 5 here, MIDIPlay at 1 and
  // WAVEPlay at 0, so these three values have really changed.
  EXPECT_EQ(player.MessageSpeedSetting, 3);
  // A save slot is sent before its dialog asks; the menu's return to the title leaves the scene.
  vc.SendMessage(WM_VC_SET_PHASE, 11);
  // Empties the record so that exactly one message, the request for slot 3, may be found while the
  // dialog is already open.
  processor.received.clear();
  vc.PostMessage(platform::WM_COMMAND, 547, 0);
  queue().PumpPending();
  ASSERT_EQ(processor.received.size(), 1u);
  EXPECT_NE(Button(577), nullptr);
  vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(Solid(640, 480, {100, 200, 40}));
  vc.PostMessage(platform::WM_COMMAND, 16387, 0);
  queue().PumpPending();
  EXPECT_TRUE(screens.buttons().buttons().empty());
  // This point lies inside the darkened panel, so full brightness here shows that the scene was
  // drawn again without the menu.
  EXPECT_EQ(PixelAt(vc.screen(), 320, 300), (Px{100, 200, 40}));
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_BACKGROUND);
}

}  // namespace
}  // namespace screens_test
