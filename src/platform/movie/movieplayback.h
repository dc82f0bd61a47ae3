// The movie player both backends share: decodes with MovieDecoder, shows each picture at its time
// on the window's message loop, and hands the sound to the backend's output.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/movie.h"
#include "platform/movie/moviedecoder.h"
#include "platform/window.h"

namespace platform {

class WindowSurface;

// What a backend gives a movie: where pictures go, and the sound device if it has one.
class MovieOutput {
 public:
  // The movie's sound, pulled by the audio thread.
  class Sound {
   public:
    virtual ~Sound() = default;
    // Fills up to `frames` stereo frames at MovieDecoder::kSampleRate; returns how many it had.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
  };

  virtual ~MovieOutput() = default;
  virtual PictureFormat format() const = 0;
  // UI thread: shows a picture in the window at once.
  virtual void Show(const MoviePicture& picture) = 0;
  virtual void HideCursor() = 0;
  // Whether decoding runs ahead on a thread (real time) or on the UI thread as pictures fall due
  // (virtual time, where every picture is decoded and shown in order).
  virtual bool realTime() const = 0;
  // Starts pulling the sound; false when there is no sound device (it is then skipped).
  virtual bool StartSound(Sound* sound) = 0;
  // Once it returns, Read is not called any more.
  virtual void StopSound() = 0;
  // Microseconds of the sound heard so far, between the device's buffers too.
  virtual std::int64_t SoundHeardMicros() const = 0;
};

// What the player notes of each picture it shows, when asked to (the benchmark's timing figures).
struct MovieFrameReport {
  std::int64_t ptsMicros;
  std::int64_t shownMicros;  // on the program's clock, from the start of the play
  std::int64_t soundMicros;  // the sound heard at that moment, -1 without sound
};

class MoviePlayback final : public MoviePlayer, private Window, private MovieOutput::Sound {
 public:
  MoviePlayback(MessageQueue& queue, std::unique_ptr<MovieOutput> output);
  ~MoviePlayback() override;

  bool Open(const std::string& path, std::string* why) override;
  bool Play(EndHandler ended, std::string* why) override;
  void Stop() override;
  bool IsPlaying() const override { return playing_; }

  void KeepReports(bool keep) { keepReports_ = keep; }
  const std::vector<MovieFrameReport>& reports() const { return reports_; }
  std::uint64_t picturesShown() const { return shown_; }

 private:
  static constexpr std::uintptr_t kTimerId = 1;
  static constexpr std::size_t kPicturesAhead = 6;
  static constexpr std::int64_t kSoundAheadMicros = 500000;

  LRESULT WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam) override;
  std::size_t Read(std::int16_t* out, std::size_t frames) override;
  void DecodeAhead();
  // Decoder thread or UI thread (virtual time); the lock held.
  void StepLocked(std::unique_lock<std::mutex>& lock);
  std::int64_t MovieNow() const;
  void Tick();
  void Schedule(std::int64_t dueMovieMicros);
  void Finish();

  std::unique_ptr<MovieOutput> output_;
  std::unique_ptr<MovieDecoder> decoder_;
  EndHandler ended_;
  bool playing_ = false;
  bool sound_ = false;
  std::int64_t startMicros_ = 0;  // the program's clock at the first picture
  std::int64_t lastShownPts_ = 0;
  std::uint64_t shown_ = 0;
  bool keepReports_ = false;
  std::vector<MovieFrameReport> reports_;

  // Shared with the decoder thread and the audio thread.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MoviePicture> pictures_;
  std::vector<std::int16_t> pcm_;
  std::size_t pcmRead_ = 0;  // samples of pcm_ already played
  std::int64_t soundPadFrames_ = 0;  // silence before the sound starts (negative: sound to skip)
  bool decoderDone_ = false;
  bool stopThread_ = false;
  std::thread thread_;
};

// A player for a window surface of the null backend, or any surface without a device of its own:
// pictures are written into its pixels, the sound is skipped.
std::unique_ptr<MoviePlayer> CreateSurfaceMoviePlayer(MessageQueue& queue, WindowSurface& surface);

}  // namespace platform
