// Transition effects: the registry and each effect's frames, schedule and end state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "display/blendkernels.h"
#include "display/dib.h"
#include "display/effects.h"
#include "display/imagefiles.h"
#include "displaytest.h"
#include "support/testgame.h"

using display_test::CapturingSurface;
using display_test::MakePicture;
using display_test::PixelAt;
using display_test::Solid;
using Bgr = std::array<std::uint8_t, 3>;

namespace {

// No gradient pixel can equal this colour: blue 200 and green 100 would make red 300, which wraps
// to 44, not 50. A pixel check can therefore tell the old picture from the new one.
constexpr Bgr kOld{200, 100, 50};

// Values wrap at 256, so (300, 200) gives {44, 200, 244}. Neighbouring pixels differ, which
// exposes a column or row copied from the wrong place.
Bgr Gradient(int x, int y) { return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y)}; }

// Tests adjust params, the settings or the pictures first, then call Run once and read back the
// captured frames and the elapsed virtual time.
class Effects : public ::testing::Test {
 protected:
  // Runs an effect from the solid old picture to the gradient; returns its result.
  int Run(EffectFunction effect) {
    // Read here and not in the initializer of params, so that a test can still change MMXDisable
    // before it calls Run.
    params.simd = UseSimdEffects(game.settings.author);
    start = game.backend.virtualClock().NowMicros();
    const int result = effect(params);
    // The clock counts microseconds of virtual time. The division drops fractions, so less than 1
    // ms reads as 0.
    elapsedMs = (game.backend.virtualClock().NowMicros() - start) / 1000;
    return result;
  }
  bool FrameShows(std::size_t frame, int x, int y, Bgr expected) const {
    return PixelAt(window.Frame(frame), x, y) == expected;
  }
  // The first frame at which column x (row y) shows the source.
  int FirstSourceFrame(int x, int y = 100) const {
    // Frames are searched in the order they were presented. The result says when the pixel first
    // turned to the source, not that it stayed so.
    for (std::size_t i = 0; i < window.frames().size(); ++i) {
      if (FrameShows(i, x, y, Gradient(x, y))) return static_cast<int>(i);
    }
    // No frame showed the source at this pixel; -1 cannot be confused with a frame index.
    return -1;
  }
  // Compares whole pixel arrays, so both pictures must have the same size and depth. A row of 640
  // x 3 = 1920 bytes is a multiple of 4 and has no padding that could differ.
  bool DestinationIsSource() const { return std::memcmp(destination.pixels(), source.pixels(), source.pixelSize()) == 0; }

  testing_support::TestGame game;
  CapturingSurface window;
  CDib destination = Solid(640, 480, kOld[0], kOld[1], kOld[2]);
  CDib source = MakePicture(640, 480, Gradient);
  // Holds pointers to the members above and asks game for its clock, so it must stay declared
  // after game. A test may assign a new picture to destination, because the address stays the
  // same.
  EffectParams params{&window.window(), &destination, &source, &game.backend.clock()};
  std::int64_t start = 0;
  std::int64_t elapsedMs = 0;
};

}  // namespace

TEST(EffectRegistry, FindsTrimmedUpperCasedNames) {
  CEffectRegistry registry;
  registry.AddStandardEffects();
  ASSERT_EQ(registry.GetSize(), 7);
  const char* ids[] = {"ORVEX_DEF_WIPE_STRIPE", "ORVEX_DEF_WIPE_STRIPE_PROG_LR", "ORVEX_DEF_WIPE_GRID", "ORVEX_DEF_WIPE_STRIPE_2STEP",
                       "ORVEX_DEF_OVERLAP_SCREEN", "ORVEX_DEF_FADEOUT", "ORVEX_DEF_WIPE_SCROLL"};
  // The index returned by Find is the order in which the effects were added.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(registry.Find(ids[i]), i);
  CEffectRegistry::Entry entry;
  // Blanks and a tab around the name and its lower case make no difference to the lookup; the
  // entry is copied out through the second argument.
  EXPECT_EQ(registry.Find("  orvex_def_fadeout \t", &entry), 5);
  EXPECT_EQ(entry.function, &EffectFadeOut);
  EXPECT_EQ(entry.description, SJIS("フェードアウト"));
  EXPECT_EQ(registry[0].description, SJIS("ストライプワイプ"));
  EXPECT_EQ(registry.Find(nullptr), -1);
  EXPECT_EQ(registry.Find("ORVEX_DEF_PATTERN"), -1);
  // A name that is already registered is refused. The next line shows that the refusal used up no
  // slot: the new name gets index 7, directly after the seven standard ones.
  EXPECT_EQ(registry.Add("ORVEX_DEF_FADEOUT", EffectWipeGrid, "", 0), -1);
  EXPECT_EQ(registry.Add("MINE", EffectWipeGrid, "", 0), 7);
}

TEST_F(Effects, MissingOrUnusablePicturesDrawNothing) {
  CDib empty;
  CDib wrongSize = Solid(320, 240, 1, 2, 3);
  for (EffectFunction effect : {EffectWipeStripe, EffectWipeStripeProgLR, EffectWipeGrid, EffectWipeStripe2Step,
                                EffectOverlapScreen, EffectFadeOut, EffectWipeScroll, EffectPatternFade}) {
    // Neither a clock nor boxes are given here, so the pictures have to be checked before an
    // effect starts its schedule.
    EXPECT_EQ(effect({&window.window(), &empty, &source}), -1);
    EXPECT_EQ(effect({&window.window(), &destination, &empty}), -1);
    EXPECT_EQ(effect({&window.window(), &destination, nullptr}), -1);
  }
  // A source of another size is tried with these five effects only; do not read the list as a rule
  // for the other three.
  for (EffectFunction effect : {EffectWipeStripe, EffectWipeGrid, EffectWipeStripe2Step, EffectOverlapScreen, EffectWipeScroll}) {
    EXPECT_EQ(effect({&window.window(), &destination, &wrongSize}), -1);
  }
  // A refusal must come before the first Present and before the destination is written.
  EXPECT_EQ(window.window().presentCount(), 0u);
  EXPECT_EQ(PixelAt(destination, 0, 0), kOld);
}

TEST_F(Effects, StripeFillsEachGroupLeftToRight) {
  ASSERT_EQ(Run(EffectWipeStripe), 0);
  ASSERT_EQ(window.frames().size(), 16u);
  EXPECT_EQ(elapsedMs, 0);
  // The picture is divided into groups of 16 columns, and frame i reveals column i of each group.
  // Column 17 is column 1 of the second group and appears in frame 1; column 639 is 39 * 16 + 15
  // and appears in frame 15.
  for (int x : {0, 1, 15, 16, 17, 639}) EXPECT_EQ(FirstSourceFrame(x), x % 16) << x;
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, ProgressiveStripeSweepsFromLeftToRight) {
  ASSERT_EQ(Run(EffectWipeStripeProgLR), 0);
  // There are 640 / 16 = 40 groups, each starting one frame after its left neighbour. The last
  // group starts at frame 39 and needs 16 frames more, so the last index is 55 and the count 56.
  ASSERT_EQ(window.frames().size(), 56u);
  EXPECT_EQ(elapsedMs, 56 * 18);
  // Column 0 of a group first, then 15, 14, … 1.
  EXPECT_EQ(FirstSourceFrame(0), 0);
  // Within group g, column 0 appears at frame g and column c > 0 at frame g + 17 - c. Column 15 of
  // group 0 thus comes at frame 2, and frame 1 adds nothing to that group.
  EXPECT_EQ(FirstSourceFrame(15), 2);
  EXPECT_EQ(FirstSourceFrame(14), 3);
  EXPECT_EQ(FirstSourceFrame(1), 16);
  // Column 639 is column 15 of group 39: 39 + 17 - 15 = 41. Column 625 is column 1 of the same
  // group: 39 + 17 - 1 = 55, the final frame.
  EXPECT_EQ(FirstSourceFrame(639), 41);
  EXPECT_EQ(FirstSourceFrame(625), 55);
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, GridRevealsOnePixelOfEveryCellPerStep) {
  ASSERT_EQ(Run(EffectWipeGrid), 0);
  ASSERT_EQ(window.frames().size(), 16u);
  EXPECT_EQ(elapsedMs, 16 * 40);
  // 161 x 121 cells: mirrored offsets, so step 0 reveals pixel (3, 3) of each cell, counted from
  // the lowest row; top-down row 476 is pixel-array row 3.
  for (int cell : {0, 1, 50}) {
    // The effect counts rows from the lowest one, FrameShows from the top, hence 479 minus the
    // row. Cell 50 checks x = 203 and y = 479 - 203 = 276.
    EXPECT_TRUE(FrameShows(0, 4 * cell + 3, 479 - (4 * cell + 3), Gradient(4 * cell + 3, 479 - (4 * cell + 3)))) << cell;
    EXPECT_TRUE(FrameShows(0, 4 * cell, 479 - 4 * cell, kOld)) << cell;
  }
  // Step 1 takes (3 - 2, 3 - 2).
  EXPECT_TRUE(FrameShows(1, 1, 478, Gradient(1, 478)));
  // Pixel (0, 0) of a cell is (3 - 3, 3 - 3), the offsets of step 5; step 15 takes (3, 0).
  EXPECT_TRUE(FrameShows(4, 0, 479, kOld));
  // Together with the check of frame 4 this pins the pixel to exactly step 5; the pair below does
  // the same for step 15.
  EXPECT_TRUE(FrameShows(5, 0, 479, Gradient(0, 479)));
  EXPECT_TRUE(FrameShows(14, 3, 479, kOld));
  EXPECT_TRUE(FrameShows(15, 3, 479, Gradient(3, 479)));
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, TwoStepStripeHalvesThenCopies) {
  ASSERT_EQ(Run(EffectWipeStripe2Step), 0);
  // Sixteen frames mix one column of each group with half of the source, then sixteen more copy
  // the columns in full.
  ASSERT_EQ(window.frames().size(), 32u);
  const Bgr s = Gradient(16, 10);
  // Both values are halved before they are added, so each loses its own lowest bit. With s = {16,
  // 10, 26} the result is {8 + 100, 5 + 50, 13 + 25} = {108, 55, 38}.
  const Bgr half{static_cast<std::uint8_t>((s[0] >> 1) + (kOld[0] >> 1)), static_cast<std::uint8_t>((s[1] >> 1) + (kOld[1] >> 1)),
                 static_cast<std::uint8_t>((s[2] >> 1) + (kOld[2] >> 1))};
  EXPECT_TRUE(FrameShows(0, 16, 10, half));
  EXPECT_TRUE(FrameShows(0, 17, 10, kOld));
  // Column 16 is the first of its group: mixed in frame 0, unchanged through the rest of the first
  // pass, and replaced as soon as the second pass starts at frame 16.
  EXPECT_TRUE(FrameShows(15, 16, 10, half));
  EXPECT_TRUE(FrameShows(16, 16, 10, s));
  EXPECT_TRUE(DestinationIsSource());
}

// Every pixel of every frame and of the final destination, for a full screen and for a picture
// narrower than the window whose width is no multiple of 16 (its last columns never change); the
// two-step stripe on every blend path this processor runs.
TEST_F(Effects, StripesShowEachPixelAtItsPass) {
  const auto old = [](int x, int y) { return Bgr{static_cast<std::uint8_t>(3 * x + y), static_cast<std::uint8_t>(x ^ y), 77}; };
  const auto half = [](Bgr a, Bgr b) {
    return Bgr{static_cast<std::uint8_t>((a[0] >> 1) + (b[0] >> 1)), static_cast<std::uint8_t>((a[1] >> 1) + (b[1] >> 1)),
               static_cast<std::uint8_t>((a[2] >> 1) + (b[2] >> 1))};
  };
  struct Case {
    bool twoStep;
    BlendPath path;
  };
  std::vector<Case> cases{{false, BlendPaths().front()}};
  for (const BlendPath& path : BlendPaths()) cases.push_back({true, path});
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{100, 20}}) {
    for (const auto& [twoStep, path] : cases) {
      CapturingSurface shown;
      CDib from = MakePicture(width, height, old);
      CDib to = MakePicture(width, height, Gradient);
      EffectParams p{&shown.window(), &from, &to, &game.backend.clock()};
      p.kernels = path.kernels;
      ASSERT_EQ((twoStep ? EffectWipeStripe2Step : EffectWipeStripe)(p), 0);
      ASSERT_EQ(shown.frames().size(), twoStep ? 32u : 16u);
      const int columns = width / 16 * 16;
      for (std::size_t k = 0; k < shown.frames().size(); ++k) {
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const int pass = static_cast<int>(k % 16);
            Bgr want = old(x, y);
            if (x < columns && (!twoStep || k < 16)) {
              if (x % 16 <= pass) want = twoStep ? half(Gradient(x, y), old(x, y)) : Gradient(x, y);
            } else if (x < columns) {
              want = x % 16 <= pass ? Gradient(x, y) : half(Gradient(x, y), old(x, y));
            }
            ASSERT_EQ(PixelAt(shown.Frame(k), x, y), want)
                << width << " two-step " << twoStep << " on " << path.name << " frame " << k << " at " << x << "," << y;
          }
        }
      }
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) ASSERT_EQ(PixelAt(from, x, y), x < columns ? Gradient(x, y) : old(x, y)) << path.name << " " << x << "," << y;
      }
    }
  }
}

TEST_F(Effects, CrossFadeRunsFromTheSavedPictureToTheSource) {
  ASSERT_EQ(Run(EffectOverlapScreen), 0);
  // 32 steps and a first frame that still shows the old picture unchanged make 33. The wait of 40
  // ms is counted for the last frame too.
  ASSERT_EQ(window.frames().size(), 33u);
  EXPECT_EQ(elapsedMs, 33 * 40);
  EXPECT_TRUE(FrameShows(0, 300, 200, kOld));
  const Bgr s = Gradient(300, 200);
  // The source weight at frame 8 is 64 of 256, and at frame 32 the full 256. For blue: (200 * 192
  // + 44 * 64) >> 8 = 161.
  EXPECT_TRUE(FrameShows(8, 300, 200, (Bgr{static_cast<std::uint8_t>((kOld[0] * 192 + s[0] * 64) >> 8),
                                           static_cast<std::uint8_t>((kOld[1] * 192 + s[1] * 64) >> 8),
                                           static_cast<std::uint8_t>((kOld[2] * 192 + s[2] * 64) >> 8)})));
  EXPECT_TRUE(FrameShows(32, 300, 200, s));
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, CrossFadeWithoutVectorsTakesNineUnpacedFrames) {
  // Has to be set before Run, which derives params.simd from it.
  game.settings.author.MMXDisable = 1;
  ASSERT_EQ(Run(EffectOverlapScreen), 0);
  ASSERT_EQ(window.frames().size(), 9u);
  EXPECT_EQ(elapsedMs, 0);
  const Bgr s = Gradient(7, 9);
  EXPECT_TRUE(FrameShows(0, 7, 9, kOld));
  // Weights go in eighths here, so frame 3 takes 5/8 of the old picture and 3/8 of the source. For
  // blue: (200 * 5 + 7 * 3) >> 3 = 127.
  EXPECT_TRUE(FrameShows(3, 7, 9, (Bgr{static_cast<std::uint8_t>((kOld[0] * 5 + s[0] * 3) >> 3),
                                       static_cast<std::uint8_t>((kOld[1] * 5 + s[1] * 3) >> 3),
                                       static_cast<std::uint8_t>((kOld[2] * 5 + s[2] * 3) >> 3)})));
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, FadeOutCompoundsFrameByFrame) {
  // The assignment replaces the contents only, so the pointer in params still leads to this
  // picture. The value 1 shows the rounding down: it is gone after one step.
  destination = Solid(640, 480, 255, 128, 1);
  ASSERT_EQ(Run(EffectFadeOut), 0);
  ASSERT_EQ(window.frames().size(), 33u);
  EXPECT_EQ(elapsedMs, 33 * 30);
  EXPECT_TRUE(FrameShows(0, 5, 5, (Bgr{255, 128, 1})));
  EXPECT_TRUE(FrameShows(1, 5, 5, (Bgr{247, 124, 0})));
  // Frame n scales the previous frame by (32 - n) / 32. 255 becomes 247 and then 231; scaling the
  // saved picture directly would give 255 * 30 >> 5 = 239.
  EXPECT_TRUE(FrameShows(2, 5, 5, (Bgr{247 * 30 >> 5, 124 * 30 >> 5, 0})));
  EXPECT_TRUE(FrameShows(32, 5, 5, (Bgr{0, 0, 0})));
  // This effect leaves the destination black, not equal to the source, so DestinationIsSource does
  // not apply.
  EXPECT_EQ(PixelAt(destination, 639, 479), (Bgr{0, 0, 0}));
}

TEST_F(Effects, FadeOutWithoutVectorsScalesTheSavedPicture) {
  game.settings.author.MMXDisable = 1;
  destination = Solid(640, 480, 255, 128, 1);
  CDib empty;
  // The source must be usable even though the fade shows nothing of it.
  EXPECT_EQ(EffectFadeOut({&window.window(), &destination, &empty}), -1);
  ASSERT_EQ(Run(EffectFadeOut), 0);
  ASSERT_EQ(window.frames().size(), 9u);
  EXPECT_TRUE(FrameShows(1, 5, 5, (Bgr{255 * 7 >> 3, 128 * 7 >> 3, 0})));
  // The scale is applied to the saved picture each time: 255 * 6 >> 3 = 191. Compounding from the
  // 223 of frame 1 would give 167.
  EXPECT_TRUE(FrameShows(2, 5, 5, (Bgr{255 * 6 >> 3, 128 * 6 >> 3, 0})));
  EXPECT_TRUE(FrameShows(8, 5, 5, (Bgr{0, 0, 0})));
}

TEST_F(Effects, ScrollRevealsStripsInRandomOrderEndingAtTheRightEdge) {
  ASSERT_EQ(Run(EffectWipeScroll), 0);
  ASSERT_EQ(window.frames().size(), 64u);
  EXPECT_EQ(elapsedMs, 64 * 21);
  // The last frame adds exactly the strip 630..639.
  const auto& frames = window.frames();
  for (int x = 0; x < 640; x += 5) {
    // A step of 5 samples two columns in each strip of 10. Just before the last frame, all samples
    // left of 630 already show the source and none to its right does.
    EXPECT_EQ(FrameShows(62, x, 240, Gradient(x, 240)), x < 630) << x;
    EXPECT_TRUE(FrameShows(63, x, 240, Gradient(x, 240))) << x;
  }
  std::vector<int> order;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int s = 0; s < 64; ++s) {
      // Records a strip in the frame where its first column changes to the source. The test for f
      // == 0 comes first because f is unsigned and f - 1 would wrap.
      if (FrameShows(f, 10 * s, 0, Gradient(10 * s, 0)) && (f == 0 || !FrameShows(f - 1, 10 * s, 0, Gradient(10 * s, 0)))) order.push_back(s);
    }
  }
  ASSERT_EQ(order.size(), 64u);
  EXPECT_EQ(order.back(), 63);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // With 64 entries in total, finding 0 to 63 after sorting means that each strip appeared exactly
  // once.
  for (int s = 0; s < 64; ++s) EXPECT_EQ(sorted[static_cast<std::size_t>(s)], s);
  EXPECT_NE(order, sorted) << "strips come in a random order";
  EXPECT_TRUE(DestinationIsSource());
}

TEST_F(Effects, PatternFadeFollowsThePatternValues) {
  params.boxes = &game.backend.boxes();
  params.patternFile = game.folder.engine() + "missing.bmp";
  // A pattern that cannot be used is reported in a box, yet the result is 0, unlike the -1 for
  // missing pictures. No frame is presented.
  EXPECT_EQ(Run(EffectPatternFade), 0);
  ASSERT_EQ(game.backend.recordedBoxes().shown().size(), 1u);
  EXPECT_EQ(game.backend.recordedBoxes().shown()[0].text, SJIS("パターンビットマップのロードに失敗しました。"));
  EXPECT_EQ(window.window().presentCount(), 0u);

  CDib pattern;
  pattern.Create(640, 480, 24);
  pattern.SetFileName("p");
  // A 24-bit pattern is refused.
  ASSERT_EQ(WritePictureFile(pattern, game.folder.engine() + "deep.png", PictureFileFormat::Png), 0);
  params.patternFile = game.folder.engine() + "deep.png";
  EXPECT_EQ(Run(EffectPatternFade), 0);
  // The box list keeps growing over the runs in this test, so the second message is at index 1.
  ASSERT_EQ(game.backend.recordedBoxes().shown().size(), 2u);
  EXPECT_EQ(game.backend.recordedBoxes().shown()[1].text, SJIS("このビットマップ使えないってゆーか！"));

  // Pattern value = column / 3: the left edge changes first.
  pattern.Create(640, 480, 8);
  pattern.header()->biClrUsed = 256;
  for (int y = 0; y < 480; ++y) {
    // The largest value is 639 / 3 = 213, which fits into a byte.
    for (int x = 0; x < 640; ++x) pattern.pixels()[pattern.PixelOffset(x, y)] = static_cast<std::uint8_t>(x / 3);
  }
  ASSERT_EQ(WritePictureFile(pattern, game.folder.engine() + "ramp.png", PictureFileFormat::Png), 0);
  params.patternFile = game.folder.engine() + "ramp.png";
  ASSERT_EQ(Run(EffectPatternFade), 0);
  // The two refused runs presented nothing, so these 33 frames all belong to the third run.
  ASSERT_EQ(window.frames().size(), 33u);
  // t = 0: m = 10 blends with a = 80 towards the saved picture; m = 40 is left alone.
  const Bgr s = Gradient(30, 7);
  // Column 30 has the pattern value 30 / 3 = 10. The weights 175 and 80 add up to 255 while the
  // shift divides by 256; for blue: (30 * 175 + 200 * 80) >> 8 = 83.
  EXPECT_TRUE(FrameShows(0, 30, 7, (Bgr{static_cast<std::uint8_t>((s[0] * 175 + kOld[0] * 80) >> 8),
                                        static_cast<std::uint8_t>((s[1] * 175 + kOld[1] * 80) >> 8),
                                        static_cast<std::uint8_t>((s[2] * 175 + kOld[2] * 80) >> 8)})));
  EXPECT_TRUE(FrameShows(0, 120, 7, kOld));
  EXPECT_TRUE(FrameShows(2, 30, 7, s));  // t = 16 > m
  EXPECT_TRUE(DestinationIsSource());
}
