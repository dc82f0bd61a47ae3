// The SDL devices really sound: WAVE, MIDI and CD tracks (CUE/BIN and a track folder) rendered
// through SDL's disk audio driver, looping, stopping, one notice per play, and bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/log.h"
#include "common/sjis.h"
#include "platform/null/nullbackend.h"
#include "platform/sdl/sdlmediadriver.h"
#include "soundfixture.h"

// FluidSynth renders with OpenMP, whose uninstrumented runtime ThreadSanitizer cannot follow.
extern "C" const char* __tsan_default_suppressions() { return "race:libgomp.so.1\ncalled_from_lib:libgomp.so.1\n"; }

namespace sound_test {
namespace {

// Frames per second of the tones made here and of the rendered file. With 16-bit stereo a frame is
// 4 bytes, so a second takes 176400 bytes.
constexpr int kRate = 44100;

// The null backend for everything but the media devices, which are SDL's.
class SdlMediaBackend final : public platform::Backend {
 public:
  platform::Clock& clock() override { return null.clock(); }
  platform::MessageQueue& queue() override { return null.queue(); }
  platform::MessageBoxes& boxes() override { return null.boxes(); }
  bool ChangeDisplayMode(std::uint32_t mode) override { return null.ChangeDisplayMode(mode); }
  void BringToFront() override {}
  std::unique_ptr<platform::WindowSurface> CreateWindowSurface() override { return null.CreateWindowSurface(); }
  // The folder list is read at each call, so a test that changes soundFontFolders must do it
  // before the devices are created.
  std::unique_ptr<platform::MediaDevices> CreateMediaDevices(const platform::MediaSettings& settings) override {
    return std::make_unique<platform::MediaDevices>(platform::CreateSdlMediaDriver(settings, soundFontFolders));
  }
  std::unique_ptr<platform::MoviePlayer> CreateMoviePlayer(platform::WindowSurface& surface) override {
    return null.CreateMoviePlayer(surface);
  }
  platform::NullBackend null;
  std::vector<std::string> soundFontFolders = platform::DefaultSoundFontFolders();
};

// Low byte first, as WAVE files need: 0x1234 becomes 34 12. Masking keeps the two's complement
// form of negative samples, so -2 becomes FE FF.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }

// 16-bit stereo PCM of a sine tone.
std::string Tone(double seconds, double hz) {
  std::string pcm;
  const int frames = static_cast<int>(seconds * kRate);
  for (int i = 0; i < frames; ++i) {
    // A peak of 8000 stays far from clipping and far above the level of 64 that Analyse takes for
    // silence. The volume test also relies on this number.
    const int v = static_cast<int>(std::lround(8000 * std::sin(2 * M_PI * hz * i / kRate)));
    pcm += Le16(v) + Le16(v);
  }
  return pcm;
}

// The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and 8
// for the data header make the 36 added to the samples.
std::string Wave(const std::string& pcm) {
  return "RIFF" + Le32(static_cast<std::uint32_t>(36 + pcm.size())) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(2) +
         Le32(kRate) + Le32(kRate * 4) + Le16(4) + Le16(16) + "data" + Le32(static_cast<std::uint32_t>(pcm.size())) + pcm;
}

// One piano C4 for a quarter note at 120 bpm: half a second.
std::string Midi() {
  // The lengths are given explicitly because the strings hold zero bytes, at which a plain C
  // string would end.
  const std::string track = std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x64", 4) +
                            std::string("\x60\x80\x3C\x40", 4) + std::string("\x00\xFF\x2F\x00", 4);
  // The track's length is written as three zero bytes and one character, which works only below
  // 256 bytes; the events above take 15.
  return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk" + std::string("\0\0\0", 3) +
         static_cast<char>(track.size()) + track;
}

// Non-silent stretches of a rendered file, in frames.
struct Rendered {
  std::string bytes;
  std::vector<std::pair<long, long>> runs;  // [first, last] frames holding sound
  long frames() const { return static_cast<long>(bytes.size() / 4); }
  // Both ends of a run count, so {0, 99} and {200, 299} give 200. Short silences inside a run are
  // included.
  long sounding() const {
    long n = 0;
    for (auto [a, b] : runs) n += b - a + 1;
    return n;
  }
};

// Reads the file as 16-bit little-endian stereo and collects its sounding stretches. A file that
// cannot be opened gives no bytes and no runs.
Rendered Analyse(const std::string& path) {
  Rendered r;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  r.bytes = s.str();
  // A run ends after 20 ms of silence; a sine crosses zero far more often than that.
  const long gap = kRate / 50;
  // Starting at -883 makes even frame 0 lie more than the 882-frame gap after it, so the first
  // sounding frame opens a run. Otherwise runs.back() could be called on an empty list.
  long last = -gap - 1;
  for (long f = 0; f < r.frames(); ++f) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.bytes.data() + f * 4);
    const int l = static_cast<std::int16_t>(p[0] | p[1] << 8);
    const int rr = static_cast<std::int16_t>(p[2] | p[3] << 8);
    // A frame is silent only if both channels are below 64. Skipping it leaves `last` alone, so
    // the gap is measured from the last audible frame: after frame 100, frame 982 extends the run
    // and frame 983 starts a new one.
    if (std::abs(l) < 64 && std::abs(rr) < 64) continue;
    if (f - last > gap) r.runs.push_back({f, f});
    r.runs.back().second = f;
    last = f;
  }
  return r;
}

class SdlSoundTest : public ::testing::Test {
 protected:
  // The variables must be set before SDL opens its audio device. They belong to the process, so
  // each test sets them afresh, with an output file in its own folder.
  SdlSoundTest() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Waiting one millisecond per buffer lets the disk driver render faster than real time.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    output = folder.native() + "/out.raw";
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    settings.author.SoundDir = folder.engine() + "snd\\";
    settings.player.CDPlay = 0;
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
  }
  ~SdlSoundTest() override {
    // The manager goes before the log is cleared, so whatever it logs while closing does not reach
    // the next test.
    sound.reset();
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  void Start(const std::string& trackList, int loop) {
    folder.Write("snd/tracks.txt", trackList);
    settings.author.MusicTrackList = "tracks.txt";
    sound = std::make_unique<CSoundManager>(MakeEngineContext(settings, backend), &owner, nullptr);
    ASSERT_EQ(sound->Create(), 1);
    sound->SetLoopFlag(loop);
  }

  // Looks in real time until `done` or ten seconds.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The same, pumping the engine's queue before each look.
  bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
      PumpBounded(backend.queue());
      return done();
    });
  }
  bool Playing() {
    std::uint32_t mode = 0;
    return sound->musicDevice() != 0 && sound->GetDeviceMode(sound->musicDevice(), mode) == 0 &&
           mode == platform::MEDIA_MODE_PLAY;
  }
  long RenderedFrames() const {
    std::ifstream in(output, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) / 4 : 0;
  }
  // Plays music 1 once and returns what was rendered.
  Rendered PlayOnce() {
    EXPECT_EQ(sound->PlayTrack(1, -1), 0);
    EXPECT_TRUE(PumpUntil([&] { return !Playing(); }));
    sound.reset();  // closes the audio device, which completes the file
    return Analyse(output);
  }

  // The order matters: folder and settings refer into game, owner uses the backend's queue, and
  // sound holds the address of owner.
  testing_support::GameFolder game;
  testing_support::TempFolder& folder = game.folder;
  Settings& settings = game.settings;
  SdlMediaBackend backend;
  RecordingWindow owner{backend.queue()};
  std::unique_ptr<CSoundManager> sound;
  std::string output;
};

// The assertion leaves just this helper, which is enough to keep runs[0] from being read when
// there is none. A tolerance of 0.01 seconds allows 441 frames.
void ExpectOneRun(const Rendered& r, double seconds, double tolerance) {
  ASSERT_EQ(r.runs.size(), 1u) << "sounding stretches";
  EXPECT_NEAR((r.runs[0].second - r.runs[0].first + 1) / double{kRate}, seconds, tolerance);
}

TEST_F(SdlSoundTest, WavePieceSounds) {
  folder.Write("snd/tone.wav", Wave(Tone(0.5, 440)));
  Start("1=0,tone.wav\n", 0);
  ExpectOneRun(PlayOnce(), 0.5, 0.01);
}

TEST_F(SdlSoundTest, MidiPieceSounds) {
  // The driver needs a sound font to render MIDI, so without one there is nothing to measure.
  if (platform::FindSoundFont("", platform::DefaultSoundFontFolders()).empty()) GTEST_SKIP() << "no sound font installed";
  folder.Write("snd/note.mid", Midi());
  Start("1=0,\"\",note.mid\n", 0);
  const Rendered r = PlayOnce();
  ASSERT_FALSE(r.runs.empty());
  // A struck note fades at a rate that depends on the font, so the total sounding time is checked
  // within wide limits instead of one exact run.
  const double seconds = r.sounding() / double{kRate};
  EXPECT_GT(seconds, 0.3);
  EXPECT_LT(seconds, 3.0);
}

TEST_F(SdlSoundTest, CueBinTrackSoundsBitExactToItsOwnEnd) {
  // CD audio has 75 sectors a second, so one second is 75 * 2352 = 176400 bytes and track 2 begins
  // at 00:01:00 in the cue sheet.
  const std::string first = Tone(1.0, 440);   // 75 sectors of 2352 bytes
  const std::string second = Tone(1.6, 880);  // 120 sectors
  folder.Write("cd/disc.bin", first + second);
  folder.Write("cd/disc.cue",
               "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
  settings.author.CDDrive = folder.engine() + "cd\\disc.cue";
  settings.player.CDPlay = 1;
  // In real time: the sectors are read ahead for a listener, not for a disk writer racing ahead.
  unsetenv("SDL_DISKAUDIODELAY");
  Start("1=1\n", 0);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  TmsfPosition length;
  EXPECT_EQ(sound->GetTrackLength(sound->musicDevice(), 2, length), 0u);
  // Minutes, seconds and frames are packed into one number: 120 sectors are 1 second and 45
  // frames, hence 145. Track 2 ends with the file, track 1 where track 2 begins, hence 100.
  EXPECT_EQ(length.minutes * 10000 + length.seconds * 100 + length.frames, 145);
  EXPECT_EQ(sound->GetTrackLength(sound->musicDevice(), 1, length), 0u);
  EXPECT_EQ(length.minutes * 10000 + length.seconds * 100 + length.frames, 100);
  ASSERT_TRUE(PumpUntil([&] { return !Playing(); }));
  sound.reset();
  const Rendered r = Analyse(output);
  // Track 1 from its first frame to its length, its samples unchanged, and not on into track 2.
  ExpectOneRun(r, 1.0, 0.01);
  // Compares 10000 frames byte for byte, leaving out the first frame, which is zero in any sine.
  // Finding the second tone would mean that play ran on; a shorter overrun shows in the run length
  // above.
  EXPECT_NE(r.bytes.find(first.substr(4, 40000)), std::string::npos);
  EXPECT_EQ(r.bytes.find(second.substr(4, 40000)), std::string::npos);
}

TEST_F(SdlSoundTest, TrackFolderSounds) {
  // The differing lengths show which file was played, and the differing letter case must not keep
  // track 2 from being found.
  folder.Write("cd/Track02.WAV", Wave(Tone(0.6, 660)));
  folder.Write("cd/track03.wav", Wave(Tone(0.2, 660)));
  settings.author.CDDrive = folder.engine() + "cd";
  settings.player.CDPlay = 1;
  Start("1=2\n", 0);
  ExpectOneRun(PlayOnce(), 0.6, 0.01);
}

TEST_F(SdlSoundTest, LoopRepeatsAndStopStaysSilent) {
  folder.Write("snd/tone.wav", Wave(Tone(0.2, 440)));
  Start("1=0,tone.wav\n", 1);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  // Three soundings: the piece came back twice, however slowly this machine runs.
  int calls = 0;
  // Analyse reads the whole file, so it runs on every twentieth poll only. Repeats count as
  // separate runs when more than 20 ms of silence lies between them.
  ASSERT_TRUE(PumpUntil([&] { return ++calls % 20 == 0 && Analyse(output).runs.size() >= 3; }));
  sound->StopMusic();
  const long stoppedAt = RenderedFrames();
  // The device goes on writing silence after the stop; waiting for more than a second of it gives
  // an unwanted repeat time to show up.
  ASSERT_TRUE(PumpUntil([&] { return RenderedFrames() - stoppedAt > kRate; }));
  sound.reset();
  const Rendered r = Analyse(output);
  ASSERT_GE(r.runs.size(), 3u) << "the piece repeated";
  // What the device had buffered may still come out; nothing starts after it.
  for (auto [a, b] : r.runs) EXPECT_LT(a, stoppedAt + kRate / 4);
  EXPECT_LT(r.runs.back().second, stoppedAt + kRate / 4);
}

// Looks at both channels alike, and the `i + 1` bound ignores an odd last byte.
int Peak(const Rendered& r) {
  int peak = 0;
  for (std::size_t i = 0; i + 1 < r.bytes.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(static_cast<unsigned char>(r.bytes[i]) |
                                                             static_cast<unsigned char>(r.bytes[i + 1]) << 8)));
  return peak;
}

// The engine's volume, and the player's gain over it, scale what the program plays, file and CD
// alike.
TEST_F(SdlSoundTest, VolumeAndThePlayersGainScaleFilesAndCdTracks) {
  folder.Write("snd/tone.wav", Wave(Tone(0.3, 440)));
  folder.Write("cd/track02.wav", Wave(Tone(0.3, 440)));
  folder.Write("cd/disc.bin", Tone(1.0, 440) + Tone(0.4, 440));
  folder.Write("cd/disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
  struct Case {
    const char* drive;
    std::uint16_t volume;
    int gain;
  };
  for (const Case& c : {Case{"", 0x8000, 100}, Case{"", 0xFFFF, 50}, Case{"cd\\", 0x8000, 100}, Case{"cd\\", 0xFFFF, 50},
                        Case{"cd\\disc.cue", 0x8000, 100}, Case{"cd\\disc.cue", 0xFFFF, 50}}) {
    SCOPED_TRACE(std::string(c.drive) + " gain " + std::to_string(c.gain));
    const char* drive = c.drive;
    settings.author.CDDrive = *drive ? folder.engine() + drive : "";
    settings.player.CDPlay = *drive ? 1 : 0;
    settings.comforts.MusicVolume = c.gain;
    Start(*drive ? "1=2\n" : "1=0,tone.wav\n", 0);
    sound->devices().driver().SetVolume(c.volume);
    std::uint16_t read = 0;
    EXPECT_TRUE(sound->devices().driver().Volume(&read));
    EXPECT_EQ(read, c.volume);  // the gain never shows in the engine's volume
    const int peak = Peak(PlayOnce());
    EXPECT_GT(peak, 3800);
    EXPECT_LT(peak, 4200);
  }
}

TEST_F(SdlSoundTest, OldDevicesNoticeNeverRestartsTheNewPiece) {
  const std::string b = Tone(0.5, 880);
  folder.Write("snd/a.wav", Wave(Tone(0.15, 440)));
  folder.Write("snd/b.wav", Wave(b));
  Start("1=0,a.wav\n2=0,b.wav\n", 1);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  // A ends while nobody pumps: its notice waits in the queue when B starts.
  platform::Message notice;
  ASSERT_TRUE(WaitUntil([&] { return backend.queue().Peek(&notice, sound.get(), platform::MM_MCINOTIFY, platform::MM_MCINOTIFY, false); }));
  ASSERT_EQ(sound->PlayTrack(2, -1), 0);
  // Once B sounds, a restart shows in what is rendered.
  int calls = 0;
  ASSERT_TRUE(WaitUntil([&] { return ++calls % 5 == 0 && Analyse(output).runs.size() >= 2; }));
  PumpBounded(backend.queue());
  sound->SetLoopFlag(0);
  ASSERT_TRUE(PumpUntil([&] { return !Playing(); }));
  sound.reset();
  const Rendered r = Analyse(output);
  // B's first sounding is the whole piece, sample for sample. On a slow machine B may have ended
  // and been looped by its own notice before the pump: that repeat comes after it and is no fault.
  ASSERT_GE(r.runs.size(), 2u);
  const std::size_t first = r.bytes.find(b.substr(0, 4000));
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.bytes.compare(first, b.size(), b), 0) << "B was restarted while it played";
}

// The fade runs on its own thread against the real mixer while music plays and is stopped.
TEST_F(SdlSoundTest, FadeDuringPlayAndDestructionIsClean) {
  folder.Write("snd/tone.wav", Wave(Tone(0.3, 440)));
  Start("1=0,tone.wav\n", 1);
  ASSERT_EQ(sound->PlayTrack(1, -1), 0);
  sound->FadeOutVolume();
  // Starts nonzero, so the wait can end only on a volume of 0 that the driver reported.
  std::uint16_t volume = 1;
  EXPECT_TRUE(PumpUntil([&] { return sound->devices().driver().Volume(&volume) && volume == 0; }));
  sound->StopMusic();
  // This fade may still be running when the manager is destroyed on the next line, so destruction
  // has to cope with the thread.
  sound->FadeOutVolume();
  sound.reset();
}

// The rule the sound manager relies on, on the real library threads: one notice per play.
class NoticeWindow final : public platform::Window {
 public:
  using platform::Window::Window;
  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM w, platform::LPARAM) override {
    if (msg == platform::MM_MCINOTIFY) codes.push_back(w);
    return 0;
  }
  std::vector<platform::WPARAM> codes;
};

TEST_F(SdlSoundTest, OneNoticePerPlayFromTheAudioThread) {
  // Ten seconds keep even the disk writer busy for a good part of a second: a play from the start
  // is still running when the test stops it, however late the test gets there.
  folder.Write("snd/tone.wav", Wave(Tone(10.0, 440)));
  NoticeWindow window(backend.queue());
  platform::MediaDevices devices(platform::CreateSdlMediaDriver({}));
  std::uint16_t id = 0;
  ASSERT_EQ(devices.Open({platform::MediaType::Wave, folder.engine() + "snd\\tone.wav"}, &id), 0u);
  ASSERT_EQ(devices.Play(id, 0, std::nullopt, &window), 0u);
  ASSERT_EQ(devices.Play(id, 9900, std::nullopt, &window), 0u);  // its last tenth of a second: it ends
  ASSERT_TRUE(PumpUntil([&] { return window.codes.size() >= 2; }));
  ASSERT_EQ(devices.Play(id, 0, std::nullopt, &window), 0u);
  ASSERT_EQ(devices.Stop(id), 0u);
  const long at = RenderedFrames();
  PumpUntil([&] { return RenderedFrames() - at > kRate / 2; });
  EXPECT_EQ(window.codes, (std::vector<platform::WPARAM>{platform::MEDIA_NOTIFY_SUPERSEDED, platform::MEDIA_NOTIFY_SUCCESSFUL,
                                                          platform::MEDIA_NOTIFY_ABORTED}));
}

TEST_F(SdlSoundTest, BadInputIsLoggedAndTheStoryGoesOn) {
  folder.Write("snd/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
  folder.Write("snd/tone.wav", Wave(Tone(0.1, 440)));
  folder.Write("snd/note.mid", Midi());
  // With this file absent and the folder list emptied, the MIDI piece has no font to use, whatever
  // the machine has installed.
  settings.author.SoundFont = "none.sf2";
  backend.soundFontFolders.clear();  // as on a machine without any sound font
  settings.author.DebugMode = 1;
  Start("1=0,broken.wav\n2=0,missing.wav\n3=0,\"\",note.mid\n4=0,tone.wav\n", 0);
  // Drops what Start logged, so the text can be compared whole with the three failure lines, in
  // the order of the plays.
  CLogPane::Instance().Clear();
  EXPECT_EQ(sound->PlayTrack(1, -1), -1);
  EXPECT_EQ(sound->PlayTrack(2, -1), -1);
  EXPECT_EQ(sound->PlayTrack(3, -1), -1);
  const auto line = [](std::uint32_t code) {
    return SjisFromUtf8("MCIコントロールエラー(396)：") + platform::MediaDevices::ErrorText(code) + "(" +
           std::to_string(code) + ")\r\n";
  };
  EXPECT_EQ(CLogPane::Instance().text(), line(platform::MEDIAERR_INVALID_FILE) + line(platform::MEDIAERR_FILE_NOT_FOUND) +
                                             line(platform::MEDIAERR_NO_SOUNDFONT));
  EXPECT_EQ(backend.null.recordedBoxes().shown().size(), 3u);
  EXPECT_EQ(sound->PlayTrack(4, -1), 0);
}

TEST_F(SdlSoundTest, NoDriveNoImageIsAFailedOpen) {
  // No drive is configured for the first play, so a real one in the machine could be opened and
  // change the result.
  if (std::ifstream("/dev/sr0") || std::ifstream("/dev/cdrom")) GTEST_SKIP() << "this machine has a CD drive";
  settings.player.CDPlay = 1;
  Start("", 0);
  EXPECT_EQ(sound->PlayTrack(3, -1), -1);
  // The manager is not started again: the drive setting is expected to be read at each attempt.
  settings.author.CDDrive = folder.engine() + "cd\\missing.cue";
  EXPECT_EQ(sound->PlayTrack(3, -1), -1);
  folder.Write("cd/garbage.cue", std::string(3000, '\x81'));
  settings.author.CDDrive = folder.engine() + "cd\\garbage.cue";
  EXPECT_EQ(sound->PlayTrack(3, -1), -1);
  EXPECT_EQ(backend.null.recordedBoxes().shown().size(), 3u);
  EXPECT_EQ(sound->musicDevice(), 0);
}

TEST(SdlMediaDriver, MissingSoundFontIsReported) {
  testing_support::TempFolder folder;
  folder.Write("note.mid", Midi());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder.native() + "/out.raw").c_str(), 1);
  platform::MediaSettings settings;
  settings.soundFont = folder.engine() + "none.sf2";
  platform::MediaDevices devices(platform::CreateSdlMediaDriver(settings, {folder.native()}));
  std::uint16_t id = 0;
  EXPECT_EQ(devices.Open({platform::MediaType::Midi, folder.engine() + "note.mid"}, &id), platform::MEDIAERR_NO_SOUNDFONT);
  EXPECT_EQ(platform::FindSoundFont(settings.soundFont, {folder.native()}), "");
  // One byte is enough, since the search goes by file name. b.sf2 is written first, yet a.sf2 must
  // be chosen, so the order of creation does not decide.
  folder.Write("b.sf2", "x");
  folder.Write("a.sf2", "x");
  EXPECT_EQ(platform::FindSoundFont(settings.soundFont, {folder.native()}), folder.native() + "/a.sf2");
  // A configured font that exists wins over the folder's a.sf2, and its engine path comes back in
  // native form.
  EXPECT_EQ(platform::FindSoundFont(folder.engine() + "b.sf2", {folder.native()}), folder.native() + "/b.sf2");
}

}  // namespace
}  // namespace sound_test
