// A throw-away game folder with a headless engine around it, for tests that need CEngineApp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/engineapp.h"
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

 private:
  std::string native_;
};

// A game folder with an Orvex.cfg, a null backend on virtual time and the application object.
// The configuration is read at construction; InitInstance is left to the test.
class TestGame {
 public:
  explicit TestGame(std::string_view orvexCfg = "");
  ~TestGame();

  // The engine path of `name` in this run's own temporary folder (below TempDirectory()).
  static std::string RunTemp(std::string_view name);
  // The bytes of a file by its engine path; empty when it cannot be read.
  static std::string ReadEngineFile(std::string_view path);

  TempFolder folder;
  platform::NullBackend backend;
  std::unique_ptr<CEngineApp> app;
};

}  // namespace testing_support
