// The movie player on the null backend: pictures at their times, one completion, stopping, and
// files that cannot be played or are damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/filesystem.h"
#include "platform/movie/moviedecoder.h"
#include "platform/null/nullbackend.h"
#include "platform/null/nullwindowsurface.h"
#include "support/testgame.h"
#include "support/testmovies.h"

namespace {

using testing_support::BarMovie;
using testing_support::BarX;
using testing_support::Brightness;

// The tests write short movies into a temporary folder, play them through the null backend's
// player and look at the pixels of the null window. Nothing moves by itself: pictures and the
// completion arrive while a test runs the backend's queue, which also carries the clock forward. A
// movie has to be opened before it is played, and the completion callback counts into ended, so
// one finished play leaves it at 1.
class MoviePlayerTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder.engine() + name; }
  std::string Native(const std::string& name) const { return folder.native() + "/" + name; }

  // Plays to the end (or the virtual timeout); true when it ended by itself.
  bool PlayToEnd(const std::string& path, std::int64_t timeoutMicros = 30000000) {
    std::string why;
    // Play is tried only when Open succeeded, and the reason of whichever step refused is kept in
    // failure.
    if (!player->Open(path, &why) || !player->Play([this] { ++ended; }, &why)) {
      failure = why;
      return false;
    }
    backend.queue().RunUntil([this] { return ended > 0; }, timeoutMicros);
    // A timeout also returns false but leaves failure untouched, so a caller that cleared it can
    // tell a hang from a refusal.
    return ended > 0;
  }
  // The argument is a point on the backend's clock, not a length of time, so callers add the
  // current time to it.
  void RunTo(std::int64_t micros) {
    backend.queue().RunUntil([&] { return backend.clock().NowMicros() >= micros; }, micros);
  }
  // Callers pass BarX(n) + 8 to sample inside the bar of picture n and not on its edge.
  int BrightnessAt(int x) { return Brightness(surface.Pixels(), x, 240); }

  testing_support::TempFolder folder;
  platform::NullBackend backend;
  platform::NullWindowSurface surface;
  // The player comes after the backend and the surface it is made from. Members are destroyed in
  // reverse order, so it goes first.
  std::unique_ptr<platform::MoviePlayer> player = backend.CreateMoviePlayer(surface);
  int ended = 0;
  std::string failure;
};

TEST_F(MoviePlayerTest, PicturesReachTheWindowAtTheirTimesAndTheEndComesOnce) {
  testing_support::WriteTestMovie(Native("bars.mpg"), BarMovie(60));
  std::string why;
  ASSERT_TRUE(player->Open(Path("bars.mpg"), &why)) << why;
  const std::int64_t start = backend.clock().NowMicros();
  ASSERT_TRUE(player->Play([this] { ++ended; }, &why)) << why;
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_GT(BrightnessAt(BarX(0) + 8), 200) << "the first picture shows at once";

  // Picture 15 is due at 500 ms, picture 36 at 1,200 ms.
  RunTo(start + 510000);
  // At 30 pictures a second, 510 ms is 15.3 pictures in: picture 15 shows, picture 10 is gone and
  // picture 16, due at 533 ms, has not come yet.
  EXPECT_GT(BrightnessAt(BarX(15) + 8), 200);
  EXPECT_LT(BrightnessAt(BarX(10) + 8), 40);
  EXPECT_LT(BrightnessAt(BarX(16) + 8), 40);
  RunTo(start + 1210000);
  EXPECT_GT(BrightnessAt(BarX(36) + 8), 200);
  EXPECT_LT(BrightnessAt(BarX(15) + 8), 40);

  backend.queue().RunUntil([this] { return ended > 0; }, 10000000);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(player->IsPlaying());
  const std::int64_t length = backend.clock().NowMicros() - start;
  // Sixty pictures last 2 seconds. The last one appears at about 1,967 ms, so this bound also
  // proves that it stays up for its own time before the end is reported.
  EXPECT_GE(length, 1990000);
  EXPECT_LE(length, 2100000);
  // Five more seconds give a second completion the chance to show up.
  RunTo(backend.clock().NowMicros() + 5000000);
  EXPECT_EQ(ended, 1) << "exactly one completion";
}

TEST_F(MoviePlayerTest, StopEndsAtOnceWithoutCompletion) {
  testing_support::WriteTestMovie(Native("bars.mpg"), BarMovie(30));
  std::string why;
  ASSERT_TRUE(player->Open(Path("bars.mpg"), &why));
  ASSERT_TRUE(player->Play([this] { ++ended; }, &why));
  RunTo(backend.clock().NowMicros() + 300000);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  // The count is taken after the stop, so a present made by Stop itself would not fail the test.
  const std::uint64_t presents = surface.presentCount();
  RunTo(backend.clock().NowMicros() + 3000000);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(surface.presentCount(), presents) << "no picture after the stop";
  player->Stop();  // harmless twice
  // And it plays again from the start.
  ASSERT_TRUE(player->Open(Path("bars.mpg"), &why));
  ASSERT_TRUE(player->Play([this] { ++ended; }, &why));
  backend.queue().RunUntil([this] { return ended > 0; }, 10000000);
  // The count is 1 and not 2 because the stopped play never reported an end.
  EXPECT_EQ(ended, 1);
}

TEST_F(MoviePlayerTest, FilesThatCannotBePlayedSaySo) {
  folder.Write("text.avi", "this is no movie at all, only some words in a file");
  folder.Write("empty.mpg", "");
  struct Case {
    const char* name;
    const char* why;
  };
  // Each why is a fragment to look for in the reason. The one for the empty file is just "cannot",
  // which leaves open which step turns it down.
  for (const Case& c : {Case{"missing.avi", "no such file"}, Case{"text.avi", "cannot open"}, Case{"empty.mpg", "cannot"}}) {
    std::string why;
    EXPECT_FALSE(player->Open(Path(c.name), &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    // A failed Open must leave nothing that can be played, so Play refuses as well.
    EXPECT_FALSE(player->Play([this] { ++ended; }, &why)) << c.name;
  }
  EXPECT_EQ(ended, 0);
}

// A movie file whose header declares a frame far larger than any screen.
TEST_F(MoviePlayerTest, AHugeDeclaredFrameSizeIsRefusedOrSurvived) {
  platform::MovieRecipe recipe = BarMovie(10);
  recipe.videoCodec = "msvideo1";
  recipe.audioCodec.clear();
  recipe.width = 64;
  recipe.height = 48;
  recipe.paint = [](int, std::uint8_t* bgr, int stride) { std::fill(bgr, bgr + stride * 48, std::uint8_t{128}); };
  testing_support::WriteTestMovie(Native("huge.avi"), recipe);
  // The movie is first written as a valid file and then patched, so the declared size is the one
  // thing wrong with it.
  std::ifstream in(Native("huge.avi"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    // AVI headers are little-endian: 60000 is 0xEA60 and is stored as 60 EA 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  const std::size_t avih = bytes.find("avih");
  const std::size_t strf = bytes.find("strf");
  ASSERT_NE(avih, std::string::npos);
  ASSERT_NE(strf, std::string::npos);
  // The 8 skips the chunk's four-letter name and its length. Width and height sit at offsets 32
  // and 36 of the AVI main header.
  put32(avih + 8 + 32, 60000);
  put32(avih + 8 + 36, 60000);
  // For a video stream this chunk holds a bitmap header, with the width at offset 4 and the height
  // at 8. Both headers must change, since a reader may believe either one.
  put32(strf + 8 + 4, 60000);
  put32(strf + 8 + 8, 60000);
  folder.Write("huge.avi", bytes);
  // Refusing with a reason and playing to the end are both accepted. A timeout fails, because it
  // leaves failure empty.
  if (!PlayToEnd(Path("huge.avi"))) {
    EXPECT_FALSE(failure.empty());
  } else {
    EXPECT_EQ(ended, 1);
  }
}

TEST_F(MoviePlayerTest, EveryClipOfTheSharedSetPlaysToItsEnd) {
  const std::vector<std::string> clips = testing_support::SharedMovieClips();
  if (clips.empty()) GTEST_SKIP() << "no shared movie clips in " << ORVEX_TESTDATA << "/movies";
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    // PlayToEnd waits for ended to rise above 0, so a count left from the clip before would end
    // the wait at once.
    ended = 0;
    player = backend.CreateMoviePlayer(surface);
    const std::int64_t start = backend.clock().NowMicros();
    const std::uint64_t presents = surface.presentCount();
    ASSERT_TRUE(PlayToEnd(platform::EnginePath(clip))) << failure;
    EXPECT_EQ(ended, 1);
    // The surface counts presents over its whole life, so only the difference belongs to this
    // clip.
    EXPECT_GE(surface.presentCount() - presents, 20u) << "two seconds of pictures";
    const std::int64_t length = backend.clock().NowMicros() - start;
    EXPECT_GE(length, 1800000);
    EXPECT_LE(length, 2500000);
    // Colour bars: the window is neither black nor one colour.
    const platform::PixelView view = surface.Pixels();
    EXPECT_NE(Brightness(view, 40, 100), Brightness(view, 600, 100));
  }
}

TEST_F(MoviePlayerTest, DamagedClipsPlayWhatDecodesOrRefuseWithoutHanging) {
  const std::vector<std::string> clips = testing_support::SharedDamagedMovies();
  if (clips.empty()) GTEST_SKIP() << "no damaged movie clips in " << ORVEX_TESTDATA << "/movies";
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    ended = 0;
    // A reason left from an earlier clip would make a timeout look like a refusal.
    failure.clear();
    player = backend.CreateMoviePlayer(surface);
    if (PlayToEnd(platform::EnginePath(clip), 60000000)) {
      EXPECT_EQ(ended, 1);
    } else {
      // After a timeout the player would still be playing, so this catches a clip that hangs.
      EXPECT_FALSE(player->IsPlaying()) << "neither ended nor refused";
      EXPECT_FALSE(failure.empty());
    }
  }
}

}  // namespace
