// Audio CD playback from libcdio (drive or image) and from folders of ripped tracks.
#include "platform/sdl/cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/cp932.h"
#include "platform/filesystem.h"

namespace platform {

namespace {

// Audio CDs are played through SdlAudio from a disc or image opened with libcdio, or from a folder
// of track files loaded as SDL_mixer music. Both become a list of CdTrack on one time line of disc
// frames, so Play resolves and checks positions the same way for either. It then creates a
// SectorStream, filled by its own thread, or a music handle. Stop halts the audio before freeing
// these, and runs ahead of each new start and on destruction.
constexpr long kPregapFrames = 150;  // disc MSF counts the lead-in's two seconds
// A raw sector is 2352 bytes, 1/75 second of 16-bit stereo at 44100 Hz.
constexpr std::size_t kSectorBytes = CDIO_CD_FRAMESIZE_RAW;

// "track02.ogg" → 2; 0 for any other name.
int TrackFileNumber(const std::string& name) {
  const std::string upper = cp932::Upper(name);
  if (upper.size() < 8 || upper.compare(0, 5, "TRACK") != 0) return 0;
  if (!std::isdigit(static_cast<unsigned char>(upper[5])) || !std::isdigit(static_cast<unsigned char>(upper[6])) ||
      upper[7] != '.')
    return 0;
  static const char* const kExtensions[] = {"WAV", "OGG", "FLAC", "MP3", "OPUS"};
  const std::string ext = upper.substr(8);
  if (std::none_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return ext == e; })) return 0;
  return (upper[5] - '0') * 10 + (upper[6] - '0');
}

}  // namespace

// Owns the libcdio handle. Open wraps the handle as soon as it has one, so its later error returns
// close it too.
struct CdAudioDevice::Disc {
  explicit Disc(CdIo_t* handle) : cdio(handle) {}
  ~Disc() { cdio_destroy(cdio); }
  CdIo_t* cdio;
};

// Sectors of the disc from one frame up to another. A reader thread keeps a buffer ahead of the
// audio thread, so a drive that spins up or seeks never stalls the mixer (or a stop waiting for it).
class CdAudioDevice::SectorStream final : public SdlAudio::Stream {
 public:
  // `first` and `end` are disc frames with `end` exclusive, and the reader thread starts filling
  // the ring at once.
  SectorStream(CdIo_t* cdio, long first, long end)
      : cdio_(cdio), next_(first), end_(end), ring_(kRingSectors * kSectorBytes), reader_([this] { ReadAhead(); }) {}
  ~SectorStream() override {
    {
      // The flag is set under the mutex so the reader cannot miss it between testing its condition
      // and going to sleep. The join then waits out a drive read in progress, after which the
      // handle and the ring are no longer used.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    reader_.join();
  }

  // Copies in two parts where the data wraps. In the ring of 352800 bytes, with head_ at 350000
  // and 4096 bytes to copy, 2800 come from the end and 1296 from the start, and head_ becomes
  // 1296.
  std::size_t Read(std::uint8_t* out, std::size_t bytes) override {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(bytes, held_);
    const std::size_t part = std::min(n, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, part);
    std::memcpy(out + part, ring_.data(), n - part);
    head_ = (head_ + n) % ring_.size();
    held_ -= n;
    space_.notify_one();
    // A short count is returned only once the reader has stored its last sector.
    if (n == bytes || done_) return n;
    // Not read yet: silence now, the music goes on when the drive catches up.
    std::memset(out + n, 0, bytes - n);
    return bytes;
  }

 private:
  // One drive read, about 0.2 seconds; the reader waits until the ring has room for a whole chunk,
  // even when fewer sectors remain.
  static constexpr long kChunkSectors = 16;
  static constexpr long kRingSectors = 150;  // two seconds

  // The drive is read without the mutex, so Read never waits for it. That works because this
  // thread alone advances next_ and adds to held_, while Read only takes bytes out: the room found
  // before the drive read can only grow meanwhile.
  void ReadAhead() {
    std::vector<std::uint8_t> chunk(kChunkSectors * kSectorBytes);
    while (true) {
      long count;
      {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return stop_ || next_ >= end_ || ring_.size() - held_ >= chunk.size(); });
        if (stop_) return;
        // Reached only after the last chunk is in the ring, so done_ never cuts off sectors still
        // to be read from the drive; Read goes on to drain held_.
        if (next_ >= end_) {
          done_ = true;
          return;
        }
        count = std::min<long>(kChunkSectors, end_ - next_);
      }
      const std::size_t size = static_cast<std::size_t>(count) * kSectorBytes;
      // A sector that cannot be read plays as silence rather than ending the track early.
      if (cdio_read_audio_sectors(cdio_, chunk.data(), static_cast<lsn_t>(next_ - kPregapFrames),
                                  static_cast<std::uint32_t>(count)) != DRIVER_OP_SUCCESS)
        std::memset(chunk.data(), 0, size);
      std::lock_guard lock(mutex_);
      // The first free byte, wrapped: head_ 340000 with 20000 held gives 360000, which is offset
      // 7200.
      const std::size_t tail = (head_ + held_) % ring_.size();
      const std::size_t part = std::min(size, ring_.size() - tail);
      std::memcpy(ring_.data() + tail, chunk.data(), part);
      std::memcpy(ring_.data(), chunk.data() + part, size - part);
      held_ += size;
      next_ += count;
    }
  }

  // Borrowed from the device's Disc, which has to outlive this stream.
  CdIo_t* cdio_;
  long next_;
  long end_;
  std::mutex mutex_;
  std::condition_variable space_;
  std::vector<std::uint8_t> ring_;
  // Offset of the oldest unread byte. held_ is counted separately because a full and an empty ring
  // would otherwise look the same.
  std::size_t head_ = 0;
  std::size_t held_ = 0;
  bool done_ = false;
  bool stop_ = false;
  std::thread reader_;  // last: it starts once the rest is ready
};

// The map puts tracks in number order, and the first file listed for a number wins. Tracks are
// laid end to end from frame 150, so a missing number leaves no gap: a first track of 2.5 seconds
// rounds to 188 frames and the next starts at 338. Files that do not load or have no known
// duration are left out.
std::vector<CdTrack> ReadTrackFolder(const std::string& folder) {
  std::map<int, std::string> files;
  for (const FolderEntry& entry : ListFolder(folder)) {
    const int number = entry.isFolder ? 0 : TrackFileNumber(entry.name);
    if (number >= 1 && files.count(number) == 0) files[number] = NativePath(folder + "\\" + entry.name);
  }
  std::vector<CdTrack> tracks;
  long start = kPregapFrames;
  for (const auto& [number, file] : files) {
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (music == nullptr) continue;
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    if (seconds <= 0) continue;
    CdTrack track;
    track.number = number;
    track.start = start;
    track.frames = std::lround(seconds * kCdFramesPerSecond);
    track.file = file;
    start += track.frames;
    tracks.push_back(track);
  }
  return tracks;
}

std::uint32_t CdAudioDevice::Open(SdlAudio& audio, const std::string& element, std::unique_ptr<MediaDevice>* device) {
  // Comes first because ReadTrackFolder loads music through the mixer to measure it.
  if (!audio.Open()) return MEDIAERR_HARDWARE;
  if (!element.empty() && IsFolder(element)) {
    std::vector<CdTrack> tracks = ReadTrackFolder(element);
    if (tracks.empty()) return MEDIAERR_DEVICE_NOT_READY;
    // The null disc is what later makes Play take the folder path.
    device->reset(new CdAudioDevice(audio, nullptr, std::move(tracks)));
    return MEDIAERR_NONE;
  }
  cdio_loglevel_default = CDIO_LOG_ERROR;
  CdIo_t* cdio = nullptr;
  // An empty element means the default drive; anything else that is not a folder is opened as an
  // image whose type libcdio detects.
  if (element.empty()) {
    cdio = cdio_open(nullptr, DRIVER_DEVICE);
  } else {
    if (!PathExists(element)) return MEDIAERR_INVALID_DEVICE_NAME;
    cdio = cdio_open(NativePath(element).c_str(), DRIVER_UNKNOWN);
  }
  if (cdio == nullptr) return element.empty() ? MEDIAERR_DEVICE_NOT_READY : MEDIAERR_INVALID_FILE;
  auto disc = std::make_unique<Disc>(cdio);
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return MEDIAERR_DEVICE_NOT_READY;
  std::vector<CdTrack> tracks;
  for (track_t t = first; t < first + count; ++t) {
    CdTrack track;
    track.number = t;
    // libcdio counts sectors from 0 at 00:02:00, so sector 0 becomes frame 150; the reader thread
    // subtracts the same 150 again.
    track.start = cdio_get_track_lsn(cdio, t) + kPregapFrames;
    track.frames = cdio_get_track_sec_count(cdio, t);
    track.audio = cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO;
    tracks.push_back(track);
  }
  device->reset(new CdAudioDevice(audio, std::move(disc), std::move(tracks)));
  return MEDIAERR_NONE;
}

CdAudioDevice::CdAudioDevice(SdlAudio& audio, std::unique_ptr<Disc> disc, std::vector<CdTrack> tracks)
    : audio_(audio), disc_(std::move(disc)), tracks_(std::move(tracks)) {}

CdAudioDevice::~CdAudioDevice() { Stop(); }

const CdTrack* CdAudioDevice::Track(int number) const {
  for (const CdTrack& track : tracks_)
    if (track.number == number) return &track;
  return nullptr;
}

// In TMSF the low byte is the track and the rest an offset into it, so 0x02 is the very start of
// track 2. An unknown track gives -1, which Play refuses both as a start, since no track holds it,
// and as an end, since it lies before any start.
long CdAudioDevice::DiscFrame(std::uint32_t position) const {
  if (format_ == MediaTimeFormat::Msf) return MsfToFrames(position);
  const CdTrack* track = Track(static_cast<int>(position & 0xFF));
  if (track == nullptr) return -1;
  return track->start + MsfToFrames(position >> 8);
}

// Positions are checked before Stop, so a play refused for its range leaves the current one
// running. Data tracks and positions outside every track cannot be a start. `to` is exclusive and
// is capped at the end of the last track.
std::uint32_t CdAudioDevice::Play(std::uint32_t from, std::optional<std::uint32_t> to, EndHandler ended) {
  if (format_ == MediaTimeFormat::Milliseconds) return MEDIAERR_OUTOFRANGE;
  const long first = DiscFrame(from);
  const CdTrack* track = nullptr;
  for (const CdTrack& t : tracks_)
    if (first >= t.start && first < t.start + t.frames) track = &t;
  if (track == nullptr || !track->audio) return MEDIAERR_OUTOFRANGE;
  const CdTrack& last = tracks_.back();
  long end = last.start + last.frames;
  if (to) end = std::min(end, DiscFrame(*to));
  if (end <= first) return MEDIAERR_OUTOFRANGE;
  Stop();
  if (!disc_) return PlayFolderTrack(*track, first - track->start, std::move(ended));
  stream_ = std::make_unique<SectorStream>(disc_->cdio, first, end);
  token_ = audio_.PlayStream(stream_.get(), std::move(ended));
  return MEDIAERR_NONE;
}

std::uint32_t CdAudioDevice::PlayFolderTrack(const CdTrack& track, long offset, EndHandler ended) {
  // A ripped track plays from the position to its own end.
  music_ = Mix_LoadMUS(track.file.c_str());
  if (music_ == nullptr) return MEDIAERR_INVALID_FILE;
  // The offset goes from frames to seconds: 150 frames are 2.0. If this fails, music_ stays set
  // and the next Stop frees it.
  token_ = audio_.PlayMusic(music_, static_cast<double>(offset) / kCdFramesPerSecond, std::move(ended));
  return token_ != 0 ? MEDIAERR_NONE : MEDIAERR_HARDWARE;
}

// The audio is halted first because it may still be reading from stream_ or music_. Clearing the
// members lets Stop run again with nothing playing, as it does before a first play.
std::uint32_t CdAudioDevice::Stop() {
  audio_.Halt(token_);
  token_ = 0;
  stream_.reset();
  if (music_ != nullptr) Mix_FreeMusic(music_);
  music_ = nullptr;
  return MEDIAERR_NONE;
}

std::uint32_t CdAudioDevice::Mode(std::uint32_t* mode) {
  *mode = audio_.IsPlaying(token_) ? MEDIA_MODE_PLAY : MEDIA_MODE_STOP;
  return MEDIAERR_NONE;
}

// Changes how Play reads later positions; a running play is not affected.
std::uint32_t CdAudioDevice::SetTimeFormat(MediaTimeFormat format) {
  if (format == MediaTimeFormat::Milliseconds) return MEDIAERR_UNSUPPORTED_FUNCTION;
  format_ = format;
  return MEDIAERR_NONE;
}

std::uint32_t CdAudioDevice::TrackLength(int number, std::uint32_t* msf) {
  const CdTrack* track = Track(number);
  if (track == nullptr) return MEDIAERR_OUTOFRANGE;
  *msf = FramesToMsf(track->frames);
  return MEDIAERR_NONE;
}

}  // namespace platform
