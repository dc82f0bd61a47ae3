// A headless story on the real processor: saved after a label, loaded in a fresh engine, and
// resumed there with its parameters, scene and music.
#include <memory>
#include <type_traits>

#include "display/videocontroller.h"
#include "savedata/archive.h"
#include "app/processorstoryhost.h"
#include "savedata/scenerecord.h"
#include "savedata/userdata.h"
#include "scenario/processortest.h"
#include "support/testgame.h"

namespace savedata_test {
namespace {

using scenario_test::CallLog;
using scenario_test::Sjis;

// The recording display with a scene record: the background shown is the whole scene.
class SceneDisplay : public scenario_test::RecordingDisplay, public CSceneRecord {
 public:
  using RecordingDisplay::RecordingDisplay;
  int ShowBackground(const std::string& name, const std::string& effect) override {
    scene.sceneName = name;
    return RecordingDisplay::ShowBackground(name, effect);
  }
  void SerializeScene(CArchiveWriter& ar) override { scene.Write(ar); }
  void SerializeScene(CArchiveReader& ar) override {
    scene = SavedScene::Read(ar);
    rebuiltWith = scene.sceneName;
  }
  SavedScene scene;
  std::string rebuiltWith;
};

// One running engine on the game folder: settings, processor, user data, a display
// (the recording double or the real display window) and recording music.
template <class Display>
struct Engine {
  explicit Engine(testing_support::TestGame& game) : queue(game.backend.queue()) {
    game.ReadConfiguration();
    processor = std::make_unique<CScenarioProcessor>(game.context());
    if constexpr (std::is_same_v<Display, CVideoController>) {
      display = std::make_unique<Display>(game.context());
      EXPECT_EQ(display->Create(*processor), 1);
    } else {
      display = std::make_unique<Display>(queue, calls);
    }
    host = std::make_unique<CProcessorStoryHost>(*processor, *display, &music, [this] { calls.Add("ClearButtons"); });
    userData = std::make_unique<CUserData>(game.context(), *host);
    processor->SetDisplay(display.get());
    processor->SetMusicControl(&music);
    processor->SetUserData(userData.get());
    processor->Create();
  }
  // The processor writes the system data as it goes, so it goes first.
  ~Engine() { processor->DestroyWindow(); }

  // Dispatches everything queued and answers each text with its completion until `text` shows.
  bool RunUntilText(const std::string& text) {
    for (int i = 0; i < 50; ++i) {
      queue.PumpPending();
      for (const std::string& call : calls.Take()) {
        if (call.rfind("StartText(" + text + "|", 0) == 0) return true;
        if (call.rfind("StartText(", 0) == 0) processor->PostMessage(WM_SP_TEXT_DONE);
        if (call == "WaitClick") processor->PostMessage(WM_SP_WAIT_DONE);
      }
    }
    return false;
  }
  // Twenty seconds of virtual time: the reader runs to the next stop, the effects to their end.
  void Run() { queue.RunUntil([] { return false; }, 20'000'000); }
  // The real display's middle screen pixel as 0xRRGGBB.
  std::uint32_t MiddlePixel() {
    const CDib& screen = display->screen();
    const std::uint8_t* p = screen.pixels() + (screen.height() - 1 - 240) * screen.stride() + 320 * 3;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }

  platform::MessageQueue& queue;
  CallLog calls;
  scenario_test::RecordingMusic music{calls};
  std::unique_ptr<CScenarioProcessor> processor;
  std::unique_ptr<Display> display;
  std::unique_ptr<CProcessorStoryHost> host;
  std::unique_ptr<CUserData> userData;
};

// A game folder with `script` as scn\story.txt, saves in "save\" and temporary files in "tmp\".
void WriteGame(testing_support::TempFolder& folder, std::string_view script, std::string_view config = "") {
  const std::string root = folder.engine();
  folder.Write("save/.keep", "");
  folder.Write("tmp/.keep", "");
  folder.Write("Orvex.cfg", "[System]\nSaveDir=" + root + "save\n[Scenario]\nDir=" + root + "scn\n[Directory]\nTmp=" +
                                root + "tmp\n[Debug]\nDebugMode=1\n" + std::string(config));
  folder.Write("scn/story.txt", Sjis(script));
}

// A 640x480 24-bit BMP of one colour.
std::string SolidBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  constexpr std::uint32_t kW = 640, kH = 480, kPixels = kW * kH * 3;
  CArchiveWriter w;
  w.WriteBytes("BM");
  w.WriteUInt32(54 + kPixels);
  w.WriteUInt32(0);
  w.WriteUInt32(54);
  w.WriteUInt32(40);
  w.WriteInt32(kW);
  w.WriteInt32(kH);
  w.WriteWord(1);
  w.WriteWord(24);
  for (int i = 0; i < 6; ++i) w.WriteUInt32(0);
  std::string pixels(kPixels, '\0');
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = static_cast<char>(b);
    pixels[i + 1] = static_cast<char>(g);
    pixels[i + 2] = static_cast<char>(r);
  }
  w.WriteBytes(pixels);
  return w.Take();
}

class SavedStory : public ::testing::Test {
 protected:
  SavedStory() { CLogPane::Instance().SetEcho(false); }
  ~SavedStory() override { CLogPane::Instance().SetEcho(true); }
};

TEST_F(SavedStory, ResumesInAFreshEngineAtTheLastLabel) {
  constexpr const char* kScript = "S:\n&PARAMATER(LOVE=3)\n&CG_BG(BG01)\n&SOUND(5)\n一\n\nDAY2:\n"
                                  "&PARAMATER(LOVE+2)\n二\n\n&CG_BG(BG02)\n三\n";
  std::string saved;
  {
    testing_support::TestGame game;
    WriteGame(game.folder, kScript);
    Engine<SceneDisplay> first(game);
    ASSERT_EQ(first.processor->OpenScenario("story"), 0);
    ASSERT_TRUE(first.RunUntilText("三"));
    // The save holds the state at DAY2, before the lines after it ran.
    ASSERT_EQ(first.userData->SaveSlot(1), 0);
    EXPECT_EQ(first.processor->params().GetParam("LOVE"), 5);
    saved = game.folder.Read("save/Save01.ODT");
  }
  testing_support::TestGame game;
  WriteGame(game.folder, kScript);
  game.folder.Write("save/SAVE01.ODT", saved);
  Engine<SceneDisplay> second(game);
  second.userData->BuildSlotList();
  ASSERT_TRUE(second.userData->slots()[0].IsOccupied());
  second.calls.Take();
  ASSERT_TRUE(second.userData->LoadSlot(1));
  EXPECT_EQ(second.display->rebuiltWith, "BG01");
  EXPECT_EQ(second.processor->passedLabels().names(), (std::vector<std::string>{"story/S", "story/DAY2"}));
  EXPECT_EQ(second.processor->params().GetParam("LOVE"), 3);
  EXPECT_EQ(second.calls.Take(), (std::vector<std::string>{"ClearButtons", "PlayTrack(5|2)", "ResetScene"}));
  ASSERT_TRUE(second.RunUntilText("二"));
  EXPECT_EQ(second.processor->params().GetParam("LOVE"), 5);
  EXPECT_EQ(second.processor->passedLabels().names().size(), 3u);  // DAY2 passed once more on the way
  EXPECT_TRUE(game.backend.recordedBoxes().shown().empty());
}

// Saves after tens of thousands of labels (past the count that needs the long form) hold every
// label passed: the one made half-way and the one at the end, the history having grown between.
TEST_F(SavedStory, SavesAfterManyLabelsHoldThemAll) {
  constexpr int kLabels = 70000;
  std::string script;
  for (int i = 0; i < kLabels; ++i) script += "L" + std::to_string(i) + (i == kLabels / 2 ? ":\n中\n" : ":\n");
  script += "終\n";
  testing_support::TestGame game;
  WriteGame(game.folder, script);
  Engine<SceneDisplay> engine(game);
  ASSERT_EQ(engine.processor->OpenScenario("story"), 0);
  ASSERT_TRUE(engine.RunUntilText("中"));
  ASSERT_EQ(engine.userData->SaveSlot(1), 0);
  engine.processor->PostMessage(WM_SP_TEXT_DONE);
  ASSERT_TRUE(engine.RunUntilText("終"));
  ASSERT_EQ(engine.userData->SaveSlot(2), 0);
  for (const auto& [slot, count] : {std::pair{"SAVE01", kLabels / 2 + 1}, std::pair{"SAVE02", kLabels}}) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(engine.userData->LoadGame(slot), 0);
    const std::vector<std::string>& labels = engine.processor->passedLabels().names();
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(count));
    int wrong = 0;
    for (int i = 0; i < count; ++i) wrong += labels[static_cast<std::size_t>(i)] != "story/L" + std::to_string(i);
    EXPECT_EQ(wrong, 0);
  }
}

// The same round on the real display window: its scene record goes into the save and rebuilds
// the background in the fresh engine. Choices hold the story still, with no text to click.
TEST_F(SavedStory, RealDisplayRebuildsTheSavedScene) {
  constexpr const char* kScript =
      "S:\n&PARAMATER(LOVE=3)\n&CG_BG(BG01)\n&SOUND(5)\nDAY2:\n&PARAMATER(LOVE+2)\n&CG_BG(BG02)\n&JUMP(はい,S)\n";
  const auto write = [&](testing_support::TempFolder& folder) {
    WriteGame(folder, kScript, "[Graphics]\nBGDir=bg\n");
    folder.Write("bg/bg01.bmp", SolidBmp(0x20, 0x40, 0x60));
    folder.Write("bg/bg02.bmp", SolidBmp(0x80, 0x10, 0x10));
  };
  std::string saved;
  {
    testing_support::TestGame game;
    write(game.folder);
    Engine<CVideoController> first(game);
    ASSERT_EQ(first.processor->OpenScenario("story"), 0);
    first.Run();
    EXPECT_EQ(first.display->sceneName(), "BG02");
    EXPECT_EQ(first.MiddlePixel(), 0x801010u);
    ASSERT_EQ(first.userData->SaveSlot(1), 0);
    saved = game.folder.Read("save/Save01.ODT");
  }
  testing_support::TestGame game;
  write(game.folder);
  game.folder.Write("save/SAVE01.ODT", saved);
  Engine<CVideoController> second(game);
  second.userData->BuildSlotList();
  ASSERT_TRUE(second.userData->LoadSlot(1));
  // Opening the scenario to resume forgets the scene's name; the rebuilt picture stays on screen.
  EXPECT_EQ(second.display->sceneKind(), 3);
  EXPECT_EQ(second.MiddlePixel(), 0x204060u);
  EXPECT_EQ(second.processor->params().GetParam("LOVE"), 3);
  EXPECT_EQ(second.calls.Take(), (std::vector<std::string>{"ClearButtons", "PlayTrack(5|2)"}));
  second.Run();
  EXPECT_EQ(second.processor->params().GetParam("LOVE"), 5);
  EXPECT_EQ(second.display->sceneName(), "BG02");
  EXPECT_TRUE(game.backend.recordedBoxes().shown().empty());
}

}  // namespace
}  // namespace savedata_test
