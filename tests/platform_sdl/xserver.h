// A private Xvfb display for the real-window tests, started on first use and stopped at exit.
#pragma once

#include <string>

namespace orvex_test {

// Starts Xvfb (1920x1080) if it is installed and points DISPLAY at it. False, with the reason in
// `why`, when no X server can be had.
bool StartXServer(std::string* why);
// Keeps the libraries SDL opens on X11 loaded for the whole run (see leaksuppressions.cpp).
void PinSystemLibraries();

}  // namespace orvex_test
