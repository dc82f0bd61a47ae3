// Temporary game folders for tests.
#include "support/testgame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/utilities.h"
#include "platform/filesystem.h"
#include "platform/runfolder.h"

namespace testing_support {

// Creates, fills and removes the temporary folders that tests use as game folders. TempFolder
// keeps the native path and derives the engine's backslash form from it, while GameFolder adds a
// configuration file and loads the settings from it. An unset or empty TMPDIR falls back to /tmp,
// and mkdtemp replaces the X characters in place, so the pattern then holds the real path.
TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  native_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(native_, ec);
}

std::string TempFolder::engine() const { return platform::EnginePath(native_) + "\\"; }

void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path path = std::filesystem::path(native_) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempFolder::Read(std::string_view relative) const {
  // A file that cannot be opened gives an empty string; use Exists to tell it from an empty file.
  std::ifstream in(std::filesystem::path(native_) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(std::string_view relative) const {
  return std::filesystem::exists(std::filesystem::path(native_) / relative);
}

void TempFolder::CopyDemoGame() const { CopyGame(std::string(ORVEX_BINARY_DIR) + "/demo-game"); }

void TempFolder::CopyGame(const std::string& game) const {
  for (const auto& entry : std::filesystem::directory_iterator(game)) {
    const std::string name = entry.path().filename().string();
    if (name == "save" || entry.path().extension() == ".log") continue;
    std::filesystem::copy(entry.path(), std::filesystem::path(native_) / name,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* was = std::getenv(name)) before_ = was;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (before_) setenv(name_, before_->c_str(), 1);
  else unsetenv(name_);
}

GameFolder::GameFolder(std::string_view orvexCfg) {
  // The file must be written before the settings are read from it.
  folder.Write("Orvex.cfg", orvexCfg);
  ReadConfiguration();
}

std::string GameFolder::RunTemp(std::string_view name) { return platform::RunFolder(TempDirectory()) + std::string(name); }

std::string GameFolder::ReadEngineFile(std::string_view path) {
  std::string bytes;
  platform::ReadWholeFile(path, bytes);
  return bytes;
}

}  // namespace testing_support
