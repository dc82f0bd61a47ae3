// The skip mode with the real processor and display: text read in an earlier play (the record
// saved as a run ends, opened by the next) goes by without clicks; unread text and choices stop it.
#include <memory>

#include "common/sjis.h"
#include "platform/cp932.h"
#include "scenario/readrecord.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/silentdisplay.h"
#include "videocontrollertest.h"

namespace {

constexpr int kF3 = platform::VK_F1 + 2;

class SkipReadTest : public ::testing::Test {
 protected:
  SkipReadTest() { CLogPane::Instance().SetEcho(false); }
  ~SkipReadTest() override {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  // One run of the game from the top of the story, with the read record as a run reads it; each
  // run has its own queue, as each program has.
  struct Play {
    explicit Play(CReadRecord& record) {
      CScenarioProcessor::blankLineRun = 0;
      const std::string root = game.folder.engine();
      game.folder.Write("tmp/.keep", "");
      game.folder.Write("Orvex.cfg", "[Scenario]\nDir=" + root + "scn\n[Directory]\nTmp=" + root + "tmp\n[Debug]\nDebugMode=1\n");
      game.folder.Write("scn/story.txt", SjisFromUtf8("一\n\n二\n\n三\n\n&JUMP(はい,A,いいえ,B)\nA:\n四\n\nB:\n五\n\n"));
      game.ReadConfiguration();
      EXPECT_EQ(vc.Create(processor), 1);
      processor.SetDisplay(&vc);
      processor.SetMusicControl(&music);
      processor.SetReadRecord(&record);
      vc.SetAliasTable(&processor.macros());
      EXPECT_EQ(processor.Create(), 1);
      processor.SetPhase(SP_PHASE_SCENARIO);
      EXPECT_EQ(processor.OpenScenario("story"), 0);
    }
    ~Play() { processor.DestroyWindow(); }
    void Post(std::uint32_t msg, platform::WPARAM wParam = 0) {
      vc.queue().Post(&vc, msg, wParam, platform::MakeLParam(300, 400));
      vc.queue().PumpPending();
    }
    bool WaitFor(VC_PhaseValue phase) {
      return vc.queue().RunUntil([&] { return vc.GetVCPhase() == phase; }, 20'000'000);
    }
    std::string LastPage() const { return platform::cp932::ToUtf8(vc.history().back().text); }

    testing_support::TestGame game;
    CSilentMusic music;
    CScenarioProcessor processor{game.context()};
    CVideoController vc{game.context()};
  };

  // Where the record stays between the runs.
  testing_support::TempFolder data;
};

}  // namespace

TEST_F(SkipReadTest, SkipPassesTextReadInAnEarlierPlayAndStopsAtUnreadTextAndAtAChoice) {
  const std::string file = data.engine() + "read.dat";
  {
    CReadRecord record;
    record.Open(file);
    Play first(record);
    ASSERT_TRUE(first.WaitFor(VC_PHASE_WAIT_CLICK));
    first.Post(platform::WM_LBUTTONUP);
    ASSERT_TRUE(first.WaitFor(VC_PHASE_WAIT_CLICK));
    EXPECT_EQ(first.LastPage(), "二");
  }
  // Later runs skip from the top: past the read pages to the first unread one, and once that is
  // read too, to the choice.
  struct Later {
    std::size_t keys;
    VC_PhaseValue stop;
    const char* why;
  };
  for (const Later& run : {Later{2, VC_PHASE_WAIT_CLICK, "unread text"}, Later{3, VC_PHASE_CHOICE, "a choice"}}) {
    SCOPED_TRACE(run.why);
    CReadRecord record;
    record.Open(file);
    ASSERT_EQ(record.size(), run.keys);
    Play later(record);
    later.Post(platform::WM_KEYDOWN, kF3);
    EXPECT_TRUE(later.vc.skipMode());
    ASSERT_TRUE(later.WaitFor(run.stop));
    // Every page up to the stop went by without a click.
    EXPECT_EQ(later.vc.history().size(), 3u);
    EXPECT_EQ(later.LastPage(), "三");
    EXPECT_FALSE(later.vc.skipMode());
    EXPECT_NE(CLogPane::Instance().text().find(std::string("skip mode: off (") + run.why + ")"), std::string::npos);
  }
}
