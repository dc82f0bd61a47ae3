// What the processor asks of the sound manager: music by number, stop, looping and movies.
#pragma once

#include <cstdint>
#include <string>

// The music numbers a script may name (&SOUND); a save's track is held to the same range.
inline constexpr bool IsMusicTrackNumber(std::int32_t n) { return n >= 0 && n <= 99; }

// Implemented by CSoundManager. Called on the UI thread; completions come back as messages.
class CMusicControl {
 public:
  virtual ~CMusicControl() = default;

  // Plays music number 0..99 (a CD track, WAVE or MIDI file). `mode` is -1 from the script,
  // 2 when a saved game is restored; it does not change what plays. 0 started (or nothing to
  // do), -1 or -2 failed.
  virtual int PlayTrack(int number, int mode) = 0;
  // Stops whatever plays, music or movie. 0 success, non-zero failure.
  virtual int StopMusic() = 0;
  // Loop flag: while 1 a piece starts again when it ends. 1 from the start.
  virtual int GetLoopFlag() const = 0;
  virtual void SetLoopFlag(int flag) = 0;
  // Plays a movie through a media device; 0 when it runs, -2 when it cannot be played.
  // WM_SP_MOVIE_DONE follows its end.
  virtual int PlayMovieFile(const std::string& fileName) = 0;
};
