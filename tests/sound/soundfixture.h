// A sound manager on the null backend with a game folder, a recording owner and log capture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "platform/messagequeue.h"
#include "platform/window.h"
#include "scenario/processormessages.h"
#include "sound/soundmanager.h"
#include "support/testgame.h"

namespace sound_test {

// Stands in for the processor window: keeps the messages it receives.
class RecordingWindow final : public platform::Window {
 public:
  using platform::Window::Window;
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM, platform::LPARAM) override {
    received.push_back(msg);
    return 0;
  }
  int Count(std::uint32_t msg) const {
    int n = 0;
    for (std::uint32_t m : received) n += m == msg;
    return n;
  }
  std::vector<std::uint32_t> received;
};

// Dispatches what is queued, but never more than a restarting loop would need: a notice that
// keeps restarting music shows as a failed expectation, not as a hang.
inline void PumpBounded(platform::MessageQueue& queue) {
  for (int i = 0; i < 1000 && queue.PumpOne(); ++i) {
  }
}

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() : game("[Debug]\nDebugMode=1\n"), owner(game.backend.queue()), display(game.backend.queue()) {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(false);
    game.settings.author.SoundDir = game.folder.engine() + "snd\\";
    game.settings.author.GraphicsDir = game.folder.engine() + "gfx\\";
  }
  ~SoundTest() override {
    sound.reset();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  // Writes the track list (unless null) and creates the sound manager.
  void Start(const char* trackList = nullptr) {
    if (trackList != nullptr) {
      game.folder.Write("snd/tracks.txt", trackList);
      game.settings.author.MusicTrackList = "tracks.txt";
    }
    sound = std::make_unique<CSoundManager>(game.context(), &owner, &display);
    ASSERT_EQ(sound->Create(), 1);
    media().ClearCalls();
    CLogPane::Instance().Clear();
  }

  platform::NullMedia& media() { return game.backend.media(); }
  void Pump() { PumpBounded(game.backend.queue()); }
  std::string Snd(const std::string& file) const { return game.settings.author.SoundDir + file; }
  static std::string Log() { return CLogPane::Instance().text(); }

  testing_support::TestGame game;
  RecordingWindow owner;
  RecordingWindow display;
  std::unique_ptr<CSoundManager> sound;
};

}  // namespace sound_test
