// Music by number: the track list, the CD → WAVE → MIDI order and the CD fallback; the movie file.
#include "sound/soundmanager.h"

#include "app/engineapp.h"
#include "common/moviepath.h"
#include "common/utilities.h"
#include "platform/messagequeue.h"

int CSoundManager::LoadTrackList(const std::string& path) {
  trackList_.clear();
  if (!ReadMusicTrackList(path, trackList_)) return 0;
  trackListLoaded_ = true;
  return 1;
}

int CSoundManager::MusicStarted() {
  playingKind_ = PLAYING_MUSIC;
  // Any notice restarts music: those of the device just replaced must not restart the new piece.
  queue().Remove(this, platform::MM_MCINOTIFY, platform::MM_MCINOTIFY);
  return 0;
}

void CSoundManager::CloseMusicDevice() {
  if (musicDevice_ != 0) CloseDevice(musicDevice_);
  musicDevice_ = 0;
}

bool CSoundManager::PlayMusicFile(const std::string& file, int type) {
  CloseMusicDevice();
  if (OpenMusicDevice(theApp().SoundDir + file, type) != 0) {
    CloseMusicDevice();
    return false;
  }
  ReplayMusic();
  return true;
}

int CSoundManager::PlayCdFallback(int number) {
  if (OpenMusicDevice("", MEDIA_DEVICE_CDAUDIO) != 0) return -1;
  if (PlayCdTrack(musicDevice_, number + 1) != 0) {
    CloseMusicDevice();
    return -2;
  }
  return MusicStarted();
}

int CSoundManager::PlayTrack(int number, int) {
  const CEngineApp& app = theApp();
  if (!trackListLoaded_) return app.CDPlay != 0 ? PlayCdFallback(number) : 0;
  const MusicTrack* track = FindMusicTrack(trackList_, number);
  if (track == nullptr) return PlayCdFallback(number);

  if ((track->sources & MusicTrack::SOURCE_CD) != 0 && app.CDPlay != 0) {
    if (OpenMusicDevice("", MEDIA_DEVICE_CDAUDIO) != 0) return -1;
    if (PlayCdTrack(musicDevice_, track->cdTrack) == 0) return MusicStarted();
    CloseMusicDevice();
  }
  if ((track->sources & MusicTrack::SOURCE_WAVE) != 0 && app.WAVEPlay != 0 &&
      PlayMusicFile(track->waveFile, MEDIA_DEVICE_WAVE))
    return MusicStarted();
  if ((track->sources & MusicTrack::SOURCE_MIDI) != 0 && app.MIDIPlay != 0 &&
      PlayMusicFile(track->midiFile, MEDIA_DEVICE_MIDI))
    return MusicStarted();
  return -1;
}

int CSoundManager::PlayMovieFile(const std::string& fileName) {
  const std::string path = MoviePath(fileName, theApp().GraphicsDir);
  OpenMovieDevice(path, MEDIA_DEVICE_MOVIE);
  if (PlayMovieDevice() != 0) {
    CloseDevice(movieDevice_);
    movieDevice_ = 0;
    return -2;
  }
  playingKind_ = PLAYING_MOVIE;
  return 0;
}
