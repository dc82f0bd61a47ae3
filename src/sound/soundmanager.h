// The sound manager: the hidden window that owns the music and movie devices, picks music by
// number and fades the engine's volume.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/enginecontext.h"
#include "platform/mediadevice.h"
#include "platform/window.h"
#include "scenario/musiccontrol.h"
#include "sound/mixervolume.h"
#include "sound/tracklist.h"

using platform::MediaType;
using platform::TmsfPosition;

class CSoundManager final : public platform::Window, public CMusicControl {
 public:
  // What plays.
  enum PlayingKind : int { PLAYING_NOTHING = 0, PLAYING_MUSIC = 1, PLAYING_MOVIE = 2 };

  // Error-report sites, telling the failing operation apart in the log.
  enum Site : int {
    SITE_OPEN_MUSIC = 396,
    SITE_MOVIE_WINDOW = 784,
    SITE_PLAY_MOVIE = 833,
    SITE_STOP_DEVICE = 854,
    SITE_DEVICE_COUNT = 1290,
    SITE_DEVICE_NAME = 1307,
  };

  static constexpr std::uint32_t kStatusTimerId = 1;
  static constexpr std::uint32_t kStatusTimerMs = 250;
  static constexpr std::uint32_t kFadeDurationMs = 3000;
  static constexpr int kFadeSteps = 64;

  // `owner` (the processor window) receives WM_SP_MOVIE_DONE and WM_SP_SOUNDMGR_DESTROYED;
  // `display` is the window a movie is shown in and `movieSurface` its picture, where the movie
  // device draws (none: movies only open as far as the device goes). All outlive this object. The
  // settings, the media devices and the boxes come from `context`; the window lives on its queue.
  CSoundManager(const EngineContext& context, platform::Window* owner, platform::Window* display,
                platform::WindowSurface* movieSurface = nullptr);
  ~CSoundManager() override;

  // The dialog's initialisation: devices, track list, volume, status timer. 1 on success.
  int Create();
  // The destruction sequence; harmless when already done.
  void DestroyWindow();
  bool IsWindow() const { return created_; }

  // ---- device layer ----
  int OpenMusicDevice(const std::string& element, MediaType type);
  int CloseDevice(std::uint16_t device);
  int StopDevice(std::uint16_t device);
  std::uint32_t GetTrackLength(std::uint16_t device, int track, TmsfPosition& position);
  std::uint32_t SetTimeFormatTmsf(std::uint16_t device);
  std::uint32_t GetDeviceMode(std::uint16_t device, std::uint32_t& mode);
  std::uint32_t PlayRange(std::uint16_t device, const TmsfPosition& start, const TmsfPosition& end);
  int PlayCdTrack(std::uint16_t device, int track);
  int ReplayMusic();
  int OpenMovieDevice(const std::string& path, MediaType type);
  int PlayMovieDevice();
  int OnMciNotify(platform::WPARAM flags, platform::LPARAM device);
  void ReportMciError(platform::Window* owner, std::uint32_t error, int site);

  // ---- music selection ----
  // 1 when the file was read (even without an entry), 0 when it cannot be opened.
  int LoadTrackList(const std::string& path);
  int PlayTrack(int number, int mode) override;
  int StopMusic() override;
  int GetLoopFlag() const override { return loopFlag_; }
  void SetLoopFlag(int flag) override { loopFlag_ = flag; }
  int PlayMovieFile(const std::string& fileName) override;

  // ---- volume ----
  // Lowers the engine's volume to silence over 3 s on a worker thread; returns 0 at once.
  int FadeOutVolume();
  // Puts the player's music volume of the comforts on top of the engine's volume (Create does).
  void ApplyMusicVolume();

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // ---- state, for the developer panel and tests ----
  int playingKind() const { return playingKind_; }
  std::uint16_t musicDevice() const { return musicDevice_; }
  std::uint16_t movieDevice() const { return movieDevice_; }
  // The kind of the device opened last; none before the first.
  std::optional<MediaType> currentDeviceType() const { return currentDeviceType_; }
  bool trackListLoaded() const { return trackListLoaded_; }
  const std::vector<MusicTrack>& trackList() const { return trackList_; }
  std::uint32_t startupVolume() const { return startupVolume_; }
  const std::string& statusLine() const { return statusLine_; }
  const std::string& rangeLine() const { return rangeLine_; }
  const std::vector<std::string>& deviceList() const { return deviceList_; }
  platform::MediaDevices& devices() { return *devices_; }

 private:
  // The music that PlayTrack chose now plays: kind music, old notifications gone.
  int MusicStarted();
  int PlayCdFallback(int number);
  // Closes the music device if one is open; afterwards there is none.
  void CloseMusicDevice();
  // Opens the file as a music device of `type` and starts it; false when it cannot be opened.
  bool PlayMusicFile(const std::string& file, MediaType type);
  std::uint32_t SendPlayRange(std::uint16_t device, const TmsfPosition& start, const TmsfPosition& end);
  void ListDevices();
  void UpdateStatus();
  void StopFade();
  void RunFade();

  const EngineContext context_;
  platform::Window* owner_;
  platform::Window* display_;
  platform::WindowSurface* movieSurface_;
  std::unique_ptr<platform::MediaDevices> devices_;
  std::unique_ptr<CMixerVolume> mixer_;
  std::uint32_t startupVolume_ = 0;
  std::uint32_t fadeDuration_ = kFadeDurationMs;
  std::thread fadeThread_;
  std::atomic<bool> fadeStop_{false};
  int playingKind_ = PLAYING_NOTHING;
  bool statusTimer_ = false;
  int loopFlag_ = 1;
  bool trackListLoaded_ = false;
  std::vector<MusicTrack> trackList_;
  std::uint16_t musicDevice_ = 0;
  std::uint16_t movieDevice_ = 0;
  TmsfPosition startPosition_;
  TmsfPosition endPosition_;
  std::optional<MediaType> currentDeviceType_;
  bool created_ = false;
  // The developer panel, kept as text: in debug mode its changes go to the log.
  std::string statusLine_;
  std::string rangeLine_;
  std::vector<std::string> deviceList_;
};
