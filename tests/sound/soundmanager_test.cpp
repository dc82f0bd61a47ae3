// The sound manager's device layer on the null devices: notices, looping, stopping, movies,
// the developer panel's log, its life, and the volume fade on virtual time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/sjis.h"
#include "soundfixture.h"

namespace sound_test {
namespace {

// Runs a CSoundManager on the null devices and checks the calls they record, the log text and the
// messages the owner receives. The playback tests share one path: Start builds the manager and
// clears what start-up recorded, a play call opens a device, Complete ends its playback and queues
// a notice, and Pump delivers that notice. State changed between Complete and Pump makes the
// notice arrive late. The fade tests wait for volume writes from another thread instead, and check
// each value and its virtual time.
const char* const kList = "1=0,a.wav\n2=0,b.wav\n3=4\n";

// The track sits in the lowest byte and the frames in the highest, so 2, 3, 4, 5 packs to
// 0x05040302. In the last case 99 becomes 0x63, 59 becomes 0x3B and 74 becomes 0x4A.
TEST(TmsfPacking, PacksTrackMinutesSecondsFrames) {
  EXPECT_EQ(PackTmsf(TmsfPosition{}), 0u);
  EXPECT_EQ(PackTmsf(TmsfPosition{2, 3, 4, 5}), 0x05040302u);
  EXPECT_EQ(PackTmsf(TmsfPosition{99, 59, 59, 74}), 0x4A3B3B63u);
}

TEST_F(SoundTest, LoopFlagRepeatsAndItsAbsenceStops) {
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  media().ClearCalls();
  EXPECT_EQ(media().Complete(), 1);
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{"play 1 from=0 to=-"});

  // The flag is read when the notice arrives, so clearing it in mid-play is enough to prevent the
  // next restart. The kind stays PLAYING_MUSIC after the track has run out; only a stop resets it.
  sound->SetLoopFlag(0);
  media().ClearCalls();
  EXPECT_EQ(media().Complete(), 1);
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_MUSIC);
}

// Entry 3 of the list names CD track 4, whose length is set to 1:02:03 before playing. The end
// position is therefore 4, 1, 2, 3 packed as 0x03020104, or 50462980, and the repeat must use the
// same bounds rather than run into the next track.
TEST_F(SoundTest, CdTrackLoopsOverItsOwnRange) {
  media().SetTrackLength(4, platform::PackMsf(1, 2, 3));
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(3, -1), 0);
  const std::string range = "play 1 from=4 to=" + std::to_string(platform::PackTmsf(4, 1, 2, 3));
  EXPECT_EQ(media().calls().back(), range);
  EXPECT_EQ(sound->rangeLine(), "start=4(00000004) end=50462980(03020104)");
  media().ClearCalls();
  media().Complete();
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{range});
}

TEST_F(SoundTest, StopProducesNoRestartAndLateNoticesChangeNothing) {
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  media().Complete();  // its notice is queued when the stop comes
  EXPECT_EQ(sound->StopMusic(), 0);
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_NOTHING);
  EXPECT_EQ(sound->musicDevice(), 0);
  media().ClearCalls();
  Pump();
  // A second notice is sent straight to the window, past the queue, for device 1, which is already
  // closed.
  sound->SendMessage(platform::MM_MCINOTIFY, platform::MEDIA_NOTIFY_SUCCESSFUL, 1);
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
}

// The second track opens as device 2 while the notice of device 1 is still queued. A notice must
// be matched by its device number, or the old one would restart the new music from the beginning.
TEST_F(SoundTest, NewMusicIsNeverRestartedByTheOldDevicesNotice) {
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  media().Complete(1);  // device 1 ended; its notice waits in the queue
  ASSERT_EQ(sound->PlayTrack(2, -1), 0);
  media().ClearCalls();
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
  media().Complete(2);
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{"play 2 from=0 to=-"});
}

TEST_F(SoundTest, MovieEndsWithOneDoneMessage) {
  Start();
  EXPECT_EQ(sound->PlayMovieFile("open.avi"), 0);
  const std::string path = game.settings.author.GraphicsDir + "open.avi";
  EXPECT_EQ(media().calls(), (std::vector<std::string>{"open 1 MOVIE " + path, "place 1 0,0 640x480", "play 1 from=0 to=-"}));
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_MOVIE);
  EXPECT_EQ(Log(), "VideoPlay:" + path + "  Type:00000004\r\n");
  media().Complete();
  Pump();
  EXPECT_EQ(owner.Count(WM_SP_MOVIE_DONE), 1);
  // The device is closed as soon as the movie ends, yet the kind stays PLAYING_MOVIE. The later
  // StopMusic must therefore not post a second done message.
  EXPECT_EQ(sound->movieDevice(), 0);
  EXPECT_EQ(media().openDevices(), 0);
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_MOVIE);
  EXPECT_EQ(sound->StopMusic(), 0);
  Pump();
  EXPECT_EQ(owner.Count(WM_SP_MOVIE_DONE), 1);
}

TEST_F(SoundTest, MissingMovieIsLoggedWithoutABox) {
  Start();
  media().FailOpen(game.settings.author.GraphicsDir + "open.avi");
  EXPECT_EQ(sound->PlayMovieFile("open.avi"), -2);
  EXPECT_NE(Log().find("MCIError:" + platform::MediaDevices::ErrorText(platform::MEDIAERR_FILE_NOT_FOUND) + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(game.backend.recordedBoxes().shown().empty());
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_NOTHING);
}

// Device 1 belongs to the music, so its end must neither close the movie nor report it as done to
// the owner.
TEST_F(SoundTest, MusicNoticeDuringAMovieLeavesTheMovie) {
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  ASSERT_EQ(sound->PlayMovieFile("open.avi"), 0);
  media().Complete(1);
  Pump();
  EXPECT_EQ(owner.Count(WM_SP_MOVIE_DONE), 0);
  EXPECT_NE(sound->movieDevice(), 0);
}

TEST_F(SoundTest, DebugModeLogsDevicesAndStatus) {
  // Built by hand because Start clears the log, which would lose the device list written by
  // Create.
  sound = std::make_unique<CSoundManager>(game.context(), &owner, &display);
  ASSERT_EQ(sound->Create(), 1);
  EXPECT_EQ(Log(), "1:waveaudio\r\n2:sequencer\r\n3:cdaudio\r\n4:avivideo\r\n");
  EXPECT_EQ(sound->deviceList().size(), 4u);
  CLogPane::Instance().Clear();
  game.backend.virtualClock().AdvanceMicros(250'000);
  Pump();
  EXPECT_EQ(Log(), SjisFromUtf8("デバイス指定無し\r\n"));
  // Without looping the completed track stays stopped, so the next status line can report that
  // state.
  sound->SetLoopFlag(0);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  CLogPane::Instance().Clear();
  game.backend.virtualClock().AdvanceMicros(250'000);
  Pump();
  EXPECT_EQ(Log(), SjisFromUtf8("Play MUSIC : 再生\r\n"));
  media().Complete();
  game.backend.virtualClock().AdvanceMicros(250'000);
  Pump();
  EXPECT_NE(Log().find(SjisFromUtf8("Play MUSIC : 停止\r\n")), std::string::npos);
}

TEST_F(SoundTest, DestructionStopsClosesRestoresAndTellsTheOwner) {
  Start(kList);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  ASSERT_EQ(sound->PlayMovieFile("open.avi"), 0);
  // The window is destroyed while a movie is open: its device is closed, but the owner gets no
  // done message. The later reset finds the window gone and must not announce the destruction
  // again.
  sound->DestroyWindow();
  EXPECT_EQ(media().openDevices(), 0);
  Pump();
  EXPECT_EQ(owner.Count(WM_SP_SOUNDMGR_DESTROYED), 1);
  EXPECT_EQ(owner.Count(WM_SP_MOVIE_DONE), 0);
  sound.reset();
  Pump();
  EXPECT_EQ(owner.Count(WM_SP_SOUNDMGR_DESTROYED), 1);
}

// Waits in real time for the fade thread, which moves the virtual clock itself.
void WaitForWrites(platform::NullMedia& media, std::size_t n) {
  // Gives up after 5000 sleeps of at least 1 ms without reporting it, so callers check the number
  // of writes themselves.
  for (int i = 0; i < 5000 && media.volumeWrites().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(SoundTest, FadeReachesZeroIn63StepsOf46Ms) {
  Start();
  ASSERT_EQ(sound->startupVolume(), 0xFFFFu);
  const std::int64_t t0 = game.backend.clock().NowMicros();
  EXPECT_EQ(sound->FadeOutVolume(), 0);
  WaitForWrites(media(), 64);
  const auto writes = media().volumeWrites();
  ASSERT_EQ(writes.size(), 64u);
  // The step is 65535 / 64 = 1023. The first write, at t0, is 64512, and the 63rd leaves 65535 -
  // 63 * 1023 = 1086.
  const std::uint32_t step = 0xFFFF / 64;
  for (std::size_t k = 1; k <= 63; ++k) {
    EXPECT_EQ(writes[k - 1].value, 0xFFFF - k * step);
    EXPECT_EQ(writes[k - 1].micros - t0, static_cast<std::int64_t>(k - 1) * 46'000);
  }
  // The 64th write covers the remaining 1086 in one drop, 63 * 46 = 2898 ms after the start.
  EXPECT_EQ(writes[63].value, 0);
  EXPECT_EQ(writes[63].micros - t0, 63 * 46'000);
  sound->DestroyWindow();
  EXPECT_EQ(media().volume(), 0xFFFF);
}

// The player's music volume is a gain over the engine's volume: setting it writes no volume, and
// the fade and its restore write the engine's own values whatever it is.
TEST_F(SoundTest, MusicVolumeIsAGainTheFadeAndItsRestoreLeaveAlone) {
  game.settings.comforts.MusicVolume = 40;
  Start();
  EXPECT_EQ(media().gain(), 40);
  game.settings.comforts.MusicVolume = 70;
  sound->ApplyMusicVolume();
  EXPECT_EQ(media().gain(), 70);
  EXPECT_TRUE(media().volumeWrites().empty());
  sound->FadeOutVolume();
  WaitForWrites(media(), 64);
  const auto writes = media().volumeWrites();
  ASSERT_EQ(writes.size(), 64u);
  for (std::size_t k = 1; k <= 63; ++k) EXPECT_EQ(writes[k - 1].value, 0xFFFF - k * (0xFFFF / 64));
  EXPECT_EQ(writes[63].value, 0);
  sound->DestroyWindow();
  EXPECT_EQ(media().volume(), 0xFFFF);
  EXPECT_EQ(media().gain(), 70);
}

// At a start volume of 63 the integer step 63 / 64 is 0, so 63 writes repeat the old value and
// only the last one silences it.
TEST_F(SoundTest, LowStartupVolumeHoldsThenDropsToZero) {
  game.backend.media().CreateDriver()->SetVolume(63);
  Start();
  media().ClearCalls();
  sound->FadeOutVolume();
  WaitForWrites(media(), 65);
  const auto writes = media().volumeWrites();
  ASSERT_EQ(writes.size(), 65u);  // the start-up write above, the fade's 64
  for (std::size_t k = 1; k <= 63; ++k) EXPECT_EQ(writes[k].value, 63);
  EXPECT_EQ(writes[64].value, 0);
  sound.reset();
  EXPECT_EQ(media().volume(), 63);
}

TEST_F(SoundTest, NoVolumeControlMeansNoVolumeChanges) {
  // Set before Start, so that the manager already finds no volume control when it is created.
  media().SetVolumeControl(false);
  Start();
  sound->FadeOutVolume();
  sound.reset();
  EXPECT_TRUE(media().volumeWrites().empty());
}

TEST_F(SoundTest, DestroyingDuringAFadeIsClean) {
  for (int i = 0; i < 20; ++i) {
    Start();
    sound->FadeOutVolume();
    // Even rounds destroy the manager at once; odd ones first let the fade run for 50 to 950
    // microseconds.
    if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
    sound.reset();
    ASSERT_FALSE(media().volumeWrites().empty());
    EXPECT_EQ(media().volumeWrites().back().value, 0xFFFF);
    // An unchanged count after 2 ms shows that no fade thread outlives the manager and writes over
    // the restored volume.
    const std::size_t n = media().volumeWrites().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(media().volumeWrites().size(), n);
  }
}

}  // namespace
}  // namespace sound_test
