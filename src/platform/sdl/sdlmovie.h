// Movies in the SDL window: YUV pictures on the window's texture path, sound through the mixer.
#pragma once

#include <memory>

#include "platform/movie.h"

namespace platform {

class MessageQueue;
class SdlAudio;
class WindowSurface;

// `audio` is the device the music already uses; it must outlive the player.
std::unique_ptr<MoviePlayer> CreateSdlMoviePlayer(MessageQueue& queue, WindowSurface& surface, SdlAudio& audio);

}  // namespace platform
