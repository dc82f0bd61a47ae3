// The effect registry, the frame helpers every effect shares, and the four column wipes.
#include "display/effects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/sjis.h"
#include "common/utilities.h"
#include "display/blendkernels.h"
#include "display/dib.h"
#include "display/effectframes.h"
#include "platform/cp932.h"

// ---- registry ----

int CEffectRegistry::Add(std::string_view identifier, EffectFunction function, std::string_view description,
                         std::int32_t parameter) {
  for (const Entry& e : entries_) {
    if (e.identifier == identifier) return -1;
  }
  entries_.push_back({std::string(identifier), function, std::string(description), parameter});
  return GetSize() - 1;
}

int CEffectRegistry::Find(const char* name, Entry* entry) const {
  if (name == nullptr) return -1;
  const std::string wanted = TrimUpperCopy(name);
  for (int i = 0; i < GetSize(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].identifier == wanted) {
      if (entry) *entry = entries_[static_cast<std::size_t>(i)];
      return i;
    }
  }
  return -1;
}

void CEffectRegistry::AddStandardEffects() {
  Add("ORVEX_DEF_WIPE_STRIPE", EffectWipeStripe, SJIS("ストライプワイプ"), 0);
  Add("ORVEX_DEF_WIPE_STRIPE_PROG_LR", EffectWipeStripeProgLR, SJIS("ストライプワイプ（Ｌ→Ｒプログレッシブ）"), 0);
  Add("ORVEX_DEF_WIPE_GRID", EffectWipeGrid, SJIS("グリッドワイプ"), 0);
  Add("ORVEX_DEF_WIPE_STRIPE_2STEP", EffectWipeStripe2Step, SJIS("２ステップ ストライプワイプ"), 0);
  Add("ORVEX_DEF_OVERLAP_SCREEN", EffectOverlapScreen, SJIS("オーバーラップ"), 0);
  Add("ORVEX_DEF_FADEOUT", EffectFadeOut, SJIS("フェードアウト"), 0);
  Add("ORVEX_DEF_WIPE_SCROLL", EffectWipeScroll, SJIS("スクロールワイプ"), 0);
}

bool UseSimdEffects(const AuthorSettings& settings) { return HasMmx() && settings.MMXDisable == 0; }

// ---- frames ----

const BlendKernels& EffectKernels(const EffectParams& params) {
  if (params.kernels) return *params.kernels;
  return params.simd ? BestBlendKernels() : PlainBlendKernels();
}

bool IsEffectPicture(const CDib* picture) {
  return picture != nullptr && picture->HasWholeRows() && picture->bitsPerPixel() == 24;
}

bool HaveOneGeometry(const CDib* destination, const CDib* source) {
  return IsEffectPicture(destination) && IsEffectPicture(source) && destination->width() == source->width() &&
         destination->height() == source->height() && destination->pixelSize() == source->pixelSize();
}

EffectFrames::EffectFrames(const EffectParams& params, int periodMs)
    : params_(params),
      view_(params.destination->View()),
      sourceView_(params.source ? params.source->View() : platform::PixelView{}),
      clock_(*params.clock),
      start_(clock_.NowMicros()),
      periodMicros_(std::int64_t{periodMs} * 1000) {}

void EffectFrames::Show() const {
  if (!params_.window) return;
  params_.window->Blit(0, 0, platform::WindowSurface::kWidth, platform::WindowSurface::kHeight, view_, 0, 0);
  params_.window->Present();
}

void EffectFrames::ShowRow(int storedRow) const {
  if (!params_.window) return;
  const int y = view_.height - 1 - storedRow;
  params_.window->Blit(0, y, platform::WindowSurface::kWidth, 1, view_, 0, y);
}

void EffectFrames::ShowRowColumns(int storedRow, int first, int step, int end) const {
  if (params_.window) params_.window->BlitColumns(view_, view_.height - 1 - storedRow, first, step, end);
}

void EffectFrames::ShowSourceRowColumns(int storedRow, int first, int step, int end) const {
  if (params_.window) params_.window->BlitColumns(sourceView_, sourceView_.height - 1 - storedRow, first, step, end);
}

void EffectFrames::Present() const {
  if (params_.window) params_.window->Present();
}

void EffectFrames::ShowColumns(int x, int width) const {
  if (!params_.window) return;
  params_.window->Blit(x, 0, width, platform::WindowSurface::kHeight, view_, x, 0);
  params_.window->Present();
}

void EffectFrames::WaitAfterFrame(int k) const {
  if (periodMicros_ > 0) clock_.SleepUntilMicros(start_ + periodMicros_ * (k + 1));
}

// ---- column wipes ----

namespace {

// A picture's rows with its geometry read once, so the per-pixel loops hold no calls.
struct Rows {
  explicit Rows(const CDib& picture)
      : bits(picture.pixels()), stride(picture.stride()), width(picture.width()), height(picture.height()) {}
  // Stored (bottom-up) row r.
  std::uint8_t* operator[](int r) const { return bits + stride * static_cast<std::size_t>(r); }
  std::uint8_t* const bits;
  const std::size_t stride;
  const int width;
  const int height;
};

// A type of its own, not a function pointer, so the pixel loops inline it.
struct CopyPixelStep {
  void operator()(std::uint8_t* to, const std::uint8_t* from) const { std::memcpy(to, from, 3); }
};
constexpr CopyPixelStep CopyPixel;

// Each stripe pass is one frame: columns first, first + 16, first + 32, … below `columns` in
// every row, each row shown as soon as it is done, then the frame presented. The first frame of a
// wipe shows whole rows, which brings the window up to date; later ones show only the pixels they
// change.
//
// A pass shows its columns straight from a picture that already holds them (the source, or the
// destination once it holds the halves), and the destination, which nothing reads while the wipe
// runs, takes the source's columns all at once from FinishStripes: each pass touches two frames.
enum class StripeFrom { kSource, kDestination };

void StripeCopyPass(const EffectFrames& frames, int height, int first, int columns, bool wholeRows, StripeFrom from) {
  for (int row = 0; row < height; ++row) {
    if (wholeRows) frames.ShowRow(row);
    if (from == StripeFrom::kSource) {
      frames.ShowSourceRowColumns(row, first, 16, columns);
    } else {
      frames.ShowRowColumns(row, first, 16, columns);
    }
  }
  frames.Present();
}

// The destination as the copy passes leave it: every column they cover taken from the source.
void FinishStripes(const Rows& dst, const Rows& src, int columns) {
  for (int row = 0; row < dst.height; ++row) std::memcpy(dst[row], src[row], 3 * static_cast<std::size_t>(columns));
}

}  // namespace

int EffectWipeStripe(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  const Rows dst(*params.destination);
  const Rows src(*params.source);
  const EffectFrames frames(params, 0);
  const int columns = dst.width / 16 * 16;
  for (int pass = 0; pass < 16; ++pass) StripeCopyPass(frames, dst.height, pass, columns, pass == 0, StripeFrom::kSource);
  FinishStripes(dst, src, columns);
  return 0;
}

int EffectWipeStripeProgLR(const EffectParams& params) {
  if (!IsEffectPicture(params.destination) || !IsEffectPicture(params.source)) return -1;
  const Rows dst(*params.destination);
  const Rows src(*params.source);
  const int w = std::min(dst.width, src.width);
  const int h = std::min(dst.height, src.height);
  const int steps = dst.width / 16 + 16;
  const EffectFrames frames(params, 18);
  for (int s = 0; s < steps; ++s) {
    // Column 0 of group g comes at step g, its columns 15 … 1 at steps g + 2 … g + 16.
    int columns[16];
    int n = 0;
    for (int j = 0; j < 16; ++j) {
      const int c = 16 * s - 17 * j;
      if (c >= 0 && c < w) columns[n++] = c;
    }
    for (int row = 0; row < h; ++row) {
      std::uint8_t* d = dst[dst.height - 1 - row];
      const std::uint8_t* from = src[src.height - 1 - row];
      for (int i = 0; i < n; ++i) CopyPixel(d + 3 * columns[i], from + 3 * columns[i]);
      // The first step brings the window up to date; later ones show only the columns they
      // change, which lie 17 apart.
      if (s == 0) {
        frames.ShowRow(dst.height - 1 - row);
      } else if (n > 0) {
        frames.ShowRowColumns(dst.height - 1 - row, columns[n - 1], 17, columns[0] + 1);
      }
    }
    frames.Present();
    frames.WaitAfterFrame(s);
  }
  return 0;
}

int EffectWipeGrid(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  static constexpr int kDx[16] = {0, 2, 2, 0, 1, 3, 3, 1, 1, 3, 3, 1, 0, 2, 2, 0};
  static constexpr int kDy[16] = {0, 2, 0, 2, 1, 3, 1, 3, 0, 2, 0, 2, 1, 3, 1, 3};
  const Rows dst(*params.destination);
  const Rows src(*params.source);
  const int w = dst.width;
  const int h = dst.height;
  const int cellColumns = w / 4 + 1;
  const int cellRows = h / 4 + 1;
  // Cells count from the lowest row; with both counts odd or both even the offsets are mirrored.
  const bool mirrored = cellColumns % 2 == cellRows % 2;
  const EffectFrames frames(params, 40);
  for (int i = 0; i < 16; ++i) {
    const int ox = mirrored ? 3 - kDx[i] : kDx[i];
    const int oy = mirrored ? 3 - kDy[i] : kDy[i];
    for (int row = oy; row < h; row += 4) {
      std::uint8_t* d = dst[row];
      const std::uint8_t* from = src[row];
      for (int x = ox; x < w; x += 4) CopyPixel(d + 3 * x, from + 3 * x);
      frames.ShowRow(row);
    }
    // Only the changed rows go to the window, so the first frame brings it all up to date.
    if (i == 0) {
      frames.Show();
    } else {
      frames.Present();
    }
    frames.WaitAfterFrame(i);
  }
  return 0;
}

// The first half shows s / 2 + d / 2 in each colour byte, column group by column group; the
// second half the source. The first pass shows each row as it was, turns the whole row into its
// halves in place and shows its own columns of them, so every later pass only shows columns.
int EffectWipeStripe2Step(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  const Rows dst(*params.destination);
  const Rows src(*params.source);
  const EffectFrames frames(params, 0);
  const int columns = dst.width / 16 * 16;
  const BlendKernels& kernels = EffectKernels(params);
  for (int row = 0; row < dst.height; ++row) {
    frames.ShowRow(row);
    kernels.halves(dst[row], src[row], dst[row], 3 * static_cast<std::size_t>(columns));
    frames.ShowRowColumns(row, 0, 16, columns);
  }
  frames.Present();
  for (int pass = 1; pass < 16; ++pass) StripeCopyPass(frames, dst.height, pass, columns, false, StripeFrom::kDestination);
  for (int pass = 0; pass < 16; ++pass) StripeCopyPass(frames, dst.height, pass, columns, false, StripeFrom::kSource);
  FinishStripes(dst, src, columns);
  return 0;
}

namespace {

// The C library's rand() as the original platform's runtime defines it, so a seed gives the
// same strip order everywhere.
class StripRandom {
 public:
  explicit StripRandom(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

}  // namespace

// Each strip is copied into the destination and shown from there, so the destination ends equal
// to the source whichever picture the caller passed.
int EffectWipeScroll(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  constexpr int kStrips = 64;
  constexpr int kStripWidth = 10;
  const Rows dst(*params.destination);
  const Rows src(*params.source);
  const EffectFrames frames(params, 0);
  platform::Clock& clock = frames.clock();
  std::vector<int> order(kStrips);
  for (int s = 0; s < kStrips; ++s) order[static_cast<std::size_t>(s)] = s;
  StripRandom random(clock.TimeGetTime());
  for (int i = 0; i < kStrips; ++i) {
    const std::uint32_t stepStart = clock.TimeGetTime();
    // Never the list's last entry before the last step: strip 63 always comes last.
    const int r = i < kStrips - 1 ? random.Next() % (kStrips - 1 - i) : 0;
    const int strip = order[static_cast<std::size_t>(r)];
    order.erase(order.begin() + r);
    const int x0 = strip * kStripWidth;
    const int width = std::min(kStripWidth, dst.width - x0);
    if (width > 0) {
      for (int row = 0; row < dst.height; ++row) std::memcpy(dst[row] + 3 * x0, src[row] + 3 * x0, 3 * static_cast<std::size_t>(width));
    }
    frames.ShowColumns(x0, kStripWidth);
    // More than 20 ms after the step began, counted in whole milliseconds.
    clock.SleepUntilMicros((std::int64_t{stepStart} + 21) * 1000);
  }
  return 0;
}
