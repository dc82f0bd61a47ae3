// What the SDL tests share.
#include "platform_sdl/sdltestsupport.h"

#include <cstdlib>

#include "platform_sdl/leaksuppressions.h"
#include "support/xserver.h"

namespace orvex_test {

platform::LRESULT MessageRecorder::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  got.push_back({this, msg, wParam, lParam});
  return 0;
}

std::vector<platform::Message> MessageRecorder::Of(std::uint32_t msg) const {
  std::vector<platform::Message> out;
  for (const platform::Message& m : got) {
    if (m.msg == msg) out.push_back(m);
  }
  return out;
}

bool UseRealXServer(std::string* why) {
  if (!StartXServer(why)) return false;
  PinSystemLibraries();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return true;
}

}  // namespace orvex_test
