// The SDL backend's account of the libraries it plays through, for the version box.
#include "platform/sdl/sdlbackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(SdlBackendTest, NamesItsLibrariesWithTheirVersions) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlBackend backend;
  const std::string libraries = backend.LibraryVersions();
  for (const char* name : {"SDL 2.", "\nSDL_mixer 2.", "\nlibavformat ", ", libavcodec ", "\nlibcdio "}) {
    EXPECT_NE(libraries.find(name), std::string::npos) << name << " in " << libraries;
  }
}

}  // namespace
}  // namespace platform
