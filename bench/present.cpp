// Speed of showing the picture in the SDL window: a present of the whole frame and of one
// character's change (24x24), with the AUTO/SKIP plate up or not, against a memcpy of the frame
// (640x480x3 bytes), on every conversion path the processor has; and the two ways of handing SDL
// the whole frame (our conversion to its 4-byte texture, or its own conversion from a 3-byte
// texture with the rows put top-down), each without the draw and the present.
//
// The window runs on SDL's video driver of SDL_VIDEODRIVER (dummy, SDL's software renderer, when
// it is not set; run under xvfb-run with SDL_VIDEODRIVER=x11 for an X server's); the renderer's
// name is printed first. The figures are ratios to the memcpy in real and in CPU time, medians
// and 99th percentiles over 30 repetitions run interleaved with the baseline.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/pixelkernels.h"
#include "platform/sdl/sdlwindowsurface.h"

#include "benchstats.h"

namespace {

using platform::PixelKernels;
using platform::PixelStride;
using platform::PixelView;
using platform::WindowSurface;

constexpr int kW = WindowSurface::kWidth;
constexpr int kH = WindowSurface::kHeight;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(PixelStride(kW)) * kH;

std::vector<const PixelKernels*> Paths() {
  std::vector<const PixelKernels*> paths{&platform::PlainPixelKernels(), platform::Ssse3PixelKernels(),
                                         platform::Avx2PixelKernels(), platform::Avx512PixelKernels()};
  std::erase(paths, nullptr);
  return paths;
}

std::string Label(const PixelKernels& path) {
  return std::string(path.name) + (&path == &platform::BestPixelKernels() ? " (the program's path)" : "");
}

// Two different frames, so every draw changes what it covers.
struct Frames {
  std::vector<std::uint8_t> a = Make(0), b = Make(101);
  static std::vector<std::uint8_t> Make(int seed) {
    std::vector<std::uint8_t> bits(kFrameBytes);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 13 / 7 + seed);
    return bits;
  }
  PixelView View(bool second) const { return {(second ? b : a).data(), kW, kH, PixelStride(kW)}; }
};

// The one window every figure uses: opening a window per repetition would time the window system.
platform::SdlWindowSurface& Window() {
  static platform::SdlWindowSurface window;
  return window;
}

void BM_Memcpy(benchmark::State& state) {
  const Frames frames;
  std::vector<std::uint8_t> to(kFrameBytes);
  bool second = false;
  for (auto _ : state) {
    std::memcpy(to.data(), (second ? frames.b : frames.a).data(), kFrameBytes);
    benchmark::ClobberMemory();
    second = !second;
  }
}

// A draw of w x h at (x, y) then a present; the plate stands in the top-right corner if asked.
void BM_Present(benchmark::State& state, const PixelKernels* path, int x, int y, int w, int h, bool plate) {
  platform::SdlWindowSurface& window = Window();
  if (window.sdlWindow() == nullptr || !window.CanShowVideo()) {
    state.SkipWithError("no window to present in");
    return;
  }
  state.SetLabel(Label(*path));
  window.SetPixelKernels(*path);
  const Frames frames;
  platform::Overlay mark;
  if (plate) {
    mark = {540, 8, 92, 33, std::vector<std::uint8_t>(92 * 33 * 4, 0x80)};
  }
  window.SetOverlay(mark);
  window.Blit(0, 0, kW, kH, frames.View(false), 0, 0);
  window.Present();
  bool second = true;
  for (auto _ : state) {
    window.Blit(x, y, w, h, frames.View(second), x, y);
    window.Present();
    second = !second;
  }
  window.SetOverlay({});
}

// The whole frame through the conversion alone, into rows of 4-byte pixels.
void BM_Convert(benchmark::State& state, const PixelKernels* path) {
  state.SetLabel(Label(*path));
  const Frames frames;
  std::vector<std::uint32_t> staging(static_cast<std::size_t>(kW) * kH);
  bool second = false;
  for (auto _ : state) {
    const PixelView picture = frames.View(second);
    for (int row = 0; row < kH; ++row) {
      path->toXrgb(staging.data() + static_cast<std::size_t>(row) * kW, picture.bits + static_cast<std::size_t>(kH - 1 - row) * picture.stride, kW);
    }
    benchmark::ClobberMemory();
    second = !second;
  }
}

// The whole frame into a texture without drawing it: our conversion to the 4-byte texture the
// window uses, or the rows put top-down for a 3-byte texture that SDL converts itself.
void BM_Upload(benchmark::State& state, const PixelKernels* path) {
  platform::SdlWindowSurface& window = Window();
  SDL_Renderer* renderer = window.sdlWindow() != nullptr ? SDL_GetRenderer(window.sdlWindow()) : nullptr;
  const Uint32 format = path != nullptr ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR24;
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
  if (texture == nullptr) {
    state.SkipWithError("no texture to upload into");
    return;
  }
  state.SetLabel(path != nullptr ? Label(*path) : "SDL's own conversion");
  const Frames frames;
  std::vector<std::uint32_t> staging(static_cast<std::size_t>(kW) * kH);
  std::vector<std::uint8_t> topDown(static_cast<std::size_t>(kW) * 3 * kH);
  bool second = false;
  for (auto _ : state) {
    const PixelView picture = frames.View(second);
    for (int row = 0; row < kH; ++row) {
      const std::uint8_t* from = picture.bits + static_cast<std::size_t>(kH - 1 - row) * picture.stride;
      if (path != nullptr) {
        path->toXrgb(staging.data() + static_cast<std::size_t>(row) * kW, from, kW);
      } else {
        std::memcpy(topDown.data() + static_cast<std::size_t>(row) * kW * 3, from, kW * 3);
      }
    }
    if (path != nullptr) {
      SDL_UpdateTexture(texture, nullptr, staging.data(), kW * 4);
    } else {
      SDL_UpdateTexture(texture, nullptr, topDown.data(), kW * 3);
    }
    second = !second;
  }
  SDL_DestroyTexture(texture);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::SdlWindowSurface& window = Window();
  window.Show(true);
  SDL_RendererInfo info{};
  if (window.sdlWindow() != nullptr && SDL_GetRendererInfo(SDL_GetRenderer(window.sdlWindow()), &info) == 0) {
    std::printf("video driver %s, renderer %s\n", SDL_GetCurrentVideoDriver(), info.name);
  }
  std::vector<bench::Ratio> ratios;
  const auto figure = [&](const std::string& name, auto run) {
    bench::Figure(benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond));
    ratios.push_back({name, "Memcpy"});
  };
  bench::Figure(benchmark::RegisterBenchmark("Memcpy", BM_Memcpy)->Unit(benchmark::kMicrosecond));
  for (const PixelKernels* path : Paths()) {
    const std::string p = path->name;
    figure("Present/whole/" + p, [path](benchmark::State& s) { BM_Present(s, path, 0, 0, kW, kH, false); });
    figure("Present/character/" + p, [path](benchmark::State& s) { BM_Present(s, path, 200, 400, 24, 24, false); });
    figure("Present/character_with_plate/" + p, [path](benchmark::State& s) { BM_Present(s, path, 200, 400, 24, 24, true); });
    figure("Convert/whole/" + p, [path](benchmark::State& s) { BM_Convert(s, path); });
    figure("Upload/whole/" + p, [path](benchmark::State& s) { BM_Upload(s, path); });
  }
  figure("Upload/whole/bgr24_texture", [](benchmark::State& s) { BM_Upload(s, nullptr); });
  bench::RatioReporter reporter(ratios);
  return bench::RunInterleaved(argc, argv, &reporter);
}
