// The fuzz targets' shared setting: one headless engine over a game folder in memory-backed
// storage, made once per process, and the files each input is written to.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "common/log.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"

namespace fuzzing {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder under /dev/shm (or TMPDIR when there is none) with scn\ and tmp\ in it, an Orvex.cfg
// that sends temporary files to tmp\, and the application object read from it. The log pane
// stays quiet and is emptied by Reset, so a long run does not grow.
class FuzzGame {
 public:
  explicit FuzzGame(std::string_view extraConfig = "") {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp")) +
                          "/orvex-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    native_ = pattern;
    std::filesystem::create_directories(native_ + "/scn");
    std::filesystem::create_directories(native_ + "/tmp");
    engine_ = platform::EnginePath(native_) + "\\";
    Write("Orvex.cfg", "[Directory]\nTmp=" + engine_ + "tmp\n" + std::string(extraConfig));
    settings = std::make_unique<GameSettings>(engine_);
    settings->ReadConfiguration();
    settings->author.ScenarioDir = engine_ + "scn\\";
    CLogPane::Instance().SetEcho(false);
  }
  ~FuzzGame() {
    settings.reset();
    std::error_code ec;
    std::filesystem::remove_all(native_, ec);
  }
  FuzzGame(const FuzzGame&) = delete;
  FuzzGame& operator=(const FuzzGame&) = delete;

  // Writes `bytes` to a file below the folder ('/' separated) and returns its engine path.
  std::string Write(std::string_view relative, std::string_view bytes) const {
    std::ofstream(native_ + "/" + std::string(relative), std::ios::binary | std::ios::trunc) << bytes;
    std::string path = engine_ + std::string(relative);
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  // Forgets what the last input logged.
  void Reset() { CLogPane::Instance().Clear(); }

  const std::string& engine() const { return engine_; }

  EngineContext context() { return MakeEngineContext(*settings, backend); }

  platform::NullBackend backend;
  std::unique_ptr<GameSettings> settings;

 private:
  std::string native_;
  std::string engine_;
};

}  // namespace fuzzing
