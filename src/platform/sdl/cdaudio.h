// Audio CDs without the Windows CD device: a drive or a CUE/BIN image through libcdio, or a
// folder of ripped tracks (track02.wav, track02.ogg, track02.flac …).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mediadevice.h"
#include "platform/sdl/sdlaudio.h"

namespace platform {

// The table of contents in frames (1/75 s, one 2352-byte sector each).
struct CdTrack {
  int number = 0;
  long start = 0;   // first frame on the disc
  long frames = 0;  // length
  bool audio = true;
  std::string file;  // folder discs: the native path of the track's file
};

// An opened CD device: TMSF and MSF positions over the disc's tracks.
class CdAudioDevice final : public MediaDevice {
 public:
  // `element` is an engine path: a CUE (or other image) file, a folder of track files, a drive
  // path; empty: the default drive.
  static std::uint32_t Open(SdlAudio& audio, const std::string& element, std::unique_ptr<MediaDevice>* device);
  ~CdAudioDevice() override;

  std::uint32_t Play(std::uint32_t from, std::optional<std::uint32_t> to, EndHandler ended) override;
  std::uint32_t Stop() override;
  std::uint32_t Mode(std::uint32_t* mode) override;
  std::uint32_t SetTimeFormat(MediaTimeFormat format) override;
  std::uint32_t TrackLength(int track, std::uint32_t* msf) override;

  // The disc frame of a position in the device's time format, or -1 when it lies on no track.
  long DiscFrame(std::uint32_t position) const;
  const std::vector<CdTrack>& tracks() const { return tracks_; }

 private:
  class SectorStream;
  struct Disc;

  CdAudioDevice(SdlAudio& audio, std::unique_ptr<Disc> disc, std::vector<CdTrack> tracks);
  const CdTrack* Track(int number) const;
  std::uint32_t PlayFolderTrack(const CdTrack& track, long offset, EndHandler ended);

  SdlAudio& audio_;
  std::unique_ptr<Disc> disc_;  // null for a folder of tracks
  std::vector<CdTrack> tracks_;
  MediaTimeFormat format_ = MediaTimeFormat::Msf;
  std::unique_ptr<SectorStream> stream_;
  Mix_Music* music_ = nullptr;
  SdlAudio::Token token_ = 0;
};

// Finds trackNN.* files in a folder (case-blind) and measures them; empty when there are none.
std::vector<CdTrack> ReadTrackFolder(const std::string& folder);

}  // namespace platform
