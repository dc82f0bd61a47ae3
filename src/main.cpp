// The orvex program: picks a backend, runs the application object's start-up, loop and shutdown.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/commandline.h"
#include "app/engineapp.h"
#include "app/inputscript.h"
#include "app/runwatch.h"
#include "common/utilities.h"
#include "display/imagefiles.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/window.h"
#include "scenario/scenarioprocessor.h"

namespace {

// Sends the program's main window a close request once --run-for has passed on the program's
// clock, after `timeUp` (the screenshot of what the window shows then: closing may stop a movie
// first). It looks every 100 ms, so a look lost in a busy wait (the logo's) costs little; the
// request waits until the program's loop runs again.
class RunForTimer final : public platform::Window {
 public:
  RunForTimer(platform::MessageQueue& queue, std::function<platform::Window*()> target, double seconds,
              std::function<void()> timeUp)
      : platform::Window(queue),
        target_(std::move(target)),
        timeUp_(std::move(timeUp)),
        deadlineMicros_(queue.clock().NowMicros() + static_cast<std::int64_t>(seconds * 1e6 + 0.5)) {
    SetTimer(1, kLookMs);
  }
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM, platform::LPARAM) override {
    if (msg != platform::WM_TIMER || queue().clock().NowMicros() < deadlineMicros_) return 0;
    if (platform::Window* target = target_()) {
      KillTimer(1);
      timeUp_();
      target->PostMessage(platform::WM_CLOSE);
    }
    return 0;
  }

 private:
  static constexpr std::uint32_t kLookMs = 100;
  std::function<platform::Window*()> target_;
  std::function<void()> timeUp_;
  std::int64_t deadlineMicros_;
};

// A headless run's boxes: no one sees them, so each message box is also said on stderr, where a
// script that drives the program reads why a game could not go on.
class HeadlessBoxes final : public platform::MessageBoxes {
 public:
  explicit HeadlessBoxes(platform::MessageBoxes& inner) : inner_(inner) {}
  int Show(std::string_view text, std::string_view caption, unsigned type) override {
    std::fprintf(stderr, "orvex: box '%s': %s\n", platform::cp932::ToUtf8(caption).c_str(),
                 platform::cp932::ToUtf8(text).c_str());
    return inner_.Show(text, caption, type);
  }
  int ShowDialog(platform::DialogContent& content) override { return inner_.ShowDialog(content); }

 private:
  platform::MessageBoxes& inner_;
};

// The chosen backend, seen through the author options: the window it makes is remembered for
// --input and hands its last picture to --screenshot when it goes away.
class ProgramBackend final : public platform::Backend {
 public:
  ProgramBackend(std::unique_ptr<platform::Backend> inner, std::string screenshot, bool headless)
      : inner_(std::move(inner)), screenshot_(std::move(screenshot)) {
    if (headless) headlessBoxes_ = std::make_unique<HeadlessBoxes>(inner_->boxes());
  }

  platform::Clock& clock() override { return inner_->clock(); }
  platform::MessageQueue& queue() override { return inner_->queue(); }
  platform::MessageBoxes& boxes() override { return headlessBoxes_ ? *headlessBoxes_ : inner_->boxes(); }
  bool ChangeDisplayMode(std::uint32_t modeWord) override { return inner_->ChangeDisplayMode(modeWord); }
  void BringToFront() override { inner_->BringToFront(); }
  std::unique_ptr<platform::WindowSurface> CreateWindowSurface() override {
    std::unique_ptr<platform::WindowSurface> surface = inner_->CreateWindowSurface();
    surface_ = surface.get();
    surface->SetFinalFrameHandler([this](const platform::PixelView& pixels) {
      surface_ = nullptr;
      if (!screenshot_.empty() && !captured_) Capture(pixels);
    });
    return surface;
  }
  std::unique_ptr<platform::TextWindow> CreateTextWindow(std::string_view sjisTitle, int x, int y, int width,
                                                        int height) override {
    return inner_->CreateTextWindow(sjisTitle, x, y, width, height);
  }
  std::unique_ptr<platform::MediaDevices> CreateMediaDevices(const platform::MediaSettings& settings) override {
    return inner_->CreateMediaDevices(settings);
  }
  std::string LibraryVersions() const override { return inner_->LibraryVersions(); }
  std::unique_ptr<platform::MoviePlayer> CreateMoviePlayer(platform::WindowSurface& surface) override {
    return inner_->CreateMoviePlayer(surface);
  }

  platform::Window* inputWindow() const { return surface_ != nullptr ? surface_->inputTarget() : nullptr; }
  void HoldScriptedKey(int virtualKey, bool down) {
    if (surface_ != nullptr) surface_->HoldScriptedKey(virtualKey, down);
  }
  // Writes the screenshot of a window that is still open (its time is up, or the program ends
  // without closing it).
  void CaptureLiveWindow() {
    if (surface_ != nullptr && !screenshot_.empty() && !captured_) Capture(surface_->Shown());
  }
  // False when a screenshot was asked for and could not be written.
  bool ScreenshotDone() {
    if (screenshot_.empty() || captured_) return captureError_.empty();
    captureError_ = "no window was shown, so there is nothing to capture";
    return false;
  }
  const std::string& screenshotError() const { return captureError_; }

 private:
  void Capture(const platform::PixelView& pixels) {
    captured_ = true;
    const int result = WriteWindowPicture(pixels, platform::EnginePath(screenshot_));
    if (result == -1) captureError_ = "'" + screenshot_ + "' could not be written";
    if (result == -2) captureError_ = "no memory for the picture";
  }

  std::unique_ptr<platform::Backend> inner_;
  std::unique_ptr<HeadlessBoxes> headlessBoxes_;
  std::string screenshot_;
  platform::WindowSurface* surface_ = nullptr;
  bool captured_ = false;
  std::string captureError_;
};

std::unique_ptr<platform::Backend> MakeBackend(bool headless) {
  if (headless) return std::make_unique<platform::NullBackend>();
  try {
    return std::make_unique<platform::SdlBackend>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvex: %s; running headless\n", e.what());
    return std::make_unique<platform::NullBackend>();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    std::fprintf(stderr, "orvex: %s\n%s", cl.error.c_str(), CommandLineUsage().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLineUsage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("orvex %s\n", ORVEX_VERSION);
    return 0;
  }

  const std::string gameDir = cl.gameDir.empty() ? ORVEX_DEMO_DIR : cl.gameDir;
  char resolved[PATH_MAX];
  struct stat st {};
  if (realpath(gameDir.c_str(), resolved) == nullptr || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(resolved, R_OK | X_OK) != 0) {
    std::fprintf(stderr, "orvex: cannot open the game folder '%s'\n", gameDir.c_str());
    return 2;
  }

  InputScript input;
  if (!cl.inputScript.empty()) {
    std::ifstream file(cl.inputScript, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
      std::fprintf(stderr, "orvex: cannot read the input file '%s'\n", cl.inputScript.c_str());
      return 2;
    }
    input = ParseInputScript(text);
    if (!input.error.empty()) {
      std::fprintf(stderr, "orvex: %s:%s\n", cl.inputScript.c_str(), input.error.c_str());
      return 2;
    }
  }
  // The screenshot's path is taken before the program moves into the game folder.
  std::string screenshot = cl.screenshot;
  if (!screenshot.empty() && screenshot[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) screenshot = std::string(cwd) + "/" + screenshot;
  }

  auto backend = std::make_unique<ProgramBackend>(MakeBackend(cl.headless), screenshot, cl.headless);
  // Relative folder settings are taken from the game folder, as from the program folder of old.
  if (chdir(resolved) != 0) {
    std::fprintf(stderr, "orvex: cannot enter the game folder '%s'\n", resolved);
    return 2;
  }
  // Inside the game folder every path is relative to it, so its own name is never converted.
  CEngineApp app(*backend, std::string(platform::kCurrentFolder));
  if (cl.debug) app.ForceDebugMode();
  if (!cl.scenario.empty()) app.StartStoryAtOnce(cl.scenario, cl.scenarioLabel);
  if (cl.autoplay) app.Autoplay(cl.autoplaySeed);
  // The replay and --run-for count from the program's first moment: input during the logo meets
  // the logo.
  std::unique_ptr<CInputReplay> replay;
  if (!input.events.empty()) {
    ProgramBackend* program = backend.get();
    replay = std::make_unique<CInputReplay>(
        backend->queue(), std::move(input.events), [program] { return program->inputWindow(); },
        [&app]() -> platform::Window* { return app.processor(); },
        [program](int virtualKey, bool down) { program->HoldScriptedKey(virtualKey, down); });
  }
  std::unique_ptr<RunForTimer> runFor;
  if (cl.runFor) {
    ProgramBackend* program = backend.get();
    runFor = std::make_unique<RunForTimer>(backend->queue(), [&app]() -> platform::Window* { return app.processor(); },
                                           *cl.runFor, [program] { program->CaptureLiveWindow(); });
  }
  if (!app.InitInstance()) {
    if (!app.AnotherCopyRunning()) return 1;
    std::fprintf(stderr, "orvex: another copy is playing '%s'; this one ends\n", resolved);
    return cl.screenshot.empty() ? 0 : 1;
  }
  bool startFailed = false;
  if (!cl.scenario.empty() && app.startResult() != 0) {
    std::fprintf(stderr, "orvex: the scenario '%s' could not be started (error %d)\n", cl.scenario.c_str(),
                 app.startResult());
    startFailed = true;
    app.processor()->PostMessage(platform::WM_CLOSE);
  } else if (!cl.scenarioLabel.empty() && !app.processor()->labelIndex().Find(TrimUpperCopy(cl.scenarioLabel))) {
    // The engine only logs a missing label and reads from the top; the author is told here.
    std::fprintf(stderr, "orvex: the scenario '%s' has no label '%s'; it starts at its top\n", cl.scenario.c_str(),
                 cl.scenarioLabel.c_str());
  }
  // A headless run has no player: when nothing more can happen it ends, saying what it waited
  // for, and so does a story that loops without ever waiting.
  bool runStuck = false;
  if (cl.headless) {
    CScenarioProcessor& processor = *app.processor();
    const auto end = [&runStuck, &processor](const std::string& why) {
      if (runStuck) return;
      runStuck = true;
      std::fprintf(stderr, "orvex: %s; the run ends\n", why.c_str());
      processor.PostMessage(platform::WM_CLOSE);
    };
    backend->queue().SetStallHandler([end, &processor] { end("nothing more can happen: " + DescribeWait(processor)); });
    processor.SetStepBound(cl.stepBound, [end, &processor, bound = cl.stepBound] {
      end("the story read " + std::to_string(bound) + " steps without any wait " + StoryPlace(processor));
    });
  }
  backend->queue().Run();
  backend->queue().SetStallHandler(nullptr);
  runFor.reset();
  backend->CaptureLiveWindow();
  const int exitStatus = app.ExitInstance();
  const int status = (startFailed || runStuck) && exitStatus == 0 ? 1 : exitStatus;
  if (!backend->ScreenshotDone()) {
    std::fprintf(stderr, "orvex: no screenshot: %s\n", backend->screenshotError().c_str());
    return status != 0 ? status : 1;
  }
  return status;
}
