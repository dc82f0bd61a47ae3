// Movie timing: pictures at their time stamps against the sound heard, or the program's clock.
#include "platform/movie/movieplayback.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "platform/windowsurface.h"

namespace platform {

namespace {

// Plays a movie by comparing the time stamps of queued pictures with the movie's current time.
// Play queues the first picture, then a window timer runs Tick, which shows what is due and sets
// the next wake-up. In real time a decoder thread fills the queues and the audio thread empties
// the sound through Read; in virtual time Tick decodes on the UI thread and there is no sound. The
// mutex guards the queues and flags these threads share, and the condition variable tells the
// decoder that there may be room.
constexpr std::int64_t kPollMicros = 4000;
// The pictures never wait on a sound device that stalls for longer than this.
constexpr std::int64_t kMaxSoundLagMicros = 500000;
// Steps allowed to find the first picture before the file counts as undecodable.
constexpr int kMaxStepsToFirstPicture = 2000;

// Multiplies before dividing to keep precision: 22050 frames are 500000 microseconds.
std::int64_t FramesToMicros(std::int64_t frames) { return frames * 1000000 / MovieDecoder::kSampleRate; }

}  // namespace

MoviePlayback::MoviePlayback(MessageQueue& queue, std::unique_ptr<MovieOutput> output)
    : Window(queue), output_(std::move(output)) {}

// The threads use this object, and destroying a std::thread that is still joinable ends the
// program.
MoviePlayback::~MoviePlayback() { Stop(); }

bool MoviePlayback::Open(const std::string& path, std::string* why) {
  // The decoder thread must be joined before its decoder is destroyed.
  Stop();
  decoder_.reset();
  if (!PathExists(path) || IsFolder(path)) {
    if (why) *why = "no such file";
    return false;
  }
  MovieDecoder::Options options;
  options.format = output_->format();
  // Virtual time has no sound device: the sound is not even decoded.
  options.sound = output_->realTime();
  decoder_ = MovieDecoder::Open(NativePath(path), options, why);
  return decoder_ != nullptr;
}

bool MoviePlayback::Play(EndHandler ended, std::string* why) {
  Stop();
  if (!decoder_) {
    if (why) *why = "no movie is open";
    return false;
  }
  {
    std::unique_lock lock(mutex_);
    pictures_.clear();
    pcm_.clear();
    pcmRead_ = 0;
    decoderDone_ = false;
    stopThread_ = false;
    // The first picture (and the first sound, to place it on the time line) before anything shows.
    for (int steps = 0; steps < kMaxStepsToFirstPicture && !decoderDone_ &&
                        (pictures_.empty() || (decoder_->hasSound() && pcm_.empty() && pictures_.size() < kPicturesAhead));
         ++steps)
      StepLocked(lock);
    // The search above stops waiting for sound once six pictures are queued, so late sound does
    // not fail the play; having no picture does.
    if (pictures_.empty()) {
      if (why) *why = decoder_->error().empty() ? "no picture decodes" : decoder_->error();
      decoderDone_ = true;
      return false;
    }
    // A start of 100000 microseconds gives 4410 frames of silence, and -100000 gives -4410, sound
    // to skip. Set before the sound starts because Read uses it.
    soundPadFrames_ = decoder_->soundStartMicros() * MovieDecoder::kSampleRate / 1000000;
  }
  ended_ = std::move(ended);
  playing_ = true;
  shown_ = 0;
  reports_.clear();
  lastShownPts_ = 0;
  output_->HideCursor();
  // Taken after the first picture is decoded, so that work does not count as movie time.
  startMicros_ = queue().clock().NowMicros();
  if (output_->realTime()) {
    // Decided before the thread starts, since DecodeAhead reads it. Without a sound device the
    // pictures follow the clock.
    sound_ = decoder_->hasSound() && output_->StartSound(this);
    thread_ = std::thread([this] { DecodeAhead(); });
  } else {
    sound_ = false;
  }
  Tick();
  return true;
}

void MoviePlayback::Stop() {
  if (!playing_ && !thread_.joinable()) return;
  playing_ = false;
  // A movie that is stopped does not report its end.
  ended_ = nullptr;
  KillTimer(kTimerId);
  // Called without the lock: Read takes it on the audio thread, and waiting here for a Read in
  // progress while holding it would deadlock.
  if (sound_) output_->StopSound();
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the decoder thread cannot miss it between testing its condition
    // and going to sleep.
    stopThread_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The decoder thread reads it to know whether sound is wanted ahead.
  sound_ = false;
  std::lock_guard lock(mutex_);
  pictures_.clear();
  pcm_.clear();
  pcmRead_ = 0;
}

// The lock is held on entry and on return but released while decoding, so Read and Tick are not
// kept waiting. The decoder itself is not guarded: only one thread may step it at a time.
void MoviePlayback::StepLocked(std::unique_lock<std::mutex>& lock) {
  std::deque<MoviePicture> pictures;
  std::vector<std::int16_t> pcm;
  lock.unlock();
  const bool more = decoder_->Step(pictures, pcm);
  lock.lock();
  for (MoviePicture& p : pictures) pictures_.push_back(std::move(p));
  if (!pcm.empty()) {
    // What has been played is let go of now and then, not on every read of the audio thread.
    if (pcmRead_ >= static_cast<std::size_t>(MovieDecoder::kSampleRate) * MovieDecoder::kChannels) {
      // Happens once at least a second, 88200 samples, has been played. The rest moves to the
      // front, so the read position goes back to 0.
      pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(pcmRead_));
      pcmRead_ = 0;
    }
    pcm_.insert(pcm_.end(), pcm.begin(), pcm.end());
  }
  // Set after the last output is queued and under the same lock, so whoever sees it also sees that
  // output.
  if (!more) decoderDone_ = true;
}

void MoviePlayback::DecodeAhead() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] {
      if (stopThread_ || decoderDone_) return true;
      const std::int64_t soundAhead = FramesToMicros(static_cast<std::int64_t>(pcm_.size() - pcmRead_) / MovieDecoder::kChannels);
      // Six pictures are normally enough. If the sound queued is under half a second, decoding
      // goes on, since a file may store its sound behind its pictures, but 96 pictures are the
      // limit.
      return pictures_.size() < kPicturesAhead || (sound_ && soundAhead < kSoundAheadMicros && pictures_.size() < 16 * kPicturesAhead);
    });
    if (stopThread_ || decoderDone_) return;
    StepLocked(lock);
  }
}

// Runs on the audio thread. Gives leading silence first, then decoded sound, and returns fewer
// frames than asked when the queue runs short, leaving the rest of the buffer untouched.
std::size_t MoviePlayback::Read(std::int16_t* out, std::size_t frames) {
  std::size_t done = 0;
  {
    std::lock_guard lock(mutex_);
    if (soundPadFrames_ > 0) {
      const auto pad = std::min<std::size_t>(frames, static_cast<std::size_t>(soundPadFrames_));
      std::memset(out, 0, pad * MovieDecoder::kChannels * sizeof(std::int16_t));
      soundPadFrames_ -= static_cast<std::int64_t>(pad);
      done = pad;
    }
    std::size_t have = (pcm_.size() - pcmRead_) / MovieDecoder::kChannels;
    // Skipping may take several reads: with -4410 and 1000 frames queued, all 1000 go, -3410
    // remains and nothing is played yet.
    if (soundPadFrames_ < 0) {
      // Sound from before the first picture is not heard.
      const auto skip = std::min<std::size_t>(have, static_cast<std::size_t>(-soundPadFrames_));
      pcmRead_ += skip * MovieDecoder::kChannels;
      soundPadFrames_ += static_cast<std::int64_t>(skip);
      have -= skip;
    }
    const std::size_t take = std::min(have, frames - done);
    std::memcpy(out + done * MovieDecoder::kChannels, pcm_.data() + pcmRead_, take * MovieDecoder::kChannels * sizeof(std::int16_t));
    pcmRead_ += take * MovieDecoder::kChannels;
    done += take;
  }
  wake_.notify_one();
  return done;
}

// Takes the lock, so it must not be called with it held; Tick calls it before locking and Schedule
// after unlocking.
std::int64_t MoviePlayback::MovieNow() const {
  const std::int64_t wall = queue().clock().NowMicros() - startMicros_;
  if (!sound_) return wall;
  bool drained;
  {
    std::lock_guard lock(mutex_);
    drained = decoderDone_ && pcmRead_ >= pcm_.size();
  }
  // Once all the sound has been handed out, the count of sound heard stops growing, so the clock
  // carries the movie to its end.
  if (drained) return wall;
  // Pictures follow the sound, but at most half a second behind the clock: with the clock at 3 s
  // and the sound stuck at 2 s, this gives 2.5 s.
  return std::max(output_->SoundHeardMicros(), wall - kMaxSoundLagMicros);
}

void MoviePlayback::Tick() {
  if (!playing_) return;
  const bool realTime = output_->realTime();
  const std::int64_t now = MovieNow();
  std::int64_t next = -1;
  bool finished = false;
  std::vector<MoviePicture> due;
  {
    std::unique_lock lock(mutex_);
    if (!realTime && pictures_.empty() && !decoderDone_) {
      while (pictures_.empty() && !decoderDone_) StepLocked(lock);
    }
    while (!pictures_.empty() && pictures_.front().ptsMicros <= now) {
      // Late pictures are dropped in real time; on virtual time every one is shown.
      if (realTime && !due.empty()) due.clear();
      due.push_back(std::move(pictures_.front()));
      pictures_.pop_front();
    }
    if (!pictures_.empty()) {
      next = pictures_.front().ptsMicros;
    } else if (decoderDone_) {
      // Pictures taken just now are not yet in lastShownPts_. The last one stays up for a frame's
      // time: at 2000000 with 40000 a frame, the movie ends at 2040000.
      const std::int64_t last = due.empty() ? lastShownPts_ : due.back().ptsMicros;
      const std::int64_t end = last + decoder_->frameMicros();
      const bool soundLeft = sound_ && pcmRead_ < pcm_.size();
      if (now >= end && !soundLeft) finished = true;
      next = soundLeft ? now + kPollMicros : end;
    } else {
      // The queue is empty but more may come, so look again in 4 ms.
      next = now + kPollMicros;
    }
  }
  wake_.notify_one();
  // Shown without the lock, so drawing does not hold up the audio or decoder thread.
  for (const MoviePicture& picture : due) {
    output_->Show(picture);
    lastShownPts_ = picture.ptsMicros;
    ++shown_;
    if (keepReports_)
      reports_.push_back({picture.ptsMicros, queue().clock().NowMicros() - startMicros_,
                          sound_ ? output_->SoundHeardMicros() : -1});
  }
  if (finished) {
    Finish();
    return;
  }
  Schedule(next);
}

void MoviePlayback::Schedule(std::int64_t dueMovieMicros) {
  // Rounded up to whole milliseconds so the timer does not aim before the picture is due: 33333
  // becomes 34. Overdue pictures get 1 ms, and long waits are cut to a second, after which Tick
  // schedules again.
  const std::int64_t wait = std::max<std::int64_t>(dueMovieMicros - MovieNow(), 0);
  SetTimer(kTimerId, static_cast<std::uint32_t>(std::clamp<std::int64_t>((wait + 999) / 1000, 1, 1000)));
}

void MoviePlayback::Finish() {
  // Moved out because Stop clears it. The handler runs last, with the player already stopped, so
  // it can start another play.
  EndHandler ended = std::move(ended_);
  Stop();
  if (ended) ended();
}

LRESULT MoviePlayback::WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kTimerId) {
    Tick();
    return 0;
  }
  return Window::WindowProc(msg, wParam, lParam);
}

namespace {

// Draws into a window surface it does not own, which must outlive it. Not being real time, it
// makes the player decode on the UI thread and never ask for sound, so the sound methods are mere
// placeholders.
class SurfaceOutput final : public MovieOutput {
 public:
  explicit SurfaceOutput(WindowSurface& surface) : surface_(surface) {}
  PictureFormat format() const override { return PictureFormat::Bgr640x480; }
  void Show(const MoviePicture& picture) override {
    surface_.Blit(0, 0, picture.width, picture.height,
                  PixelView{picture.planes[0], picture.width, picture.height, picture.strides[0]}, 0, 0);
    surface_.Present();
  }
  void HideCursor() override { surface_.ShowCursor(false); }
  bool realTime() const override { return false; }
  bool StartSound(Sound*) override { return false; }
  void StopSound() override {}
  std::int64_t SoundHeardMicros() const override { return -1; }

 private:
  WindowSurface& surface_;
};

}  // namespace

std::unique_ptr<MoviePlayer> CreateSurfaceMoviePlayer(MessageQueue& queue, WindowSurface& surface) {
  return std::make_unique<MoviePlayback>(queue, std::make_unique<SurfaceOutput>(surface));
}

}  // namespace platform
