// The bundled demo game played through by the real processor and the self-playing display, and
// the orvex program playing it headless to its end with a screenshot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/autoplayer.h"
#include "app/engineapp.h"
#include "app/processorstoryhost.h"
#include "common/log.h"
#include "display/dib.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "savedata/anotherstory.h"
#include "scenario/gameflowhandler.h"
#include "scenario/musiccontrol.h"
#include "scenario/processormessages.h"
#include "scenario/scenariofiles.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/silentdisplay.h"
#include "sound/soundmanager.h"
#include "support/testgame.h"

namespace {

using namespace platform;

const std::string kDemo = std::string(ORVEX_BINARY_DIR) + "/demo-game";

std::string Utf8(std::string_view sjis) { return cp932::ToUtf8(sjis); }

// Stands in for the display window: shows nothing, but answers the processor the way the real
// window does (text done at once; Enter ends a click wait; a click on a choice line picks it).
class DemoDisplay final : public CSilentDisplay {
 public:
  explicit DemoDisplay(MessageQueue& queue) : CSilentDisplay(queue), window_(*this, queue) {}
  void SetProcessor(Window* processor) { processor_ = processor; }

  Window& DisplayWindow() override { return window_; }
  VC_PhaseValue GetVCPhase() const override { return vcPhase_; }
  int ShowBackground(const std::string& name, const std::string&) override { return Note("BG " + name); }
  int ShowCharacter(const std::string& name, const std::string& pose, const std::string& costume,
                    const std::string&) override {
    if (!costume.empty()) costumes_[name] = costume;
    if (costumes_.count(name) == 0) return -10;
    return Note("CHAR " + name + "/" + costumes_[name] + "/" + pose);
  }
  int ClearAllCharacters(const std::string&) override { return Note("CHARCLEAR"); }
  int ClearCharacter(const std::string& name, const std::string&) override { return Note("CHARCLEAR " + name); }
  int ShowEventCG(const std::string& name, const std::string& effect) override { return Note("CG " + name + " " + effect); }
  int FadeOut() override { return Note("FO"); }
  void StartText(const std::string& text, const std::string& speaker, int, int) override {
    Note(Utf8(speaker) + "|" + Utf8(text));
    processor_->PostMessage(WM_SP_TEXT_DONE);
  }
  void WaitClick() override { vcPhase_ = VC_PHASE_WAIT_CLICK; }
  void ClearChoices() override { choices_.clear(); }
  void AddChoice(const std::string& text) override { choices_.push_back(Utf8(text)); }
  void ShowChoices() override {
    std::string line = "CHOICES";
    for (const std::string& c : choices_) line += " " + c;
    Note(line);
    vcPhase_ = VC_PHASE_CHOICE;
  }

  std::vector<std::string> seen;  // what the player saw, in order, UTF-8
  std::vector<WPARAM> phases;

 private:
  class Input final : public Window {
   public:
    Input(DemoDisplay& d, MessageQueue& q) : Window(q), d_(d) {}
    LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_VC_SET_PHASE) d_.phases.push_back(wParam);
      if (msg == WM_KEYDOWN && wParam == VK_RETURN && d_.vcPhase_ == VC_PHASE_WAIT_CLICK) {
        d_.vcPhase_ = VC_PHASE_IDLE;
        d_.processor_->PostMessage(WM_SP_WAIT_DONE);
      }
      if (msg == WM_LBUTTONUP && d_.vcPhase_ == VC_PHASE_CHOICE) {
        const int line = (HiWord(lParam) - 310) / 25;
        if (line >= 0 && line < static_cast<int>(d_.choices_.size())) {
          d_.vcPhase_ = VC_PHASE_IDLE;
          d_.Note("PICK " + d_.choices_[static_cast<std::size_t>(line)]);
          d_.processor_->PostMessage(WM_SP_CHOICE_SELECTED, static_cast<WPARAM>(line));
        }
      }
      return 0;
    }

   private:
    DemoDisplay& d_;
  };

  int Note(std::string utf8) {
    seen.push_back(std::move(utf8));
    return 0;
  }

  Input window_;
  Window* processor_ = nullptr;
  VC_PhaseValue vcPhase_ = VC_PHASE_IDLE;
  std::vector<std::string> choices_;
  std::map<std::string, std::string> costumes_;
};

class DemoMusic final : public CMusicControl {
 public:
  int PlayTrack(int number, int) override {
    tracks.push_back(number);
    return 0;
  }
  int StopMusic() override { return 0; }
  int GetLoopFlag() const override { return loop; }
  void SetLoopFlag(int flag) override { loop = flag; }
  int PlayMovieFile(const std::string&) override { return -2; }
  std::vector<int> tracks;
  int loop = 1;
};

// Starts the story at START with the self-playing display and runs the program's loop until the
// autoplayer closes it; false when it never did.
bool Autoplay(CScenarioProcessor& processor, AnotherStorySettings& another, CAutoPlayer& autoplayer,
              CMusicControl& music) {
  processor.SetDisplay(&autoplayer);
  processor.SetMusicControl(&music);
  processor.Create();
  EXPECT_EQ(CGameFlowHandler::StartStory(processor, another, "START", ""), 0);
  processor.SetPhase(SP_PHASE_SCENARIO);
  processor.queue().RunUntil([] { return false; }, 3600LL * 1000 * 1000);
  return processor.queue().QuitPosted();
}

struct Playthrough {
  std::vector<std::string> seen;
  std::vector<int> tracks;
  std::vector<std::string> endings;
  int friendship = 0;
  std::string log;  // UTF-8
  bool ended = false;
};

// Plays the demo's story from START with the self-playing display in front of DemoDisplay.
Playthrough Play(std::optional<std::uint32_t> seed) {
  std::string cfg;
  EXPECT_TRUE(ReadWholeFile(EnginePath(kDemo + "/Orvex.cfg"), cfg));
  testing_support::TestGame game;
  // The processor's temporary copies go into the test's own folder (tests run side by side), and
  // the log into a file the test reads; the first setting of a key wins.
  game.folder.Write("tmp/.keep", "");
  game.folder.Write("Orvex.cfg", "[Debug]\r\nDebugMode=1\r\nDebugLog2File=run.log\r\n[Directory]\r\nTmp=" +
                                     game.folder.engine() + "tmp\r\n" + cfg);
  game.ReadConfiguration();
  game.settings.author.ScenarioDir = EnginePath(kDemo) + "\\scenario\\";
  game.settings.author.SaveDir = game.folder.engine() + "save\\";
  CLogPane::Instance().SetEcho(false);
  CScenarioProcessor::blankLineRun = 0;

  DemoDisplay display(game.backend.queue());
  DemoMusic music;
  Playthrough result;
  {
    CScenarioProcessor processor(game.context());
    display.SetProcessor(&processor);
    CAutoPlayer autoplayer(display, processor, seed);
    result.ended = Autoplay(processor, game.settings.another, autoplayer, music);
    for (const std::string& e : processor.endingList().names) result.endings.push_back(e);
    result.friendship = processor.params().GetParam("FRIENDSHIP");
  }
  result.seen = display.seen;
  result.tracks = music.tracks;
  result.log = Utf8(game.folder.Read(game.settings.author.DebugLog2File));
  CLogPane::Instance().Clear();
  CLogPane::Instance().SetEcho(true);
  return result;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(DemoGame, HasItsPicturesMusicAndScripts) {
  struct File {
    const char* path;
    int width, height, bits;
  };
  const File pictures[] = {
      {"graphics/bg/bg_school.ogf", 640, 480, 24},        {"graphics/bg/bg_river.png", 640, 480, 24},
      {"graphics/event/amri01_a.ogf", 640, 480, 24},      {"graphics/event/f8.ogf", 640, 480, 24},
      {"graphics/chara/aoi/casual/smile.png", 300, 440, 32}, {"graphics/chara/ren/uniform/normal.png", 300, 440, 32},
      {"graphics/black.ogf", 640, 480, 24},               {"graphics/other/title/start_l.ogf", 278, 40, 24},
      {"graphics/other/ari_on.ogf", 80, 30, 24},          {"graphics/other/music_room/music_29_off.ogf", 133, 32, 24},
  };
  for (const File& f : pictures) {
    CDib dib;
    ASSERT_EQ(dib.Load(EnginePath(kDemo + "/" + f.path)), 0) << f.path;
    EXPECT_EQ(dib.width(), f.width) << f.path;
    EXPECT_EQ(dib.height(), f.height) << f.path;
    EXPECT_EQ(dib.bitsPerPixel(), f.bits) << f.path;
  }
  // Characters are cut out: the top-left pixel (the colour key) is clear, the middle is solid.
  CDib aoi;
  ASSERT_EQ(aoi.Load(EnginePath(kDemo + "/graphics/chara/aoi/uniform/normal.png")), 0);
  const std::uint8_t* topLeft = aoi.pixels() + aoi.PixelOffset(0, 0);
  EXPECT_EQ(topLeft[3], 0);
  EXPECT_EQ(aoi.pixels()[aoi.PixelOffset(150, 350) + 3], 255);
  for (const char* file : {"sound/bgm01.wav", "sound/bgm02.mid", "sound/tracks.txt", "scenario/START.OLS",
                           "scenario/EPILOGUE.OLS", "scenario/MACRO.OLS"}) {
    EXPECT_GT(std::filesystem::file_size(kDemo + "/" + file), 40u) << file;
  }
}

// Every packed script of the game folder, the another story's too: a line spoken by a named
// speaker (after "#1" to "#9") begins with its words, never with a bracket of its own.
TEST(DemoGame, SpokenLinesLeaveTheOpeningBracketToTheWindow) {
  int spoken = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDemo)) {
    if (entry.path().extension() != ".OLS" || entry.path().stem() == "MACRO") continue;
    FilePtr container(std::fopen(entry.path().c_str(), "rb"));
    FilePtr text(std::tmpfile());
    ASSERT_TRUE(container && text);
    ASSERT_EQ(ReadContainer(container.get(), text.get()), 0) << entry.path();
    std::rewind(text.get());
    std::string line, previous;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, text.get()) != nullptr) {
      line = Utf8(buffer);
      if (previous.size() > 1 && previous[0] == '#' && previous[1] >= '1' && previous[1] <= '9') {
        ++spoken;
        EXPECT_NE(line.rfind("「", 0), 0u) << entry.path() << ": " << line;
      }
      previous = line;
    }
  }
  EXPECT_GT(spoken, 15);  // both files of the story and the another story
}

TEST(DemoGame, AutoplayTakesTheFirstChoicesToTheGoodEnding) {
  const Playthrough p = Play(std::nullopt);
  ASSERT_TRUE(p.ended) << "the story did not come back to the title";
  // Names, macros, aliases, costumes remembered, the variant picture and both files.
  EXPECT_EQ(p.seen.front(), "BG BG_SCHOOL");
  EXPECT_TRUE(Contains(p.seen, "|放課後の校舎に、春の終わりの風が吹いていた。"));
  EXPECT_TRUE(Contains(p.seen, "CHAR AOI/UNIFORM/SMILE"));
  EXPECT_TRUE(Contains(p.seen, "葵|蓮くん！　ちょっと待って！」"));
  EXPECT_TRUE(Contains(p.seen, "CHOICES 川沿いの道 商店街を抜ける道"));
  EXPECT_TRUE(Contains(p.seen, "PICK 川沿いの道"));
  EXPECT_TRUE(Contains(p.seen, "BG BG_RIVER"));
  EXPECT_TRUE(Contains(p.seen, "CG AMRI01_A "));
  EXPECT_TRUE(Contains(p.seen, "CG AMRI01_B ORVEX_DEF_OVERLAP_SCREEN"));
  EXPECT_TRUE(Contains(p.seen, "CG F4 "));
  EXPECT_TRUE(Contains(p.seen, "CG F8 ORVEX_DEF_OVERLAP_SCREEN"));
  EXPECT_TRUE(Contains(p.seen, "CG BREL01 "));
  EXPECT_TRUE(Contains(p.seen, "PICK 本当にきれいだね"));
  EXPECT_TRUE(Contains(p.seen, "蓮|葵、来年もいっしょに見に行こう」"));
  EXPECT_EQ(p.seen.back(), "|おしまい");
  // The window writes the opening bracket after the speaker's name; the lines bring only the close.
  for (const std::string& line : p.seen) {
    const std::size_t bar = line.find('|');
    if (bar != std::string::npos && bar > 0) {
      EXPECT_NE(line.compare(bar + 1, 3, "「"), 0) << line;
    }
  }
  EXPECT_EQ(p.tracks, (std::vector<int>{2, 3}));
  EXPECT_EQ(p.friendship, 2);
  EXPECT_EQ(p.endings, (std::vector<std::string>{"GOOD_END"}));
  // A clean script: nothing the reader or the interpreter had to complain about.
  EXPECT_NE(p.log.find("Label:GOOD"), std::string::npos);
  for (const char* complaint : {"コマンドエラー", "パラメータの不足", "パラメータ個数異常", "初期化されていない", "未変換",
                                "未定義", "処理不可能", "存在しない", "ラベルエラー", "無効な文字列", "括弧", "警告"}) {
    EXPECT_EQ(p.log.find(complaint), std::string::npos) << complaint << "\n" << p.log;
  }
}

TEST(DemoGame, RandomChoicesReachBothEndings) {
  std::set<std::string> endings;
  std::set<std::string> routes;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    const Playthrough p = Play(seed);
    ASSERT_TRUE(p.ended) << seed;
    ASSERT_EQ(p.endings.size(), 1u) << seed;
    endings.insert(p.endings[0]);
    routes.insert(Contains(p.seen, "PICK 川沿いの道") ? "river" : "town");
    if (Contains(p.seen, "PICK 商店街を抜ける道")) {
      EXPECT_TRUE(Contains(p.seen, "CHAR AOI/CASUAL/SMILE"));
    }
  }
  EXPECT_EQ(endings, (std::set<std::string>{"GOOD_END", "NORMAL_END"}));
  EXPECT_EQ(routes, (std::set<std::string>{"river", "town"}));
}

// A copy of the demo game with the real display window and sound manager (null devices, virtual
// time), wired as the processor wires them, and the self-playing display in front.
class RealDemo : public testing::Test {
 protected:
  RealDemo() {
    folder_.CopyDemoGame();
    folder_.Write("tmp/.keep", "");
    folder_.Write("Orvex.cfg", "[Directory]\r\nTmp=" + folder_.engine() + "tmp\r\n" + folder_.Read("Orvex.cfg"));
    // Relative folders in the configuration are taken from the current folder, as the program
    // runs inside its game folder.
    std::filesystem::current_path(folder_.native());
    app_.ReadConfiguration();
    CLogPane::Instance().SetEcho(false);
    CScenarioProcessor::blankLineRun = 0;
    EXPECT_EQ(display_.Create(processor_), 1);
    EXPECT_EQ(sound_.Create(), 1);
    processor_.SetDisplay(&autoplayer_);
    processor_.SetMusicControl(&sound_);
    processor_.Create();
  }
  ~RealDemo() override {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
    std::filesystem::current_path(before_);
  }

  // Runs the program's loop until the autoplayer closes it; false when it never did.
  bool PlayToTheEnd() {
    backend_.queue().RunUntil([] { return false; }, 3600LL * 1000 * 1000);
    return backend_.queue().QuitPosted();
  }
  // Most of the screen is lit: a scene, not a faded-out one.
  bool ScreenIsLit() const {
    const PixelView pixels = display_.surface().Pixels();
    int lit = 0;
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const std::uint8_t* p = pixels.bits + y * pixels.stride + x * 3;
        lit += (p[0] | p[1] | p[2]) > 40;
      }
    }
    return lit > pixels.width * pixels.height / 2;
  }
  // The log without complaints about pictures, commands or music.
  void ExpectACleanLog(const char* label) {
    const std::string log = Utf8(folder_.Read(app_.settings().author.DebugLog2File));
    EXPECT_NE(log.find(label), std::string::npos) << log;
    for (const char* complaint : {"見つかりませんでした", "読み込みに失敗", "コマンドエラー", "再生に失敗"}) {
      EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
    }
  }

  const std::filesystem::path before_ = std::filesystem::current_path();
  testing_support::TempFolder folder_;
  NullBackend backend_;
  CEngineApp app_{backend_, folder_.engine()};
  CScenarioProcessor processor_{app_.context()};
  CVideoController display_{app_.context()};
  CSoundManager sound_{app_.context(), &processor_, &display_};
  CAutoPlayer autoplayer_{display_, processor_, std::nullopt};
};

TEST_F(RealDemo, TheStoryFindsEveryPictureAndEndsOnItsLastScene) {
  ASSERT_EQ(CGameFlowHandler::StartStory(processor_, app_.settings().another, "START", ""), 0);
  processor_.SetPhase(SP_PHASE_SCENARIO);
  ASSERT_TRUE(PlayToTheEnd()) << "the story did not come back to the title";
  EXPECT_EQ(autoplayer_.choicesPicked(), 2);
  EXPECT_GT(autoplayer_.waitsAnswered(), 10);
  EXPECT_EQ(processor_.endingList().names, (std::vector<std::string>{"GOOD_END"}));
  EXPECT_TRUE(ScreenIsLit());  // Ren under the fireworks and the message window
  ExpectACleanLog("Label:GOOD");
}

TEST_F(RealDemo, TheAnotherStoryIsListedAndPlaysWithItsOwnPicture) {
  CAnotherCatalogue catalogue(app_.settings().author.AnotherStoryDir);
  catalogue.BuildAnotherCatalogue(0);
  // Six stories under one button: the list has a second page.
  ASSERT_EQ(catalogue.entries().size(), 6u);
  const auto hanabi = std::find_if(catalogue.entries().begin(), catalogue.entries().end(),
                                   [](const AnotherStoryInfo& e) { return e.strFolder == "hanabi"; });
  ASSERT_NE(hanabi, catalogue.entries().end());
  const AnotherStoryInfo& story = *hanabi;
  EXPECT_EQ(story.strFolder, "hanabi");
  EXPECT_EQ(Utf8(story.strTitle), "花火のあと");
  EXPECT_EQ(story.nGenre, 5);
  EXPECT_EQ(story.saComment.size(), 2u);
  CProcessorStoryHost host(processor_, display_, &sound_, [] {});
  StartAnotherStory(app_.context(), host, story.strFolder);
  ASSERT_TRUE(PlayToTheEnd()) << "the another story did not come back to the title";
  EXPECT_EQ(display_.sceneName(), "BG_NIGHTPATH");  // found only in the story's own folder
  EXPECT_EQ(processor_.endingList().names, (std::vector<std::string>{"ANOTHER_HANABI"}));
  EXPECT_TRUE(ScreenIsLit());
  ExpectACleanLog("BG_NIGHTPATH");
}

}  // namespace
