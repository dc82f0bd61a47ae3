// The orvex program: picks a backend, runs the application object's start-up, loop and shutdown.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/commandline.h"
#include "app/engineapp.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/window.h"
#include "scenario/scenarioprocessor.h"

namespace {

// Sends the processor a close request when --run-for has passed on the program's clock.
class RunForTimer final : public platform::Window {
 public:
  RunForTimer(platform::MessageQueue& queue, platform::Window& target, double seconds)
      : platform::Window(queue), target_(target) {
    SetTimer(1, static_cast<std::uint32_t>(seconds * 1000.0 + 0.5));
  }
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM, platform::LPARAM) override {
    if (msg == platform::WM_TIMER) {
      KillTimer(1);
      target_.PostMessage(platform::WM_CLOSE);
    }
    return 0;
  }

 private:
  platform::Window& target_;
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

  std::unique_ptr<platform::Backend> backend = MakeBackend(cl.headless);
  // Relative folder settings are taken from the game folder, as from the program folder of old.
  if (chdir(resolved) != 0) {
    std::fprintf(stderr, "orvex: cannot enter the game folder '%s'\n", resolved);
    return 2;
  }
  CEngineApp app(*backend, platform::EnginePath(resolved));
  if (cl.debug) app.ForceDebugMode();
  if (!app.InitInstance()) return 0;
  std::unique_ptr<RunForTimer> runFor;
  if (cl.runFor) runFor = std::make_unique<RunForTimer>(backend->queue(), *app.processor(), *cl.runFor);
  backend->queue().Run();
  runFor.reset();
  return app.ExitInstance();
}
