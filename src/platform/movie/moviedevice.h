// A media device over a movie player: how a backend's media driver opens movies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mediadevice.h"
#include "platform/movie.h"

namespace platform {

// Opens `path` with `player`: missing file → MEDIAERR_FILE_NOT_FOUND, a file the player cannot
// open → MEDIAERR_INVALID_FILE. A play that cannot decode a picture fails with MEDIAERR_INVALID_FILE.
std::uint32_t OpenMovieDevice(std::unique_ptr<MoviePlayer> player, const std::string& path,
                              std::unique_ptr<MediaDevice>* device);

}  // namespace platform
