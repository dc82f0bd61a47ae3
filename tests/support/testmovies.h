// Small movies for the tests, written with the movie encoder, and the others' clips.
#pragma once

#include <string>
#include <vector>

#include "platform/movie/movieencoder.h"
#include "platform/windowsurface.h"

namespace testing_support {

// Picture k of a bar movie: black with a white bar 16 pixels wide at x = 8 k, the whole height.
constexpr int BarX(int frame) { return 8 * frame; }
// 30 fps, `frames` pictures, MPEG-1 with a tone unless the description asks otherwise.
platform::MovieRecipe BarMovie(int frames);
// Writes the movie into `nativePath`; fails the test when it cannot.
void WriteTestMovie(const std::string& nativePath, const platform::MovieRecipe& recipe);

// Brightness (0..255, the mean of B, G, R) of a window pixel, top-left origin.
int Brightness(const platform::PixelView& view, int x, int y);

// The shared clips (colour bars, a counter and a tone), native paths; empty when the folder is absent.
std::vector<std::string> SharedMovieClips();
std::vector<std::string> SharedDamagedMovies();

}  // namespace testing_support
