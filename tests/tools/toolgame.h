// Small games of the tool tests' own: an Orvex.cfg with the usual folders, scripts written in
// UTF-8 and stored in Shift-JIS (plain or packed into a container), empty picture and music files.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamecheck/game.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "scenario/scenariofiles.h"
#include "support/testgame.h"

namespace tooltest {

class ScriptGame {
 public:
  explicit ScriptGame(std::string_view extraConfig = "") {
    folder.Write("Orvex.cfg", Sjis("[System]\nName1=葵\n[Scenario]\nInitialFile=START\nDir=scenario\nMacroFile=macro.txt\n"
                                   "[Graphics]\nDir=graphics\nCharacterDir=graphics\\chara\nBGDir=graphics\\bg\n"
                                   "EventDir=graphics\\event\n[Sound]\nDir=sound\nMusicTrackList=tracks.txt\n"
                                   "[AnotherStory]\nDir=another\n" +
                                   std::string(extraConfig)));
    folder.Write("scenario/macro.txt", "");
    folder.Write("sound/tracks.txt", "1=0,\"bgm01.wav\",\"\",one\n2=0,\"\",\"gone.mid\",two\n");
    folder.Write("sound/bgm01.wav", "");
    for (const char* picture : {"graphics/bg/BG01.png", "graphics/event/EV01_A.png", "graphics/event/EV01_B.png",
                                "graphics/chara/AOI/UNIFORM/SMILE.png"}) {
      folder.Write(picture, "");
    }
  }

  // Shift-JIS of UTF-8 text.
  static std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8).value(); }

  // A script or macro file below the game folder, from UTF-8.
  void Script(std::string_view relative, std::string_view utf8) const { folder.Write(relative, Sjis(utf8)); }
  // The same packed into a container at `relative` (which names the .OLS).
  void Packed(std::string_view relative, std::string_view utf8) const {
    folder.Write("plain.tmp", Sjis(utf8));
    platform::FilePtr text = platform::OpenFile(folder.engine() + "plain.tmp", "rb");
    platform::FilePtr ols = platform::OpenFile(folder.engine() + std::string(relative), "wb");
    WriteContainer(text.get(), ols.get());
    ols.reset();
    text.reset();
    std::remove((folder.native() + "/plain.tmp").c_str());
  }

  const std::string& path() const { return folder.native(); }

  testing_support::TempFolder folder;
};

// The exit status of a shell command line, -1 when it did not exit.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program of the build.
inline std::string Tool(const char* name) { return std::string(ORVEX_BINARY_DIR) + "/" + name; }

}  // namespace tooltest
