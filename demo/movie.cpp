// The opening movie: the sky brightens from night to morning while the sun rises over a sea
// whose waves roll by; painted frame by frame and encoded with libavcodec.
#include "movie.h"

#include <algorithm>
#include <cmath>

#include "platform/movie/movieencoder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 120;  // 4 s at 30 fps
constexpr int kHorizon = 300;

std::uint8_t Mix(double a, double b, double t) { return static_cast<std::uint8_t>(std::clamp(a + (b - a) * t, 0.0, 255.0)); }

void PaintSunrise(int index, std::uint8_t* bgr, int stride) {
  const double t = static_cast<double>(index) / (kFrames - 1);
  const double sunX = 200 + 240 * t;
  const double sunY = kHorizon + 60 - 200 * t;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bgr + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = row + x * 3;
      if (y < kHorizon) {
        // Night blue at the top to dawn orange at the horizon, all of it brighter as time goes.
        const double h = static_cast<double>(y) / kHorizon;
        p[0] = Mix(90 + 80 * t, 60 + 40 * t, h);
        p[1] = Mix(20 + 100 * t, 60 + 120 * t, h);
        p[2] = Mix(10 + 80 * t, 120 + 135 * t, h);
        const double d = std::hypot(x - sunX, y - sunY);
        if (d < 40) {
          p[0] = 120;
          p[1] = 230;
          p[2] = 255;
        } else if (d < 70) {
          const double glow = (70 - d) / 30;
          p[1] = Mix(p[1], 230, glow * 0.6);
          p[2] = Mix(p[2], 255, glow * 0.6);
        }
      } else {
        // The sea: waves that roll from left to right, their crests catching the light.
        const double wave = std::sin(x / 23.0 - index / 4.0 + y / 7.0);
        const double light = std::max(0.0, wave) * (1 - std::abs(x - sunX) / kWidth) * t;
        p[0] = Mix(110, 200, light);
        p[1] = Mix(60 + 40 * t, 200, light);
        p[2] = Mix(20 + 40 * t, 230, light);
      }
    }
  }
}

}  // namespace

bool WriteOpeningMovie(const std::string& nativePath, std::string* why) {
  platform::MovieRecipe recipe;
  recipe.frames = kFrames;
  recipe.fps = 30;
  recipe.toneHz = 330;
  recipe.quality = 3;
  recipe.paint = PaintSunrise;
  return platform::WriteMovie(nativePath, recipe, why);
}
