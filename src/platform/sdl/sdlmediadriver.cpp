// SDL2_mixer media devices: files as the music stream, CDs through cdaudio, movies on FFmpeg.
#include "platform/sdl/sdlmediadriver.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/filesystem.h"
#include "platform/movie/moviedevice.h"
#include "platform/sdl/cdaudio.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlmovie.h"
#include "platform/window.h"

namespace platform {

namespace {

// A WAVE or MIDI file, decoded when it is opened so a broken file fails there.
class MusicFileDevice final : public MediaDevice {
 public:
  // Takes over the music, which the destructor frees; the SdlAudio is only borrowed and must
  // outlive the device.
  MusicFileDevice(SdlAudio& audio, Mix_Music* music) : audio_(audio), music_(music) {}
  // Halting first drops the end handler, so freeing the music cannot set it off. If another piece
  // has taken over, the old token matches nothing and that piece plays on.
  ~MusicFileDevice() override {
    audio_.Halt(token_);
    Mix_FreeMusic(music_);
  }

  // Positions are milliseconds, so 1500 starts at 1.5 seconds. The end position is not used: the
  // piece runs to its end.
  std::uint32_t Play(std::uint32_t from, std::optional<std::uint32_t>, EndHandler ended) override {
    token_ = audio_.PlayMusic(music_, from / 1000.0, std::move(ended));
    return token_ != 0 ? MEDIAERR_NONE : MEDIAERR_HARDWARE;
  }
  std::uint32_t Stop() override {
    audio_.Halt(token_);
    token_ = 0;
    return MEDIAERR_NONE;
  }
  // Needs no notice of the end: when the piece finishes or is replaced, token_ is no longer the
  // current one and the mode reads as stopped.
  std::uint32_t Mode(std::uint32_t* mode) override {
    *mode = audio_.IsPlaying(token_) ? MEDIA_MODE_PLAY : MEDIA_MODE_STOP;
    return MEDIAERR_NONE;
  }

 private:
  SdlAudio& audio_;
  Mix_Music* music_;
  SdlAudio::Token token_ = 0;
};

class SdlMediaDriver final : public MediaDriver {
 public:
  SdlMediaDriver(const MediaSettings& settings, std::vector<std::string> folders, std::shared_ptr<SdlAudio> audio)
      : settings_(settings), folders_(std::move(folders)),
        audioOwner_(audio ? std::move(audio) : std::make_shared<SdlAudio>()), audio_(*audioOwner_) {}

  std::uint32_t Open(const MediaOpenParams& params, std::unique_ptr<MediaDevice>* device) override {
    switch (params.type) {
      case MediaType::CdAudio:
        return CdAudioDevice::Open(audio_, params.element, device);
      case MediaType::Wave:
      case MediaType::Midi:
        return OpenFile(params, device);
      case MediaType::Movie:
        if (params.parent == nullptr || params.surface == nullptr) break;
        return OpenMovieDevice(CreateSdlMoviePlayer(params.parent->queue(), *params.surface, audio_), params.element,
                               device);
    }
    return MEDIAERR_CANNOT_LOAD_DRIVER;
  }
  std::vector<std::string> DeviceNames() const override { return {"waveaudio", "sequencer", "cdaudio", "avivideo"}; }
  bool Volume(std::uint16_t* value) const override {
    *value = audio_.Volume();
    return true;
  }
  bool SetVolume(std::uint16_t value) override {
    audio_.SetVolume(value);
    return true;
  }
  void SetGain(int percent) override { audio_.SetGain(percent); }

 private:
  std::uint32_t OpenFile(const MediaOpenParams& params, std::unique_ptr<MediaDevice>* device) {
    if (!PathExists(params.element) || IsFolder(params.element)) return MEDIAERR_FILE_NOT_FOUND;
    // The mixer is opened only after the path check, so a missing file is reported as such even on
    // a machine without sound.
    if (!audio_.Open()) return MEDIAERR_HARDWARE;
    if (params.type == MediaType::Midi && !soundFontSet_) {
      const std::string font = FindSoundFont(settings_.soundFont, folders_);
      // soundFontSet_ stays false here, so the next MIDI open searches again.
      if (font.empty()) return MEDIAERR_NO_SOUNDFONT;
      Mix_SetSoundFonts(font.c_str());
      soundFontSet_ = true;
    }
    Mix_Music* music = Mix_LoadMUS(NativePath(params.element).c_str());
    if (music == nullptr) return MEDIAERR_INVALID_FILE;
    // The WAVE slot takes any sampled format the mixer decodes (OGG, FLAC, MP3 too); MIDI is MIDI.
    if ((Mix_GetMusicType(music) == MUS_MID) != (params.type == MediaType::Midi)) {
      // No device owns the music yet, so it must be freed here.
      Mix_FreeMusic(music);
      return MEDIAERR_INVALID_FILE;
    }
    *device = std::make_unique<MusicFileDevice>(audio_, music);
    return MEDIAERR_NONE;
  }

  MediaSettings settings_;
  std::vector<std::string> folders_;
  // Must stay declared before audio_, which is bound to the object this points to; members are
  // initialised in declaration order.
  std::shared_ptr<SdlAudio> audioOwner_;
  SdlAudio& audio_;
  bool soundFontSet_ = false;
};

}  // namespace

std::vector<std::string> DefaultSoundFontFolders() { return {"/usr/share/sounds/sf2", "/usr/share/soundfonts"}; }

// A named font that exists wins and is an engine path, turned native here. The folders are native
// paths already, tried in order; the first that holds a font decides, and the result is empty when
// none does.
std::string FindSoundFont(const std::string& named, const std::vector<std::string>& folders) {
  if (!named.empty() && PathExists(named) && !IsFolder(named)) return NativePath(named);
  namespace fs = std::filesystem;
  // With an error code, a folder that is missing or cannot be opened gives an empty loop instead
  // of an exception.
  std::error_code ec;
  for (const std::string& folder : folders) {
    std::vector<fs::path> fonts;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      std::string ext = entry.path().extension().string();
      // Lower-cased so that .SF2 files are found too.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".sf2" && fs::is_regular_file(entry.path(), ec)) fonts.push_back(entry.path());
    }
    // The distribution's chosen default first, then by name, so the choice is stable.
    std::sort(fonts.begin(), fonts.end(), [](const fs::path& a, const fs::path& b) {
      const bool da = a.stem() == "default-GM" || a.stem() == "default";
      const bool db = b.stem() == "default-GM" || b.stem() == "default";
      // Puts default-GM.sf2 ahead of Arachno.sf2 although it sorts later by name; two fonts of the
      // same rank compare by path.
      return da != db ? da : a < b;
    });
    if (!fonts.empty()) return fonts.front().string();
  }
  return {};
}

// A null audio makes the driver create its own SdlAudio; passing one shares the mixer with other
// users, such as movie sound.
std::unique_ptr<MediaDriver> CreateSdlMediaDriver(const MediaSettings& settings, std::vector<std::string> soundFontFolders,
                                                  std::shared_ptr<SdlAudio> audio) {
  return std::make_unique<SdlMediaDriver>(settings, std::move(soundFontFolders), std::move(audio));
}

}  // namespace platform
