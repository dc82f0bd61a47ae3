// Media devices on SDL2_mixer: WAVE and MIDI files (MIDI through FluidSynth), audio CDs, movies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mediadevice.h"

namespace platform {

class SdlAudio;

// Folders searched for a General MIDI sound font when the settings name none that exists.
std::vector<std::string> DefaultSoundFontFolders();

// `soundFontFolders`: native folders to search, in order (the defaults unless a test says).
// `audio`: the mixer device the program shares (its movies play on it too); null: one of its own.
std::unique_ptr<MediaDriver> CreateSdlMediaDriver(const MediaSettings& settings,
                                                  std::vector<std::string> soundFontFolders = DefaultSoundFontFolders(),
                                                  std::shared_ptr<SdlAudio> audio = nullptr);

// The sound font MIDI will use: the named one when it exists, else the first installed one
// (default-GM.sf2 first); empty when there is none.
std::string FindSoundFont(const std::string& named, const std::vector<std::string>& folders);

}  // namespace platform
