// The music track list: which CD track, WAVE file or MIDI file plays a music number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One line of the track list.
struct MusicTrack {
  enum Source : int { SOURCE_CD = 1, SOURCE_WAVE = 2, SOURCE_MIDI = 4 };

  int number = 0;   // 1..99
  int sources = 0;  // Source bits
  std::string title;
  int cdTrack = 0;
  std::string waveFile;  // relative to the sound folder
  std::string midiFile;
};

// Reads one line into `track`; false when the line gives no entry (a comment, no "=", a number
// outside 1..99, nothing after the "=").
bool ParseMusicTrackLine(std::string_view line, MusicTrack& track);
// Appends the entries of a track list file's lines; the first line for a number wins. False
// when the file cannot be opened.
bool ReadMusicTrackList(const std::string& path, std::vector<MusicTrack>& list);
// The entry for a number, or null.
const MusicTrack* FindMusicTrack(const std::vector<MusicTrack>& list, int number);
