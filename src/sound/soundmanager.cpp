// The sound manager's life, its device layer and the volume fade.
#include "sound/soundmanager.h"

#include <cstdio>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/messagequeue.h"
#include "scenario/processormessages.h"

namespace {

// Plays music and movies through one device each and fades the engine's volume on a worker thread.
// Create has to come first, because it makes the devices and the mixer; DestroyWindow takes them
// down in a fixed order. Each play call names this window for its notice, which returns through
// WindowProc to OnMciNotify and there restarts looping music or ends the movie. playingKind_ tells
// StopMusic, the notices and the status line which device counts.
const char* ModeText(std::uint32_t mode) {
  switch (mode) {
    case platform::MEDIA_MODE_NOT_READY: return SJIS("準備中");
    case platform::MEDIA_MODE_STOP: return SJIS("停止");
    case platform::MEDIA_MODE_PLAY: return SJIS("再生");
    case platform::MEDIA_MODE_RECORD: return SJIS("録音");
    case platform::MEDIA_MODE_SEEK: return SJIS("シーク");
    case platform::MEDIA_MODE_PAUSE: return SJIS("一時停止");
    case platform::MEDIA_MODE_OPEN: return SJIS("トレイオープン");
    default: return nullptr;
  }
}

}  // namespace

// Only stores its arguments: devices_ and mixer_ stay null until Create, so no device call may
// come earlier.
CSoundManager::CSoundManager(const EngineContext& context, platform::Window* owner, platform::Window* display,
                             platform::WindowSurface* movieSurface)
    : platform::Window(context.backend.queue()),
      context_(context),
      owner_(owner),
      display_(display),
      movieSurface_(movieSurface) {}

// Joins a running fade by way of DestroyWindow; destroying a std::thread that is still joinable
// would terminate the program.
CSoundManager::~CSoundManager() { DestroyWindow(); }

int CSoundManager::Create() {
  if (created_) return 1;
  platform::MediaSettings settings;
  settings.soundFont = context_.author.SoundFont;
  devices_ = context_.backend.CreateMediaDevices(settings);
  loopFlag_ = 1;
  playingKind_ = PLAYING_NOTHING;
  currentDeviceType_.reset();
  musicDevice_ = 0;
  movieDevice_ = 0;
  ListDevices();
  const AuthorSettings& author = context_.author;
  if (!author.MusicTrackList.empty()) LoadTrackList(SettingFolder(author.SoundDir) + author.MusicTrackList);
  mixer_ = std::make_unique<CMixerVolume>(devices_->driver());
  if (mixer_->usable()) startupVolume_ = mixer_->GetVolume();
  devices_->driver().SetGain(context_.comforts.MusicVolume);
  // The status line is the developer panel's; only debug mode shows the panel.
  if (author.IsDebugMode()) {
    SetBackgroundTimer(kStatusTimerId, kStatusTimerMs);
    statusTimer_ = true;
  }
  created_ = true;
  return 1;
}

void CSoundManager::DestroyWindow() {
  if (!created_) return;
  // Cleared first, so a repeated call returns at once and FadeOutVolume starts no new thread
  // during the teardown.
  created_ = false;
  if (statusTimer_) KillTimer(kStatusTimerId);
  statusTimer_ = false;
  if (playingKind_ != PLAYING_NOTHING) StopMusic();
  // StopMusic closes only the device that playingKind_ names. A music device left open while a
  // movie plays is closed here.
  if (musicDevice_ != 0) CloseDevice(musicDevice_);
  musicDevice_ = 0;
  if (movieDevice_ != 0) CloseDevice(movieDevice_);
  movieDevice_ = 0;
  // The fade must be gone before the volume it writes is restored and its object freed.
  StopFade();
  if (mixer_) {
    mixer_->SetVolume(startupVolume_);
    mixer_.reset();
  }
  // Goes after mixer_, which holds a reference to the driver obtained from these devices.
  devices_.reset();
  // Closing posted notifications; none may reach this window any more.
  queue().ForgetWindow(this);
  // Posted last, when the fade thread, the mixer and the devices are already gone.
  if (owner_ != nullptr) owner_->PostMessage(WM_SP_SOUNDMGR_DESTROYED, 0, 0);
}

void CSoundManager::ListDevices() {
  deviceList_.clear();
  std::uint32_t count = 0;
  if (const std::uint32_t error = devices_->DeviceCount(&count)) {
    ReportMciError(this, error, SITE_DEVICE_COUNT);
    return;
  }
  // Device numbers start at 1, so the count itself is the last one. A name that cannot be read
  // ends the listing but keeps the entries before it.
  for (std::uint32_t n = 1; n <= count; ++n) {
    std::string name;
    if (const std::uint32_t error = devices_->DeviceName(n, &name)) {
      ReportMciError(this, error, SITE_DEVICE_NAME);
      return;
    }
    deviceList_.push_back(std::to_string(n) + ":" + name.substr(0, 1023));
    if (context_.author.IsDebugMode()) Log("%s\n", deviceList_.back().c_str());
  }
}

int CSoundManager::OpenMusicDevice(const std::string& element, MediaType type) {
  // An open device of the same type is kept without looking at element, so switching to another
  // file of that type needs the old device closed first.
  if (type == currentDeviceType_ && musicDevice_ != 0) return 0;
  if (type == MediaType::Movie) return -1;
  platform::MediaOpenParams params;
  params.type = type;
  params.element = type == MediaType::CdAudio ? context_.author.CDDrive : element;
  std::uint16_t id = 0;
  if (const std::uint32_t error = devices_->Open(params, &id)) {
    ReportMciError(this, error, SITE_OPEN_MUSIC);
    return -1;
  }
  // The old device goes only after the new one has opened; a failed open leaves the current music
  // and its type untouched.
  if (musicDevice_ != 0) {
    StopDevice(musicDevice_);
    CloseDevice(musicDevice_);
  }
  currentDeviceType_ = type;
  musicDevice_ = id;
  return 0;
}

// Leaves musicDevice_ and movieDevice_ alone, so callers must zero or replace the member that held
// the number.
int CSoundManager::CloseDevice(std::uint16_t device) {
  devices_->Stop(device);
  devices_->Close(device);
  return 0;
}

int CSoundManager::StopDevice(std::uint16_t device) {
  if (device == 0) return 0;
  // A failed stop is reported but not returned, so callers go on to close the device.
  if (const std::uint32_t error = devices_->Stop(device)) ReportMciError(this, error, SITE_STOP_DEVICE);
  return 0;
}

std::uint32_t CSoundManager::GetTrackLength(std::uint16_t device, int track, TmsfPosition& position) {
  std::uint32_t msf = 0;
  const std::uint32_t error = devices_->TrackLength(device, track, &msf);
  if (error == 0) {
    // Minutes sit in the lowest byte, then seconds, then frames: 0x000A2D03 gives 3 minutes, 45
    // seconds, 10 frames. The track field is left for the caller to fill.
    position.minutes = static_cast<std::uint16_t>(msf & 0xFF);
    position.seconds = static_cast<std::uint16_t>((msf >> 8) & 0xFF);
    position.frames = static_cast<std::uint16_t>((msf >> 16) & 0xFF);
  }
  return error;
}

std::uint32_t CSoundManager::SetTimeFormatTmsf(std::uint16_t device) {
  return devices_->SetTimeFormat(device, platform::MediaTimeFormat::Tmsf);
}

std::uint32_t CSoundManager::GetDeviceMode(std::uint16_t device, std::uint32_t& mode) {
  std::uint32_t value = 0;
  const std::uint32_t error = devices_->Mode(device, &value);
  // Written on success only, so a caller's starting value survives an error.
  if (error == 0) mode = value;
  return error;
}

std::uint32_t CSoundManager::SendPlayRange(std::uint16_t device, const TmsfPosition& start, const TmsfPosition& end) {
  const std::uint32_t from = platform::PackTmsf(start);
  const std::uint32_t to = platform::PackTmsf(end);
  char text[64];
  std::snprintf(text, sizeof text, "start=%d(%08x) end=%d(%08x)", static_cast<int>(from), from, static_cast<int>(to), to);
  rangeLine_ = text;
  if (context_.author.IsDebugMode()) Log("%s\n", text);
  return devices_->Play(device, from, to, this);
}

std::uint32_t CSoundManager::PlayRange(std::uint16_t device, const TmsfPosition& start, const TmsfPosition& end) {
  // Remembered so that ReplayMusic can send the same range again when the track loops.
  startPosition_ = start;
  endPosition_ = end;
  return SendPlayRange(device, start, end);
}

int CSoundManager::PlayCdTrack(std::uint16_t device, int track) {
  TmsfPosition start;
  TmsfPosition end;
  // The length becomes the end position: for track 2 lasting 3:45, the range ends in track 2 at
  // 3:45. Returns -1 when the length cannot be read and -2 when play fails.
  if (GetTrackLength(device, track, end) != 0) return -1;
  SetTimeFormatTmsf(device);
  start.track = static_cast<std::uint16_t>(track);
  end.track = static_cast<std::uint16_t>(track);
  return PlayRange(device, start, end) != 0 ? -2 : 0;
}

int CSoundManager::ReplayMusic() {
  if (musicDevice_ == 0) return 0;
  std::uint32_t error;
  if (currentDeviceType_ == MediaType::CdAudio) {
    error = SendPlayRange(musicDevice_, startPosition_, endPosition_);
  } else if (currentDeviceType_ == MediaType::Wave || currentDeviceType_ == MediaType::Midi) {
    error = devices_->Play(musicDevice_, 0, std::nullopt, this);
  } else {
    // Reached when a movie was opened after the music, since currentDeviceType_ is shared by both
    // devices.
    return 0;
  }
  return error != 0 ? -1 : 0;
}

int CSoundManager::OpenMovieDevice(const std::string& path, MediaType type) {
  if (movieDevice_ != 0) {
    CloseDevice(movieDevice_);
    movieDevice_ = 0;
  }
  platform::MediaOpenParams params;
  params.type = MediaType::Movie;
  params.element = path;
  params.parent = display_;
  params.surface = movieSurface_;
  Log("VideoPlay:%s  Type:%08d\n", path.c_str(), static_cast<int>(type));
  std::uint16_t id = 0;
  if (const std::uint32_t error = devices_->Open(params, &id)) {
    Log("MCIError:%s\n", platform::MediaDevices::ErrorText(error).c_str());
    // Failure also returns 0; it shows in movieDevice_ staying 0, which makes PlayMovieDevice
    // return -1.
    return 0;
  }
  movieDevice_ = id;
  // The caller's type is only logged and remembered here; the device itself is opened as a movie
  // whatever it says.
  currentDeviceType_ = type;
  return 0;
}

int CSoundManager::PlayMovieDevice() {
  if (movieDevice_ == 0) return -1;
  std::uintptr_t window = 0;
  // The handle is not used further; the query serves as a check that the movie has a window before
  // it is placed.
  if (const std::uint32_t error = devices_->MovieWindow(movieDevice_, &window)) {
    ReportMciError(this, error, SITE_MOVIE_WINDOW);
    return -2;
  }
  devices_->PlaceMovieWindow(movieDevice_, 0, 0, 640, 480);
  if (const std::uint32_t error = devices_->Play(movieDevice_, 0, std::nullopt, this)) {
    ReportMciError(this, error, SITE_PLAY_MOVIE);
    return -3;
  }
  return 0;
}

int CSoundManager::StopMusic() {
  // Only the device of the current kind is closed; one of the other kind stays open.
  if (playingKind_ == PLAYING_MUSIC) {
    StopDevice(musicDevice_);
    CloseDevice(musicDevice_);
    musicDevice_ = 0;
  } else if (playingKind_ == PLAYING_MOVIE) {
    StopDevice(movieDevice_);
    CloseDevice(movieDevice_);
    movieDevice_ = 0;
  }
  playingKind_ = PLAYING_NOTHING;
  return 0;
}

int CSoundManager::OnMciNotify(platform::WPARAM, platform::LPARAM device) {
  if (playingKind_ == PLAYING_MUSIC && loopFlag_ != 0) ReplayMusic();
  // Only the movie device's own notice ends the movie: music may still report while it runs.
  if (playingKind_ == PLAYING_MOVIE && movieDevice_ != 0 && device == movieDevice_) {
    CloseDevice(movieDevice_);
    // With the number zeroed, a second notice fails the test above and WM_SP_MOVIE_DONE is not
    // posted twice. playingKind_ stays PLAYING_MOVIE until something else changes it.
    movieDevice_ = 0;
    if (owner_ != nullptr) owner_->PostMessage(WM_SP_MOVIE_DONE, 0, 0);
  }
  return 0;
}

void CSoundManager::ReportMciError(platform::Window*, std::uint32_t error, int site) {
  const std::string text = platform::MediaDevices::ErrorText(error).substr(0, 1023);
  if (owner_ != nullptr) Log(SJIS("MCIコントロールエラー(%d)：%s(%d)\n"), site, text.c_str(), static_cast<int>(error));
  // Our boxes are modal over the whole program, whichever window asks.
  context_.backend.boxes().Show(text, SJIS("MCIのエラー"), platform::MB_OK);
}

void CSoundManager::UpdateStatus() {
  // Starts from the old text, so a failed mode query or a mode without a name leaves the line as
  // it was.
  std::string line = statusLine_;
  if (playingKind_ == PLAYING_NOTHING) {
    line = SJIS("デバイス指定無し");
  } else if ((playingKind_ == PLAYING_MUSIC && musicDevice_ != 0) || (playingKind_ == PLAYING_MOVIE && movieDevice_ != 0)) {
    std::uint32_t mode = 0;
    const bool music = playingKind_ == PLAYING_MUSIC;
    if (GetDeviceMode(music ? musicDevice_ : movieDevice_, mode) == 0)
      if (const char* text = ModeText(mode)) line = std::string(music ? "Play MUSIC : " : "Play MOVIE : ") + text;
  } else {
    // A kind is set but its device number is 0, as after a movie's end notice has closed the
    // device.
    line = SJIS("ステータス異常");
  }
  // The timer comes every 250 ms; comparing first logs changes only.
  if (line != statusLine_) {
    statusLine_ = line;
    if (context_.author.IsDebugMode()) Log("%s\n", statusLine_.c_str());
  }
}

platform::LRESULT CSoundManager::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::MM_MCINOTIFY:
      return OnMciNotify(wParam, lParam);
    case platform::WM_TIMER:
      if (wParam == kStatusTimerId) UpdateStatus();
      return 0;
    default:
      return platform::Window::WindowProc(msg, wParam, lParam);
  }
}

int CSoundManager::FadeOutVolume() {
  if (!created_) return 0;
  // The old thread must be joined first: assigning to a joinable std::thread terminates the
  // program. Only then may fadeStop_ be cleared, or the old fade could miss its stop.
  StopFade();
  fadeDuration_ = kFadeDurationMs;
  fadeStop_ = false;
  fadeThread_ = std::thread([this] { RunFade(); });
  return 0;
}

void CSoundManager::ApplyMusicVolume() {
  if (devices_) devices_->driver().SetGain(context_.comforts.MusicVolume);
}

void CSoundManager::StopFade() {
  fadeStop_ = true;
  // Waits for roughly one step at most, as the worker checks the flag between sleeps. The volume
  // stays where the fade left it.
  if (fadeThread_.joinable()) fadeThread_.join();
}

void CSoundManager::RunFade() {
  if (!mixer_ || !mixer_->usable()) return;
  // Integer division drops a remainder: from 65535 the step is 1023, and after 63 steps 1086 is
  // left, which the final write of 0 removes. A startup volume below 64 gives step 0, so the level
  // holds until that write.
  const std::uint32_t step = startupVolume_ / kFadeSteps;
  // 3000 / 64 gives 46 ms, so the 63 sleeps take about 2.9 s.
  const std::uint32_t wait = fadeDuration_ / kFadeSteps;
  platform::Clock& clock = queue().clock();
  // A worker has no messages of its own to pump: it sleeps, looking for a stop between steps.
  for (std::uint32_t k = 1; k < kFadeSteps; ++k) {
    if (fadeStop_) return;
    mixer_->SetVolume(startupVolume_ - k * step);
    clock.SleepMs(wait);
  }
  // Checked again because a stop may have come during the last sleep.
  if (!fadeStop_) mixer_->SetVolume(0);
}
