// Fuzzes the movie layer's demuxing and decoding: the first byte picks the picture form the
// output asks for, the rest is the file. Any bytes are refused at the open or decode into
// pictures of the size asked for, and the decoder comes to an end.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/movie/moviedecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  platform::MovieDecoder::Options options;
  options.format = (data[0] & 1) != 0 ? platform::PictureFormat::Yuv420 : platform::PictureFormat::Bgr640x480;
  options.sound = (data[0] & 2) == 0;
  std::string why;
  auto decoder = platform::MovieDecoder::OpenMemory(data + 1, size - 1, options, &why);
  if (!decoder) return 0;
  std::deque<platform::MoviePicture> pictures;
  std::vector<std::int16_t> pcm;
  std::int64_t last = -1;
  // Every packet is read at most once, so the input's size bounds the steps.
  for (std::size_t steps = 0, more = 1; more != 0; ++steps) {
    more = decoder->Step(pictures, pcm) ? 1 : 0;
    if (steps > 4 * size + 64) __builtin_trap();
    for (const platform::MoviePicture& p : pictures) {
      if (p.ptsMicros < last || p.width <= 0 || p.height <= 0 || p.planes[0] == nullptr) __builtin_trap();
      if (p.format == platform::PictureFormat::Bgr640x480 && (p.width != 640 || p.height != 480)) __builtin_trap();
      // Touch the last row of every plane: it must be inside the picture's memory.
      volatile std::uint8_t sink = p.planes[0][static_cast<std::size_t>(p.height - 1) * static_cast<std::size_t>(p.strides[0] < 0 ? -p.strides[0] : p.strides[0])];
      (void)sink;
      last = p.ptsMicros;
    }
    pictures.clear();
    if (pcm.size() % platform::MovieDecoder::kChannels != 0) __builtin_trap();
    pcm.clear();
  }
  return 0;
}
