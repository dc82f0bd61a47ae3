// Reading the music track list.
#include "sound/tracklist.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/textlinereader.h"
#include "common/utilities.h"
#include "platform/filesystem.h"

namespace {

// The leading decimal number of a text, as atoi reads it, kept within int.
int LeadingNumber(const std::string& s) {
  // "12abc" gives 12, and a text without leading digits gives 0, which lies outside the 1..99 that
  // ParseMusicTrackLine accepts for both of its numbers.
  const long n = std::strtol(s.c_str(), nullptr, 10);
  return static_cast<int>(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
}

// A file name field: trimmed, then the first piece between double quotes that is not empty.
std::string FileField(const std::string& field) { return GetToken(TrimBothCopy(field), "\"", 0); }

}  // namespace

bool ParseMusicTrackLine(std::string_view raw, MusicTrack& track) {
  const std::string line = TrimBothCopy(raw);
  if (line.size() < 2 || line[0] < '0' || line[0] > '9') return false;
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  const int number = LeadingNumber(line.substr(0, equals));
  if (number < 1 || number > 99) return false;

  std::vector<std::string> fields;
  if (SplitTokens(std::string_view(line).substr(equals + 1), ",", fields, 10) == 0) return false;

  // Reset only after the checks, so a refused line leaves the caller's track alone and an accepted
  // one inherits nothing. "5=3,a.wav,a.mid,Title" gives number 5, cdTrack 3 and sources 1 + 2 + 4
  // = 7.
  track = MusicTrack{};
  track.number = number;
  track.cdTrack = LeadingNumber(fields[0]);
  // An out-of-range number stays in cdTrack, so callers must test the source bit and not the
  // number.
  if (track.cdTrack >= 1 && track.cdTrack <= 99) track.sources |= MusicTrack::SOURCE_CD;
  if (fields.size() > 1) {
    track.waveFile = FileField(fields[1]);
    if (!track.waveFile.empty()) track.sources |= MusicTrack::SOURCE_WAVE;
  }
  if (fields.size() > 2) {
    track.midiFile = FileField(fields[2]);
    if (!track.midiFile.empty()) track.sources |= MusicTrack::SOURCE_MIDI;
  }
  if (fields.size() > 3) track.title = TrimBothCopy(fields[3]);
  return true;
}

bool ReadMusicTrackList(const std::string& path, std::vector<MusicTrack>& list) {
  const platform::FilePtr file = platform::OpenFile(path, "rb");
  if (!file) return false;
  CTextLineReader reader(file.get(), CTextLineReader::kListFile);
  std::string line;
  MusicTrack track;
  while (reader.ReadLine(line)) {
    if (ParseMusicTrackLine(line, track) && FindMusicTrack(list, track.number) == nullptr) list.push_back(track);
  }
  reader.LogBounds(path);
  // A file without one usable line still counts as read and adds nothing to the list.
  return true;
}

// The result points into the vector: clearing the list or adding to it makes the pointer invalid,
// so look the entry up again instead of keeping it.
const MusicTrack* FindMusicTrack(const std::vector<MusicTrack>& list, int number) {
  for (const MusicTrack& track : list)
    if (track.number == number) return &track;
  return nullptr;
}
