// Movie fixtures for the tests.
#include "support/testmovies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace testing_support {

// Makes movie recipes with a predictable picture, writes them to disk, measures window pixels and
// finds the shared clips. A test can compute the bar's place with BarX and compare it with
// Brightness at that point.
platform::MovieRecipe BarMovie(int frames) {
  platform::MovieRecipe recipe;
  recipe.frames = frames;
  recipe.paint = [](int index, std::uint8_t* bgr, int stride) {
    for (int y = 0; y < 480; ++y) {
      std::uint8_t* row = bgr + static_cast<std::ptrdiff_t>(y) * stride;
      std::memset(row, 0, static_cast<std::size_t>(stride));
      const int x0 = BarX(index);
      // The bar is cut at the right edge: picture 79 starts at 632 and shows 8 pixels, and from
      // picture 80 on the frame is black.
      for (int x = x0; x < x0 + 16 && x < 640; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = 255;
    }
  };
  return recipe;
}

void WriteTestMovie(const std::string& nativePath, const platform::MovieRecipe& recipe) {
  std::string why;
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(platform::WriteMovie(nativePath, recipe, &why)) << nativePath << ": " << why;
}

int Brightness(const platform::PixelView& view, int x, int y) {
  // Rows are stored bottom-up, so y = 0 reads row height - 1.
  const std::uint8_t* p = view.bits + static_cast<std::ptrdiff_t>(view.height - 1 - y) * view.stride + x * 3;
  return (p[0] + p[1] + p[2]) / 3;
}

namespace {

std::vector<std::string> Clips(const std::vector<std::string>& names) {
  const std::filesystem::path folder = std::filesystem::path(ORVEX_TESTDATA) / "movies";
  std::vector<std::string> found;
  if (!std::filesystem::is_directory(folder)) return found;
  // Clips that are absent are skipped, so the result can be shorter than the list of names.
  for (const std::string& name : names)
    if (std::filesystem::exists(folder / name)) found.push_back((folder / name).string());
  return found;
}

}  // namespace

std::vector<std::string> SharedMovieClips() {
  return Clips({"cinepak.avi", "msvideo1.avi", "mpeg1.mpg", "h264.mp4", "vp8.webm", "theora.ogv"});
}

std::vector<std::string> SharedDamagedMovies() { return Clips({"truncated-cinepak.avi", "bitflipped-h264.mp4"}); }

}  // namespace testing_support
