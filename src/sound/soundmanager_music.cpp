// Music by number: the track list, the CD → WAVE → MIDI order and the CD fallback; the movie file.
#include "sound/soundmanager.h"

#include "common/moviepath.h"
#include "common/utilities.h"
#include "platform/messagequeue.h"

// Keeps at most one piece of music going, in musicDevice_, and can start a movie in a device of
// its own. PlayTrack looks the number up in the loaded list and tries each source that both the
// entry and the player's settings allow. A source that plays ends in MusicStarted; one that opens
// but does not play has its device closed before the next is tried. Until LoadTrackList has
// succeeded, only the CD fallback is left.
int CSoundManager::LoadTrackList(const std::string& path) {
  // Reading appends and the first line for a number wins, so entries kept from an earlier list
  // would hide the new ones.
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
  // Zero stands for no open device, so a second call does nothing.
  musicDevice_ = 0;
}

bool CSoundManager::PlayMusicFile(const std::string& file, MediaType type) {
  CloseMusicDevice();
  if (OpenMusicDevice(context_.author.SoundDir + file, type) != 0) {
    CloseMusicDevice();
    return false;
  }
  ReplayMusic();
  return true;
}

int CSoundManager::PlayCdFallback(int number) {
  if (OpenMusicDevice("", MediaType::CdAudio) != 0) return -1;
  // Without an entry, music number 1 is CD track 2.
  if (PlayCdTrack(musicDevice_, number + 1) != 0) {
    CloseMusicDevice();
    return -2;
  }
  return MusicStarted();
}

int CSoundManager::PlayTrack(int number, int) {
  if (!trackListLoaded_) return context_.player.CDPlay != 0 ? PlayCdFallback(number) : 0;
  const MusicTrack* track = FindMusicTrack(trackList_, number);
  if (track == nullptr) return PlayCdFallback(number);

  if ((track->sources & MusicTrack::SOURCE_CD) != 0 && context_.player.CDPlay != 0) {
    if (OpenMusicDevice("", MediaType::CdAudio) != 0) return -1;
    if (PlayCdTrack(musicDevice_, track->cdTrack) == 0) return MusicStarted();
    CloseMusicDevice();
  }
  if ((track->sources & MusicTrack::SOURCE_WAVE) != 0 && context_.player.WAVEPlay != 0 &&
      PlayMusicFile(track->waveFile, MediaType::Wave))
    return MusicStarted();
  if ((track->sources & MusicTrack::SOURCE_MIDI) != 0 && context_.player.MIDIPlay != 0 &&
      PlayMusicFile(track->midiFile, MediaType::Midi))
    return MusicStarted();
  return -1;
}

int CSoundManager::PlayMovieFile(const std::string& fileName) {
  const std::string path = MoviePath(fileName, context_.author.GraphicsDir);
  OpenMovieDevice(path, MediaType::Movie);
  if (PlayMovieDevice() != 0) {
    CloseDevice(movieDevice_);
    // After a failed start playingKind_ keeps its old value, since it is set only once the movie
    // plays.
    movieDevice_ = 0;
    return -2;
  }
  playingKind_ = PLAYING_MOVIE;
  return 0;
}
