// A throw-away game folder with its settings and a null backend around it: what an engine object
// is made with in a test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "platform/null/nullbackend.h"

namespace testing_support {

// Makes a fresh folder under the system's temporary folder and removes it again.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& native() const { return native_; }  // "/tmp/orvex-test-XXXXXX"
  std::string engine() const;                              // "\tmp\orvex-test-XXXXXX\"
  // Writes bytes to a file below the folder ('/' separated relative path); folders are made.
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Fills the folder with a game folder of the build as its generator wrote it: without the log
  // files and saves that playing it by hand leaves there.
  void CopyGame(const std::string& game) const;
  // The bundled demo game, so.
  void CopyDemoGame() const;

 private:
  std::string native_;
};

// Sets an environment variable for its lifetime and puts back what it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// A game folder with an Orvex.cfg and its settings, read at construction as the program reads
// them at start-up; no application object. While it lives the folder is the game folder and the
// log reads these settings.
class GameFolder {
 public:
  explicit GameFolder(std::string_view orvexCfg = "");

  // Reads the folder's Orvex.cfg again.
  void ReadConfiguration() { settings.ReadConfiguration(); }

  // The engine path of `name` in this run's own temporary folder (below TempDirectory()).
  static std::string RunTemp(std::string_view name);
  // The bytes of a file by its engine path; empty when it cannot be read.
  static std::string ReadEngineFile(std::string_view path);

  TempFolder folder;
  GameSettings settings{folder.engine()};
};

// A game folder with a null backend on virtual time: what an engine object is made with.
class TestGame : public GameFolder {
 public:
  explicit TestGame(std::string_view orvexCfg = "") : GameFolder(orvexCfg) {}
  EngineContext context() { return MakeEngineContext(settings, backend); }

  platform::NullBackend backend;
};

}  // namespace testing_support
