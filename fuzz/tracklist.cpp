// Fuzzes the music track list line reader: any bytes must parse without a crash, and an entry
// it gives must keep to the rules (number 1..99, source bits only for what is there).
#include <cstdint>
#include <string_view>

#include "sound/tracklist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MusicTrack track;
  if (!ParseMusicTrackLine(text, track)) return 0;
  if (track.number < 1 || track.number > 99) __builtin_trap();
  if (((track.sources & MusicTrack::SOURCE_CD) != 0) != (track.cdTrack >= 1 && track.cdTrack <= 99)) __builtin_trap();
  if (((track.sources & MusicTrack::SOURCE_WAVE) != 0) == track.waveFile.empty()) __builtin_trap();
  if (((track.sources & MusicTrack::SOURCE_MIDI) != 0) == track.midiFile.empty()) __builtin_trap();
  return 0;
}
