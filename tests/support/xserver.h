// A private Xvfb display for the real-window tests, started on first use and stopped at exit.
#pragma once

#include <string>

namespace orvex_test {

// Starts Xvfb (1920x1080) if it is installed and points DISPLAY at it. False, with the reason in
// `why`, when no X server can be had.
bool StartXServer(std::string* why);
// Runs openbox on that server, for what only a window manager grants (full screen). False when
// it is not installed. Start it before the window opens.
bool StartWindowManager();

}  // namespace orvex_test
