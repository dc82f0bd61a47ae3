// A movie file decoded on FFmpeg: pictures in the form the output takes, sound as the mixer's PCM.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class PictureFormat {
  // 640x480 in the engine's picture layout (24-bit BGR, rows bottom-up): for a plain frame buffer.
  Bgr640x480,
  // Planar 4:2:0 at the file's own size (or 640x480 when converted): for a YUV texture.
  Yuv420,
};

struct MoviePicture {
  std::int64_t ptsMicros = 0;  // from the start of the movie
  int width = 0;
  int height = 0;
  PictureFormat format = PictureFormat::Bgr640x480;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
  std::shared_ptr<void> hold;  // keeps the planes alive
};

class MovieDecoder {
 public:
  // Sound comes out at this rate as interleaved signed 16-bit stereo.
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // Frames declared larger than this are refused rather than allocated.
  static constexpr int kMaxPixels = 4096 * 4096;

  struct Options {
    PictureFormat format = PictureFormat::Bgr640x480;
    bool sound = true;  // decode and resample the sound (an output without sound skips it)
  };

  // Opens a native path; null with the reason when the file cannot be opened or has no picture
  // stream with a decoder.
  static std::unique_ptr<MovieDecoder> Open(const std::string& nativePath, const Options& options, std::string* why);
  // The same on a memory buffer (the fuzz target), which must outlive the decoder.
  static std::unique_ptr<MovieDecoder> OpenMemory(const std::uint8_t* data, std::size_t size, const Options& options,
                                                  std::string* why);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool hasSound() const;
  // Nominal time of one picture.
  std::int64_t frameMicros() const;

  // Reads and decodes one packet. Pictures and sound it yields are appended to `pictures` and
  // `pcm` (the sound's first sample at soundStartMicros()). False once the file is at its end
  // or too damaged to go on; what was decoded before stays valid.
  bool Step(std::deque<MoviePicture>& pictures, std::vector<std::int16_t>& pcm);
  // Where the first sample of the sound falls on the movie's time line, whose 0 is the first
  // picture (known once both came; negative when the sound starts earlier).
  std::int64_t soundStartMicros() const;
  // Why the last Step ended the movie early, empty at a clean end.
  const std::string& error() const;

 private:
  struct Impl;
  explicit MovieDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
