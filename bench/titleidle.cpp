// CPU use of the program while its title waits for a click in a real window (a private Xvfb).
//
// The orvex program plays a copy of the demo game in an SDL window; once the title has been built
// (its background named in the log, then two seconds for the grid wipe) the program's CPU time
// (user + system, from /proc) is read over 10 s of real time. The figure is that CPU time as a
// share of one core; beside it, in the same run, the share over the logo's 4.5 s, when the
// transitions run frame after frame. No SIMD path is involved while the program waits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime of a process in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool LogHas(const std::filesystem::path& folder, const std::string& text) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".log") continue;
    std::ifstream in(e.path());
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main() {
  std::string why;
  if (!orvex_test::StartXServer(&why)) {
    std::printf("bench_titleidle: skipped: %s\n", why.c_str());
    return 0;
  }
  char pattern[] = "/tmp/orvex-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path game = pattern;
  std::filesystem::copy(ORVEX_BINARY_DIR "/demo-game", game, std::filesystem::copy_options::recursive);
  for (const auto& e : std::filesystem::directory_iterator(game)) {
    if (e.path().extension() == ".log") std::filesystem::remove(e.path());
  }

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(ORVEX_BINARY_DIR "/orvex", "orvex", "--run-for", "60", game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The logo: from the start until the title's background is loaded.
  while (!LogHas(game, "game_title_2.ogf") && Clock::now() - start < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double logoCpu = CpuSeconds(child);
  const double logoReal = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const double cpu0 = CpuSeconds(child);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double cpu1 = CpuSeconds(child);
  const double real = std::chrono::duration<double>(Clock::now() - t0).count();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(game);

  const double idleShare = (cpu1 - cpu0) / real;
  std::printf("title waiting for a click, real window (Xvfb): cpu %.3f s over real %.3f s = %.2f %% of one core (limit 1 %%): %s\n",
              cpu1 - cpu0, real, 100.0 * idleShare, idleShare < 0.01 ? "met" : "NOT met");
  std::printf("same run, start-up and logo: cpu %.3f s over real %.3f s = %.1f %% of one core; idle/logo ratio %.4f\n",
              logoCpu, logoReal, 100.0 * logoCpu / logoReal, logoReal > 0 && logoCpu > 0 ? idleShare / (logoCpu / logoReal) : 0.0);
  return 0;
}
