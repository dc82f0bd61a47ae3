// Music by number on the null devices: the CD → WAVE → MIDI order, the switches and fallbacks.
#include <gtest/gtest.h>

#include "common/sjis.h"
#include "soundfixture.h"

namespace sound_test {
namespace {

using platform::PackTmsf;

// Both ends name the same track, from 0:00 to minute 3, so an expected play stops inside its own
// track instead of naming the start of the next one.
std::string CdPlay(int serial, int track) {
  return "play " + std::to_string(serial) + " from=" + std::to_string(PackTmsf(track, 0, 0, 0)) +
         " to=" + std::to_string(PackTmsf(track, 3, 0, 0));
}

// One row of the table: the switches and failures to set up, the music number to ask for, and the
// return value, playing kind and exact device calls that must follow.
struct TrackCase {
  const char* name;
  const char* list;  // null: no track list configured
  int cd, wave, midi;
  int number;
  std::vector<std::string> failOpen;  // file names under the sound folder; "CD" for no CD
  std::vector<int> missingTracks;
  // 0 does not prove that something plays: NoListCdOffDoesNothing returns 0 with kind 0 and no
  // calls. The rows use -1 when no source could be started and -2 when the fallback CD track is
  // missing.
  int result;
  int kind;
  // "{snd}" stands for the sound folder.
  std::vector<std::string> calls;
};

// Each line reads number=CD track, WAVE file, MIDI file, name. A CD track of 0 means none, so 4
// has just a MIDI file and 5 just a WAVE file. Number 2 is listed twice to show that the first
// line counts.
const char* const kFull = "7=8,\"a.wav\",\"a.mid\",Seven\n3=,x.wav\n4=0,\"\",d.mid\n5=0,e.wav\n6=0,f.wav,f.mid\n2=10\n2=11\n";

// Without a matching entry the CD track is the number plus one: 5 plays track 6 and 20 plays track
// 21. A missing CD track falls through to the WAVE file, but a CD device that cannot be opened
// ends the attempt with -1. Device numbers are not reused: after device 1 is closed, the WAVE file
// opens as 2.
const TrackCase kCases[] = {
    {"NoListCdOnPlaysNumberPlusOne", nullptr, 1, 1, 1, 5, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 6)}},
    {"NoListCdOffDoesNothing", nullptr, 0, 1, 1, 5, {}, {}, 0, 0, {}},
    {"ZeroWithoutListIsCdTrackOne", nullptr, 1, 1, 1, 0, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 1)}},
    {"ZeroWithListPlaysEvenWithCdOff", kFull, 0, 1, 1, 0, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 1)}},
    {"NoEntryFallsBackWithCdOff", kFull, 0, 1, 1, 20, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 21)}},
    {"EntryPlaysItsCdTrack", kFull, 1, 1, 1, 7, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 8)}},
    {"CdOffPlaysWave", kFull, 0, 1, 1, 7, {}, {}, 0, 1, {"open 1 WAVE {snd}a.wav", "play 1 from=0 to=-"}},
    {"CdTrackMissingFallsToWave", kFull, 1, 1, 1, 7, {}, {8}, 0, 1,
     {"open 1 CD", "stop 1", "close 1", "open 2 WAVE {snd}a.wav", "play 2 from=0 to=-"}},
    {"NoCdDriveFailsAtOnce", kFull, 1, 1, 1, 7, {"CD"}, {}, -1, 0, {}},
    {"WaveFailsMidiPlays", kFull, 0, 1, 1, 7, {"a.wav"}, {}, 0, 1, {"open 1 MIDI {snd}a.mid", "play 1 from=0 to=-"}},
    {"OnlyMidiWithMidiOff", kFull, 1, 1, 0, 4, {}, {}, -1, 0, {}},
    {"OnlyMidiPlays", kFull, 1, 1, 1, 4, {}, {}, 0, 1, {"open 1 MIDI {snd}d.mid", "play 1 from=0 to=-"}},
    {"LeadingCommaGivesNoSource", kFull, 1, 1, 1, 3, {}, {}, -1, 0, {}},
    {"FirstLineForNumberWins", kFull, 1, 1, 1, 2, {}, {}, 0, 1, {"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 10)}},
    {"WaveAndMidiBothFail", kFull, 1, 1, 1, 6, {"f.wav", "f.mid"}, {}, -1, 0, {}},
    {"WaveSwitchOff", kFull, 1, 0, 1, 5, {}, {}, -1, 0, {}},
    {"FallbackTrackMissing", nullptr, 1, 1, 1, 99, {}, {}, -2, 0, {"open 1 CD", "stop 1", "close 1"}},
};

class PlayTrackCase : public SoundTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(PlayTrackCase, PlaysFromTheRightSource) {
  const TrackCase& c = GetParam();
  game.settings.player.CDPlay = c.cd;
  game.settings.player.WAVEPlay = c.wave;
  game.settings.player.MIDIPlay = c.midi;
  // Failures are arranged before Start and PlayTrack, so the first attempt already meets them.
  for (const std::string& f : c.failOpen) {
    if (f == "CD")
      media().SetCdPresent(false);
    else
      media().FailOpen(Snd(f));
  }
  for (int t : c.missingTracks) media().RemoveTrack(t);
  Start(c.list);

  EXPECT_EQ(sound->PlayTrack(c.number, -1), c.result);
  EXPECT_EQ(sound->playingKind(), c.kind);
  std::vector<std::string> expected;
  for (std::string call : c.calls) {
    // The folder's path is known only at run time, so the table carries a five-character marker.
    // One replacement is made per call, enough for rows that name one file each.
    if (const auto at = call.find("{snd}"); at != std::string::npos) call.replace(at, 5, Snd(""));
    expected.push_back(call);
  }
  EXPECT_EQ(media().calls(), expected);
  // A failed open is reported with its site; the story goes on.
  EXPECT_EQ(game.backend.recordedBoxes().shown().size(), c.failOpen.size());
  // Whatever started stays alone: no notice of a replaced device restarts it.
  media().ClearCalls();
  Pump();
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
}

// Row names become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlayTrackCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Number 0 tells the two states apart: with a loaded list it plays CD track 1 even when CD is off,
// without one it does nothing.
TEST_F(SoundTest, UnreadableTrackListActsAsNoList) {
  game.settings.author.MusicTrackList = "missing.txt";
  game.settings.player.CDPlay = 0;
  Start();
  EXPECT_FALSE(sound->trackListLoaded());
  EXPECT_EQ(sound->PlayTrack(0, 2), 0);
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
}

// Entry 5 has no MIDI file to fall back on, so the one failed open decides the result. The log
// line carries prefix, text and code, the box just the text under its own caption.
TEST_F(SoundTest, FailedOpenIsLoggedAndBoxed) {
  game.settings.player.CDPlay = 0;
  media().FailOpen(Snd("e.wav"));
  Start(kFull);
  EXPECT_EQ(sound->PlayTrack(5, -1), -1);
  const std::string text = platform::MediaDevices::ErrorText(platform::MEDIAERR_FILE_NOT_FOUND);
  EXPECT_EQ(Log(), SjisFromUtf8("MCIコントロールエラー(396)：") + text + "(275)\r\n");
  ASSERT_EQ(game.backend.recordedBoxes().shown().size(), 1u);
  EXPECT_EQ(game.backend.recordedBoxes().shown()[0].text, text);
  EXPECT_EQ(game.backend.recordedBoxes().shown()[0].caption, SjisFromUtf8("MCIのエラー"));
}

// With no usable source the request fails before the current music is touched, unlike a source
// that is tried and fails to open, as in the next test.
TEST_F(SoundTest, MidiOnlyEntrySwitchedOffLeavesMusicPlaying) {
  game.settings.player.MIDIPlay = 0;
  Start(kFull);
  ASSERT_EQ(sound->PlayTrack(7, -1), 0);
  media().ClearCalls();
  EXPECT_EQ(sound->PlayTrack(4, -1), -1);
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
  EXPECT_EQ(sound->playingKind(), CSoundManager::PLAYING_MUSIC);
  EXPECT_NE(sound->musicDevice(), 0);
}

TEST_F(SoundTest, FailingWaveClosesThePreviousMusicFirst) {
  game.settings.player.CDPlay = 0;
  media().FailOpen(Snd("e.wav"));
  Start(kFull);
  ASSERT_EQ(sound->PlayTrack(7, -1), 0);  // a.wav on device 1
  media().ClearCalls();
  EXPECT_EQ(sound->PlayTrack(5, -1), -1);
  EXPECT_EQ(media().calls(), (std::vector<std::string>{"stop 1", "close 1"}));
  EXPECT_EQ(sound->musicDevice(), 0);
  Pump();  // the closed device's notice finds no music to restart
  EXPECT_EQ(media().openDevices(), 0);
}

// The second track reuses device 1 without closing it, and the time format is set again before
// each play.
TEST_F(SoundTest, CdDeviceServesTrackAfterTrack) {
  Start(kFull);
  ASSERT_EQ(sound->PlayTrack(7, -1), 0);
  ASSERT_EQ(sound->PlayTrack(2, -1), 0);
  EXPECT_EQ(media().calls(), (std::vector<std::string>{"open 1 CD", "timeformat 1 TMSF", CdPlay(1, 8),
                                                       "timeformat 1 TMSF", CdPlay(1, 10)}));
  media().ClearCalls();
  Pump();  // the first track's superseded notice is gone
  EXPECT_EQ(media().calls(), std::vector<std::string>{});
}

// The CD gets device 2 while the WAVE device is still open; only then is device 1 stopped and
// closed. The list is compared whole, so the repeated stop counts as well.
TEST_F(SoundTest, CdAfterWaveOpensTheCdFirst) {
  game.settings.player.CDPlay = 0;
  Start(kFull);
  ASSERT_EQ(sound->PlayTrack(5, -1), 0);
  game.settings.player.CDPlay = 1;
  media().ClearCalls();
  ASSERT_EQ(sound->PlayTrack(7, -1), 0);
  EXPECT_EQ(media().calls(), (std::vector<std::string>{"open 2 CD", "stop 1", "stop 1", "close 1",
                                                       "timeformat 2 TMSF", CdPlay(2, 8)}));
}

}  // namespace
}  // namespace sound_test
