// Writes a movie with FFmpeg's encoders: the demo's opening movie and the fixtures of tests and
// benchmarks are made with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct MovieRecipe {
  std::string videoCodec = "mpeg1video";  // an encoder name of libavcodec
  std::string audioCodec = "mp2";         // empty: no sound
  int width = 640;
  int height = 480;
  int fps = 30;
  int frames = 60;
  double toneHz = 440;       // the sound: a sine tone
  int quality = 2;           // fixed quantiser where the codec takes one (smaller is better)
  // Paints picture `index`: width x height 24-bit BGR, top row first.
  std::function<void(int index, std::uint8_t* bgr, int stride)> paint;
};

// The container follows the file name's extension (.mpg, .mp4, .avi, .webm, .ogv ...). False with
// the reason when an encoder is missing or the file cannot be written.
bool WriteMovie(const std::string& nativePath, const MovieRecipe& recipe, std::string* why);

}  // namespace platform
