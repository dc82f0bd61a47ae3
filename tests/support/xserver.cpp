// Runs Xvfb on a display number it chooses itself (-displayfd), so parallel test runs never clash.
#include "support/xserver.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvex_test {

namespace {

pid_t server = 0;
pid_t windowManager = 0;

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

void StopServer() {
  Stop(windowManager);
  Stop(server);
}

}  // namespace

bool StartWindowManager() {
  if (windowManager > 0) return true;
  if (server <= 0 || access("/usr/bin/openbox", X_OK) != 0) return false;
  windowManager = fork();
  if (windowManager == 0) {
    execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it has claimed the screen, and a moment later its event loop runs: a window
  // mapped before that can wait for its map forever.
  for (int i = 0; i < 100; ++i) {
    if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0) {
      usleep(300'000);
      return true;
    }
    usleep(50'000);
  }
  return true;
}

bool StartXServer(std::string* why) {
  if (server > 0) return true;
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    *why = "Xvfb is not installed (run ./setup)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    *why = "cannot start Xvfb";
    return false;
  }
  server = child;
  std::atexit(StopServer);

  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    StopServer();
    *why = "Xvfb did not start";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace orvex_test
