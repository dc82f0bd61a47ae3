// SDL2_mixer's music stream with one end notice per play and the engine's own volume.
#include "platform/sdl/sdlaudio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Plays one piece of music at a time, a Mix_Music or a PCM stream the audio thread pulls, and
// mixes a movie's sound over it. Open must succeed before music is played. Each play replaces the
// last and gets a fresh token, which Halt, IsPlaying and Ended compare with the current one, so
// stale calls do nothing. mutex_ guards the play and movieMutex_ the movie's sound; the audio
// callbacks take them inside the mixer's own lock, so neither may be held while calling the mixer.
std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The mixer's finish hook carries no user data, so MusicFinished finds its object here.
std::atomic<SdlAudio*> SdlAudio::instance_{nullptr};

SdlAudio::SdlAudio() { instance_ = this; }

SdlAudio::~SdlAudio() {
  if (opened_) {
    StopMovieSound();
    HaltCurrent();
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudio* self = this;
  // Clears the pointer only if no later object has replaced it.
  instance_.compare_exchange_strong(self, nullptr);
}

bool SdlAudio::Open() {
  if (opened_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  // Decoders that are missing only matter when such a file is played.
  Mix_Init(MIX_INIT_FLAC | MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID | MIX_INIT_OPUS);
  // No format changes allowed: SDL converts, so the stream path always gets CD's own format.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16LSB, kChannels, 2048, nullptr, 0) != 0) {
    error_ = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Set before SetVolume, which reaches the mixer only once opened_ is true; a volume chosen
  // earlier takes effect here.
  opened_ = true;
  Mix_HookMusicFinished(&SdlAudio::MusicFinished);
  SetVolume(volume_);
  return true;
}

void SdlAudio::HaltCurrent() {
  bool hooked;
  {
    std::lock_guard lock(mutex_);
    // Cleared before the halt: Mix_HaltMusic runs the finish hook, which then finds token 0 and
    // calls no handler.
    current_ = 0;
    ended_ = nullptr;
    hooked = stream_ != nullptr;
  }
  // Both take the audio lock: once they return the audio thread no longer touches the stream.
  Mix_HaltMusic();
  if (hooked) Mix_HookMusic(nullptr, nullptr);
  std::lock_guard lock(mutex_);
  stream_ = nullptr;
}

SdlAudio::Token SdlAudio::PlayMusic(Mix_Music* music, double startSeconds, EndHandler ended) {
  HaltCurrent();
  Token token;
  {
    std::lock_guard lock(mutex_);
    // Set before the mixer starts, because a short piece may end on the audio thread before this
    // method returns.
    token = current_ = ++lastToken_;
    ended_ = std::move(ended);
  }
  // loops = 1: once.
  if (Mix_FadeInMusicPos(music, 1, 0, startSeconds) != 0) {
    error_ = Mix_GetError();
    std::lock_guard lock(mutex_);
    if (current_ == token) {
      current_ = 0;
      ended_ = nullptr;
    }
    return 0;
  }
  return token;
}

SdlAudio::Token SdlAudio::PlayStream(Stream* stream, EndHandler ended) {
  HaltCurrent();
  Token token;
  {
    std::lock_guard lock(mutex_);
    token = current_ = ++lastToken_;
    ended_ = std::move(ended);
    stream_ = stream;
    streamEnded_ = false;
  }
  Mix_HookMusic(&SdlAudio::MixStream, this);
  return token;
}

// A stream that ended by itself stays hooked with its pointer set, but streamEnded_ keeps
// MixStream from reading it, so the owner may free it even when this returns early.
void SdlAudio::Halt(Token token) {
  {
    std::lock_guard lock(mutex_);
    if (token == 0 || token != current_) return;
  }
  HaltCurrent();
}

bool SdlAudio::IsPlaying(Token token) const {
  std::lock_guard lock(mutex_);
  return token != 0 && token == current_;
}

void SdlAudio::SetVolume(std::uint16_t value) {
  volume_ = value;
  if (opened_) Mix_VolumeMusic((HeardVolume() * MIX_MAX_VOLUME + 0x7FFF) / 0xFFFF);
}

void SdlAudio::SetGain(int percent) {
  gain_ = std::clamp(percent, 0, 100);
  SetVolume(volume_);
}

std::int32_t SdlAudio::HeardVolume() const { return static_cast<std::int32_t>(volume_.load()) * gain_.load() / 100; }

void SdlAudio::Ended(Token token) {
  EndHandler ended;
  {
    std::lock_guard lock(mutex_);
    if (token == 0 || token != current_) return;
    current_ = 0;
    ended = std::exchange(ended_, nullptr);
  }
  // Called outside the lock, so the handler can use IsPlaying without blocking on mutex_.
  if (ended) ended();
}

void SdlAudio::MusicFinished() {
  // Runs on the audio thread when a piece ends; a halt we asked for found nothing current.
  SdlAudio* self = instance_.load();
  if (self == nullptr) return;
  Token token;
  {
    std::lock_guard lock(self->mutex_);
    // While a stream is set, its end is reported by MixStream instead.
    if (self->stream_ != nullptr) return;
    token = self->current_;
  }
  self->Ended(token);
}

void SdlAudio::MixStream(void* data, Uint8* out, int bytes) {
  auto* self = static_cast<SdlAudio*>(data);
  const auto size = static_cast<std::size_t>(bytes);
  Stream* stream;
  Token token;
  {
    std::lock_guard lock(self->mutex_);
    stream = self->streamEnded_ ? nullptr : self->stream_;
    token = self->current_;
  }
  std::size_t got = stream != nullptr ? stream->Read(out, size) : 0;
  std::memset(out + got, 0, size - got);
  const std::uint32_t volume = static_cast<std::uint32_t>(self->HeardVolume());
  if (volume != 0xFFFF) {
    for (std::size_t i = 0; i + 1 < got; i += 2) {
      const auto sample = static_cast<std::int16_t>(out[i] | out[i + 1] << 8);
      const auto scaled = static_cast<std::int16_t>(sample * static_cast<std::int32_t>(volume) / 0xFFFF);
      out[i] = static_cast<Uint8>(scaled & 0xFF);
      out[i + 1] = static_cast<Uint8>((scaled >> 8) & 0xFF);
    }
  }
  if (stream != nullptr && got < size) {
    {
      std::lock_guard lock(self->mutex_);
      self->streamEnded_ = true;
    }
    self->Ended(token);
  }
}

}  // namespace platform

namespace platform {

bool SdlAudio::StartMovieSound(MovieOutput::Sound* sound) {
  StopMovieSound();
  if (!Open()) return false;
  {
    std::lock_guard lock(movieMutex_);
    movieSound_ = sound;
    movieDelivered_ = 0;
    movieBufferFrames_ = 0;
    movieHandedAt_ = SteadyMicros();
  }
  Mix_SetPostMix(&SdlAudio::MixMovie, this);
  return true;
}

void SdlAudio::StopMovieSound() {
  {
    std::lock_guard lock(movieMutex_);
    if (movieSound_ == nullptr) return;
  }
  // Takes the audio lock: once it returns the hook runs no more.
  Mix_SetPostMix(nullptr, nullptr);
  std::lock_guard lock(movieMutex_);
  movieSound_ = nullptr;
}

std::int64_t SdlAudio::MovieSoundHeardMicros() const {
  std::lock_guard lock(movieMutex_);
  // While the device asks for a buffer it plays the one handed over before.
  const std::int64_t playing = std::max<std::int64_t>(movieDelivered_ - movieBufferFrames_, 0);
  // Clamped so the position waits at the buffer's end if the device is late. With 4096 frames
  // delivered, a last buffer of 2048 and 20 ms gone, this is 882 and the result is 2048 + 882
  // frames, or 66439 microseconds.
  const std::int64_t into = std::clamp<std::int64_t>((SteadyMicros() - movieHandedAt_) * kRate / 1000000, 0, movieBufferFrames_);
  return (playing + into) * 1000000 / kRate;
}

void SdlAudio::MixMovie(void* data, Uint8* out, int bytes) {
  auto* self = static_cast<SdlAudio*>(data);
  const auto frames = static_cast<std::size_t>(bytes) / (kChannels * sizeof(std::int16_t));
  std::lock_guard lock(self->movieMutex_);
  if (self->movieSound_ == nullptr) return;
  if (self->movieBuffer_.size() < frames * kChannels) self->movieBuffer_.resize(frames * kChannels);
  const std::size_t got = self->movieSound_->Read(self->movieBuffer_.data(), frames);
  const std::int32_t volume = self->HeardVolume();
  auto* samples = reinterpret_cast<std::int16_t*>(out);
  for (std::size_t i = 0; i < got * kChannels; ++i) {
    const std::int32_t mixed = samples[i] + self->movieBuffer_[i] * volume / 0xFFFF;
    samples[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mixed, -32768, 32767));
  }
  self->movieDelivered_ += self->movieBufferFrames_;
  self->movieBufferFrames_ = static_cast<std::int64_t>(got);
  self->movieHandedAt_ = SteadyMicros();
}

}  // namespace platform
