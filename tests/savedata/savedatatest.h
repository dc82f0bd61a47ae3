// A game folder with a save folder, a temporary folder and an another-story root, and a story
// host of plain fields with a recording scene and music, for the saved-state tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "platform/null/nullbackend.h"
#include "savedata/archive.h"
#include "savedata/scenerecord.h"
#include "savedata/storyhost.h"
#include "savedata/userdata.h"
#include "scenario/musiccontrol.h"
#include "scenario/namelist.h"
#include "scenario/parameters.h"
#include "scenario/tempfiles.h"
#include "support/testgame.h"

namespace savedata_test {

// The display's side: keeps a scene and counts the rebuilds.
class FakeScene : public CSceneRecord {
 public:
  void SerializeScene(CArchiveWriter& ar) override { scene.Write(ar); }
  void SerializeScene(CArchiveReader& ar) override {
    scene = SavedScene::Read(ar);
    ++rebuilds;
  }
  SavedScene scene;
  int rebuilds = 0;
};

class FakeMusic : public CMusicControl {
 public:
  int PlayTrack(int number, int mode) override {
    played.emplace_back(number, mode);
    return 0;
  }
  int StopMusic() override { return 0; }
  int GetLoopFlag() const override { return 1; }
  void SetLoopFlag(int) override {}
  int PlayMovieFile(const std::string&) override { return 0; }
  std::vector<std::pair<int, int>> played;
};

class FakeHost : public CStoryHost {
 public:
  // Tests change passedLabels as they like; the history the code sees follows it, growing at its
  // end while the test only adds labels.
  const CLabelHistory& PassedLabels() const override {
    const std::vector<std::string>& seen = history.names();
    if (seen.size() <= passedLabels.size() && std::equal(seen.begin(), seen.end(), passedLabels.begin())) {
      for (std::size_t i = seen.size(); i < passedLabels.size(); ++i) history.Add(passedLabels[i]);
    } else {
      history.Assign(passedLabels);
    }
    return history;
  }
  void SetPassedLabels(std::vector<std::string> labels) override {
    passedLabels = std::move(labels);
    history.Assign(passedLabels);
  }
  const std::string& EventPictureName() const override { return eventPicture; }
  void SetEventPictureName(std::string name) override { eventPicture = std::move(name); }
  CScenarioParams& Params() override { return params; }
  std::int32_t MusicTrack() const override { return musicTrack; }
  void SetMusicTrack(std::int32_t track) override { musicTrack = track; }
  CSceneRecord& Scene() override { return scene; }
  CNameList& EndingList() override { return endings; }
  CNameList& SeenCGList() override { return seenCG; }
  CTempFileList& TempFiles() override { return tempFiles; }
  CMusicControl* Music() override { return &music; }
  void ResetStory() override {
    calls.push_back("ResetStory");
    params.Clear();
    passedLabels.clear();
    history.Clear();
    musicTrack = -1;
  }
  void SetReloadMacros() override { calls.push_back("SetReloadMacros"); }
  int OpenScenario(const std::string& file, const std::string& label) override {
    calls.push_back("OpenScenario(" + file + "|" + label + ")");
    return 0;
  }
  void ClearButtons() override { calls.push_back("ClearButtons"); }
  void SetPhase(SP_PhaseValue phase) override { calls.push_back("SetPhase(" + std::to_string(phase) + ")"); }

  std::vector<std::string> passedLabels;
  mutable CLabelHistory history;
  std::string eventPicture;
  CScenarioParams params;
  std::int32_t musicTrack = -1;
  FakeScene scene;
  CNameList endings{true};
  CNameList seenCG{true};
  CTempFileList tempFiles;
  FakeMusic music;
  std::vector<std::string> calls;
};

// Saves go to "save\", temporary files to "tmp\", another stories live in "another\".
class SaveDataTest : public ::testing::Test {
 protected:
  explicit SaveDataTest(int compress = 1) : data(game.context(), host) {
    game.folder.Write("save/.keep", "");
    game.folder.Write("tmp/.keep", "");
    game.folder.Write("another/.keep", "");
    SetCompression(compress);
  }

  void SetCompression(int compress) {
    const std::string root = game.folder.engine();
    game.folder.Write("Orvex.cfg", "[System]\nSubSystemName=Test\nSaveDir=" + root + "save\nUserDataCompress=" +
                                       std::to_string(compress) + "\n[Directory]\nTmp=" + root +
                                       "tmp\n[AnotherStory]\nDir=" + root + "another\n");
    game.ReadConfiguration();
  }

  // A story in progress: two labels passed, a picture, parameters, a scene and music.
  void FillStory() {
    host.passedLabels = {"START.OLS/S", "DAY2.OLS/MORNING"};
    host.eventPicture = "EV03";
    host.params.SetParam("LOVE", 7);
    host.params.SetParam("FLAG", -1);
    host.musicTrack = 4;
    SavedScene& s = host.scene.scene;
    s.sceneKind = 3;
    s.sceneName = "BG01";
    s.costumes = {{"YUKI", "SEIFUKU"}};
    s.characters = {{"YUKI", "EGAO", "SEIFUKU", 0, 320}};
    s.speakerName = Sjis("雪");
  }

  // The log goes to "run.log" in the game folder (UTF-8, CR LF).
  void EnableLog() { game.settings.author.DebugLog2File = "run.log"; }
  std::string LogText() const { return game.folder.Read("run.log"); }

  // Runs a shell command in the game folder: its exit code and its stdout and stderr together.
  std::pair<int, std::string> Shell(const std::string& command) const {
    std::FILE* p = popen(("cd '" + game.folder.native() + "' && " + command + " 2>&1").c_str(), "r");
    if (p == nullptr) return {-1, ""};
    std::string output;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, p)) > 0) output.append(block, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  static std::string Sjis(const char* utf8) { return SjisFromUtf8(utf8); }
  std::string SavePath(const char* file) const { return "save/" + std::string(file); }
  const std::vector<platform::RecordingMessageBoxes::Box>& boxes() { return game.backend.recordedBoxes().shown(); }

  testing_support::TestGame game;
  FakeHost host;
  CUserData data;
};

}  // namespace savedata_test
