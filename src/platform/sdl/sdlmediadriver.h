// Media devices on SDL2_mixer: WAVE and MIDI files (MIDI through FluidSynth) and audio CDs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mediadevice.h"

namespace platform {

// Folders searched for a General MIDI sound font when the settings name none that exists.
std::vector<std::string> DefaultSoundFontFolders();

// `soundFontFolders`: native folders to search, in order (the defaults unless a test says).
std::unique_ptr<MediaDriver> CreateSdlMediaDriver(const MediaSettings& settings,
                                                  std::vector<std::string> soundFontFolders = DefaultSoundFontFolders());

// The sound font MIDI will use: the named one when it exists, else the first installed one
// (default-GM.sf2 first); empty when there is none.
std::string FindSoundFont(const std::string& named, const std::vector<std::string>& folders);

}  // namespace platform
