// SDL2_mixer's one music stream, shared by every SDL media device: opened on first need.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/movie/movieplayback.h"

namespace platform {

// Output is 44.1 kHz, signed 16-bit little-endian stereo: CD audio goes out as it is read.
class SdlAudio {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // Raw PCM in the output format, pulled by the audio thread.
  class Stream {
   public:
    virtual ~Stream() = default;
    // Fills up to `bytes`; returns how many were written. Fewer than asked means the end.
    virtual std::size_t Read(std::uint8_t* out, std::size_t bytes) = 0;
  };

  using Token = std::uint64_t;  // one play; 0 is none
  using EndHandler = std::function<void()>;

  SdlAudio();
  // Halts what plays and closes the mixer and SDL audio if this object opened them.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens SDL audio and the mixer unless open; false with the reason in error() on failure.
  bool Open();
  const std::string& error() const { return error_; }

  // Plays a piece from `startSeconds` once, replacing whatever plays; `ended` runs when it ends
  // by itself (on the audio thread). 0 when the mixer refuses.
  Token PlayMusic(Mix_Music* music, double startSeconds, EndHandler ended);
  // The same for a PCM stream, which must outlive the play (Halt it before freeing it).
  Token PlayStream(Stream* stream, EndHandler ended);
  // Stops the play if it is still the current one; its end handler will not run.
  void Halt(Token token);
  bool IsPlaying(Token token) const;

  // A movie's sound, mixed over the music through the mixer's post-mix hook; opens the device if
  // need be. False when there is no device.
  bool StartMovieSound(MovieOutput::Sound* sound);
  // Once it returns the sound is not read any more.
  void StopMovieSound();
  // Microseconds of the movie's sound heard so far: the buffer the device plays now, and how far
  // into it the time since it was handed over reaches.
  std::int64_t MovieSoundHeardMicros() const;

  // The engine's music volume 0..65535; any thread.
  std::uint16_t Volume() const { return volume_.load(); }
  void SetVolume(std::uint16_t value);
  // The player's own gain over that volume, in percent 0..100; any thread.
  void SetGain(int percent);

 private:
  static void MusicFinished();
  static void MixStream(void* self, Uint8* out, int bytes);
  static void MixMovie(void* self, Uint8* out, int bytes);
  void Ended(Token token);
  // Makes nothing current and silences both paths, without running any end handler.
  void HaltCurrent();
  // The volume as heard, 0..65535: the engine's volume times the player's gain.
  std::int32_t HeardVolume() const;

  static std::atomic<SdlAudio*> instance_;
  std::atomic<bool> opened_{false};  // read by the fade thread through SetVolume
  std::string error_;
  std::atomic<std::uint16_t> volume_{0xFFFF};
  std::atomic<int> gain_{100};
  // Guards the current play; never held while calling the mixer.
  mutable std::mutex mutex_;
  Token current_ = 0;
  Token lastToken_ = 0;
  EndHandler ended_;
  Stream* stream_ = nullptr;  // read only on the audio thread while hooked
  bool streamEnded_ = false;

  // The movie's sound: read and counted on the audio thread.
  mutable std::mutex movieMutex_;
  MovieOutput::Sound* movieSound_ = nullptr;
  std::vector<std::int16_t> movieBuffer_;
  std::int64_t movieDelivered_ = 0;     // frames handed to the device before the last buffer
  std::int64_t movieBufferFrames_ = 0;  // frames of the last buffer
  std::int64_t movieHandedAt_ = 0;      // steady clock micros when it was asked for
};

}  // namespace platform
