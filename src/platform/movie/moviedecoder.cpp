// FFmpeg behind MovieDecoder: demuxing, decoding, picture conversion and sound resampling.
#include "platform/movie/moviedecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Decodes a movie from a path or a block of memory into pictures with time stamps in micros and
// 16-bit stereo sound. Open and OpenMemory build an Impl, whose Setup chooses the streams. Step
// then reads a packet, feeds it to its decoder and appends what comes out to the caller's
// containers. At the end of the data the decoders are flushed, and one more Step collects what
// they held. Pictures and sound share one packet and one frame, so each must be released before it
// is used again.
constexpr int kOutWidth = 640;
constexpr int kOutHeight = 480;
// A damaged file that yields nothing but errors is given up after this many in a row.
constexpr int kMaxErrorRun = 64;
// A time stamp that jumps further than this from the one before is damage, not a pause.
constexpr std::int64_t kMaxPtsJumpMicros = 1000000;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Deleter for the shared_ptr in MoviePicture::hold. av_frame_free wants the address of a pointer,
// so it gets a local one to clear.
void FreeFrame(void* frame) {
  auto* f = static_cast<AVFrame*>(frame);
  av_frame_free(&f);
}

// Read position over bytes it does not own. pos never passes size, which keeps the subtraction in
// ReadMemory from wrapping.
struct Memory {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buf, int size) {
  auto* m = static_cast<Memory*>(opaque);
  // A short read is normal: with 100 bytes and pos 70, asking for 50 yields 30, and the next call
  // reports the end of the file.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m->size - m->pos);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buf, m->data + m->pos, n);
  m->pos += n;
  return static_cast<int>(n);
}

std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(opaque);
  // AVSEEK_SIZE is a question about the length, not a seek, so pos stays where it is.
  if ((whence & AVSEEK_SIZE) != 0) return static_cast<std::int64_t>(m->size);
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(m->pos); break;
    case SEEK_END: base = static_cast<std::int64_t>(m->size); break;
    default: return -1;
  }
  const std::int64_t to = base + offset;
  // Seeking exactly to the end is allowed; the next read then returns AVERROR_EOF.
  if (to < 0 || to > static_cast<std::int64_t>(m->size)) return -1;
  m->pos = static_cast<std::size_t>(to);
  return to;
}

// One decoder of one stream.
struct Stream {
  int index = -1;
  AVCodecContext* codec = nullptr;
  ~Stream() { avcodec_free_context(&codec); }
};

// Fills `stream` only on full success, so a null codec afterwards means the movie has no such
// stream in use. `related` prefers a stream that belongs with the given one; -1 sets no
// preference.
bool OpenStream(AVFormatContext* format, AVMediaType type, int related, Stream* stream, std::string* why) {
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(format, type, -1, related, &decoder, 0);
  if (index < 0 || decoder == nullptr) {
    if (why) *why = index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its pictures" : "no picture stream";
    return false;
  }
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  if (codec == nullptr || avcodec_parameters_to_context(codec, format->streams[index]->codecpar) < 0) {
    avcodec_free_context(&codec);
    if (why) *why = "cannot set up the decoder";
    return false;
  }
  // Makes the decoder refuse pictures larger than the limit, so a damaged header cannot demand
  // huge buffers.
  codec->max_pixels = MovieDecoder::kMaxPixels;
  codec->thread_count = 1;  // a 640x480 movie needs no more, and the order of work stays fixed
  codec->pkt_timebase = format->streams[index]->time_base;
  if (const int error = avcodec_open2(codec, decoder, nullptr); error < 0) {
    avcodec_free_context(&codec);
    if (why) *why = std::string("the ") + decoder->name + " decoder refuses it: " + AvError(error);
    return false;
  }
  stream->index = index;
  stream->codec = codec;
  return true;
}

}  // namespace

struct MovieDecoder::Impl {
  Options options;
  // Set only by OpenMemory. The I/O context keeps a raw pointer to it, so it lives on the heap at
  // a fixed address and is freed after ~Impl has released that context.
  std::unique_ptr<Memory> memory;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  Stream video;
  Stream audio;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // What the resampler was made for: the decoder may change any of it from one frame to the next.
  int inFormat = -1;
  int inRate = 0;
  AVChannelLayout inLayout{};
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The first picture's time stamp in micros: the movie's time line starts with it.
  std::int64_t origin = AV_NOPTS_VALUE;
  std::int64_t soundFirst = AV_NOPTS_VALUE;  // the first sound's time stamp in micros
  // -1 until a picture has been converted.
  std::int64_t lastPts = -1;
  std::int64_t frameMicros = 40000;
  bool soundStarted = false;
  // Set at the end of the data: no more packets are read, and the next Step only collects what the
  // decoders still hold.
  bool draining = false;
  bool ended = false;
  int errorRun = 0;
  std::string error;

  // The format context is closed before the I/O context it reads through. The buffer is freed
  // through io->buffer because FFmpeg may have replaced the one first allocated. The codecs follow
  // when the Stream members are destroyed.
  ~Impl() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avformat_close_input(&format);
    if (io != nullptr) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  bool Setup(std::string* why) {
    if (const int e = avformat_find_stream_info(format, nullptr); e < 0) {
      if (why) *why = "cannot read its streams: " + AvError(e);
      return false;
    }
    if (!OpenStream(format, AVMEDIA_TYPE_VIDEO, -1, &video, why)) return false;
    const AVStream* vs = format->streams[video.index];
    const AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(vs), nullptr);
    // 25 pictures a second give 1000000 * 1 / 25 = 40000 micros, and 30000/1001 gives 33367. The
    // default stays when no rate is known.
    if (rate.num > 0 && rate.den > 0) frameMicros = std::clamp<std::int64_t>(av_rescale(1000000, rate.den, rate.num), 1000, 1000000);
    // The result and the reason are ignored on purpose: a movie whose sound cannot be decoded
    // still plays silently, while a missing picture stream fails Setup.
    if (options.sound) OpenStream(format, AVMEDIA_TYPE_AUDIO, video.index, &audio, nullptr);
    return packet != nullptr && frame != nullptr;
  }

  std::int64_t Micros(std::int64_t ts, AVRational base) const {
    return av_rescale_q(ts, base, AVRational{1, 1000000});
  }

  // Time stamps of damaged files jump about; pictures keep their order and a steady pace.
  std::int64_t PicturePts() {
    const std::int64_t ts = frame->best_effort_timestamp;
    std::int64_t pts = -1;
    if (ts != AV_NOPTS_VALUE) {
      std::int64_t micros = Micros(ts, format->streams[video.index]->time_base);
      if (origin == AV_NOPTS_VALUE) origin = micros;
      pts = micros - origin;
    }
    // The first picture starts at 0, with or without a time stamp of its own.
    if (lastPts < 0) return std::clamp<std::int64_t>(pts, 0, kMaxPtsJumpMicros);
    // With lastPts 80000 and 40000 per picture, a stamp of 5000000, one of 20000 or a missing one
    // (-1) all become 120000. A stamp equal to lastPts is kept.
    if (pts < lastPts || pts > lastPts + kMaxPtsJumpMicros) pts = lastPts + frameMicros;
    return pts;
  }

  bool Convert(MoviePicture* picture) {
    const auto source = static_cast<AVPixelFormat>(frame->format);
    if (frame->width <= 0 || frame->height <= 0 || source == AV_PIX_FMT_NONE) return false;
    picture->format = options.format;
    if (options.format == PictureFormat::Yuv420 && source == AV_PIX_FMT_YUV420P) {
      // The clone shares the decoder's buffers instead of copying pixels, and hold keeps them
      // alive after `frame` is released. This path keeps the movie's own size; the ones below
      // scale to 640x480.
      AVFrame* copy = av_frame_clone(frame);
      if (copy == nullptr) return false;
      picture->hold = std::shared_ptr<void>(copy, FreeFrame);
      picture->width = copy->width;
      picture->height = copy->height;
      for (int i = 0; i < 3; ++i) {
        picture->planes[i] = copy->data[i];
        picture->strides[i] = copy->linesize[i];
      }
      return true;
    }
    const bool bgr = options.format == PictureFormat::Bgr640x480;
    const AVPixelFormat target = bgr ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
    // Reuses the scaler while size and format stay the same and replaces it when the decoder
    // changes them in mid-movie.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, source, kOutWidth, kOutHeight, target,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return false;
    AVFrame* out = av_frame_alloc();
    if (out == nullptr) return false;
    picture->hold = std::shared_ptr<void>(out, FreeFrame);
    out->format = target;
    out->width = kOutWidth;
    out->height = kOutHeight;
    // 640 BGR pixels make rows of 1,920 bytes: already the engine's 4-byte row padding.
    if (av_frame_get_buffer(out, bgr ? 1 : 32) < 0) return false;
    picture->width = kOutWidth;
    picture->height = kOutHeight;
    if (bgr) {
      // Rows go bottom-up: write from the last row with a negative stride.
      std::uint8_t* last[1] = {out->data[0] + static_cast<std::ptrdiff_t>(kOutHeight - 1) * out->linesize[0]};
      const int stride[1] = {-out->linesize[0]};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, last, stride);
      picture->planes[0] = out->data[0];
      picture->strides[0] = out->linesize[0];
    } else {
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
      for (int i = 0; i < 3; ++i) {
        picture->planes[i] = out->data[i];
        picture->strides[i] = out->linesize[i];
      }
    }
    return true;
  }

  // One packet may yield no picture or several, so this loops until the decoder has nothing ready.
  void ReceivePictures(std::deque<MoviePicture>& pictures) {
    while (avcodec_receive_frame(video.codec, frame) == 0) {
      MoviePicture picture;
      picture.ptsMicros = PicturePts();
      if (Convert(&picture)) {
        // Only pictures that are handed out move lastPts; one that fails to convert leaves no mark
        // on the time line.
        lastPts = picture.ptsMicros;
        pictures.push_back(std::move(picture));
        // Only a converted picture ends a run of errors; decoded sound does not.
        errorRun = 0;
      }
      av_frame_unref(frame);
    }
  }

  // A resampler from the frame's own format; false when it cannot be converted.
  bool FitResampler() {
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0) {
      if (frame->ch_layout.nb_channels <= 0 || frame->ch_layout.nb_channels > 64) return false;
      // A layout that gives only a channel count gets FFmpeg's default for that count, since the
      // resampler needs to know which channel is which.
      av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
      return false;
    }
    if (resampler != nullptr && frame->format == inFormat && frame->sample_rate == inRate &&
        av_channel_layout_compare(&in, &inLayout) == 0) {
      av_channel_layout_uninit(&in);
      return true;
    }
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    // inLayout takes over what `in` holds, so `in` must not be released after this.
    inLayout = in;
    inFormat = frame->format;
    inRate = frame->sample_rate;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    if (inRate <= 0 || inRate > 1000000 ||
        swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, kSampleRate, &inLayout,
                            static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
      // Leaves the resampler null, so the next frame does not match the cached settings and tries
      // again.
      swr_free(&resampler);
      return false;
    }
    return true;
  }

  void ReceiveSound(std::vector<std::int16_t>& pcm) {
    while (avcodec_receive_frame(audio.codec, frame) == 0) {
      // Sound that cannot be converted is left out; the pictures go on.
      if (frame->nb_samples <= 0 || !FitResampler()) {
        av_frame_unref(frame);
        continue;
      }
      if (!soundStarted) {
        // Set even when this frame has no time stamp: a later one would not tell when the sound
        // began, so soundFirst then stays unset.
        soundStarted = true;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
          soundFirst = Micros(frame->best_effort_timestamp, format->streams[audio.index]->time_base);
      }
      // An upper bound in samples per channel, including what the resampler still holds. The
      // vector is grown to it, then cut back to what was really written: room 1100 and got 1024
      // keep 1024 * kChannels values. A failed conversion counts as 0 and adds nothing.
      const int room = swr_get_out_samples(resampler, frame->nb_samples);
      if (room > 0) {
        const std::size_t at = pcm.size();
        pcm.resize(at + static_cast<std::size_t>(room) * kChannels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pcm.data() + at)};
        const int got = swr_convert(resampler, out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        pcm.resize(at + static_cast<std::size_t>(std::max(got, 0)) * kChannels);
      }
      av_frame_unref(frame);
    }
  }

  // A null packet tells the decoder that no more input follows, so it releases the frames it has
  // been holding back.
  void Feed(Stream& stream, const AVPacket* p) {
    const int e = avcodec_send_packet(stream.codec, p);
    // EAGAIN and end of file are states of the decoder, not damage, and do not count towards the
    // run.
    if (e < 0 && e != AVERROR(EAGAIN) && e != AVERROR_EOF) {
      if (++errorRun >= kMaxErrorRun) Fail("too many decoding errors: " + AvError(e));
    }
  }

  // Keeps the first reason when called again; ended makes each later Step return false at once.
  void Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    ended = true;
  }

  // True means another call is worthwhile, not that anything was added.
  bool Step(std::deque<MoviePicture>& pictures, std::vector<std::int16_t>& pcm) {
    if (ended) return false;
    if (draining) {
      // The last pictures and sound are appended in the same call that returns false, so the
      // caller must look at both containers after that too.
      ReceivePictures(pictures);
      if (audio.codec != nullptr) ReceiveSound(pcm);
      ended = true;
      return false;
    }
    const int e = av_read_frame(format, packet);
    if (e < 0) {
      // Some formats report the end of the data as another error, so the reader's own end-of-file
      // mark is asked as well. Other errors are skipped by trying again on the next Step, up to
      // the limit.
      if (e != AVERROR_EOF && !(format->pb != nullptr && avio_feof(format->pb))) {
        if (++errorRun < kMaxErrorRun) return true;
        Fail("cannot read on: " + AvError(e));
      }
      // The decoders give up what they still hold.
      draining = true;
      Feed(video, nullptr);
      if (audio.codec != nullptr) Feed(audio, nullptr);
      return true;
    }
    if (packet->stream_index == video.index) {
      Feed(video, packet);
      ReceivePictures(pictures);
    } else if (audio.codec != nullptr && packet->stream_index == audio.index) {
      Feed(audio, packet);
      ReceiveSound(pcm);
    }
    // Runs for packets of other streams too, which are dropped here.
    av_packet_unref(packet);
    // False when Feed has just given up on this packet.
    return !ended;
  }
};

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& nativePath, const Options& options, std::string* why) {
  // The log level is global to the process, so this silences FFmpeg everywhere, not just for this
  // movie.
  av_log_set_level(AV_LOG_QUIET);
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  // On failure FFmpeg frees the format context and clears the pointer, so ~Impl has nothing left
  // to close.
  if (const int e = avformat_open_input(&impl->format, nativePath.c_str(), nullptr, nullptr); e < 0) {
    if (why) *why = "cannot open it: " + AvError(e);
    return nullptr;
  }
  if (!impl->Setup(why)) return nullptr;
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

// Does not copy the bytes: `data` must stay valid as long as the decoder lives, since every Step
// may read from it.
std::unique_ptr<MovieDecoder> MovieDecoder::OpenMemory(const std::uint8_t* data, std::size_t size, const Options& options,
                                                       std::string* why) {
  av_log_set_level(AV_LOG_QUIET);
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->memory = std::make_unique<Memory>(Memory{data, size});
  constexpr int kBuffer = 32768;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  impl->io = buffer ? avio_alloc_context(buffer, kBuffer, 0, impl->memory.get(), ReadMemory, nullptr, SeekMemory) : nullptr;
  impl->format = avformat_alloc_context();
  if (impl->io == nullptr || impl->format == nullptr) {
    // The I/O context owns the buffer once it has been created, so it is freed here only when that
    // failed; otherwise ~Impl does it.
    if (impl->io == nullptr) av_free(buffer);
    if (why) *why = "out of memory";
    return nullptr;
  }
  // A preset pb makes avformat_open_input read through the callbacks, which is why no path is
  // given. FFmpeg does not close such a pb, so ~Impl frees it itself.
  impl->format->pb = impl->io;
  if (const int e = avformat_open_input(&impl->format, nullptr, nullptr, nullptr); e < 0) {
    if (why) *why = "cannot open it: " + AvError(e);
    return nullptr;
  }
  if (!impl->Setup(why)) return nullptr;
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

bool MovieDecoder::hasSound() const { return impl_->audio.codec != nullptr; }
std::int64_t MovieDecoder::frameMicros() const { return impl_->frameMicros; }
// Offset of the sound from the first picture, negative when the sound begins earlier: origin 80000
// and first sound 100000 give 20000. It is 0 until both have been decoded with a time stamp, so
// ask only after stepping that far.
std::int64_t MovieDecoder::soundStartMicros() const {
  if (impl_->origin == AV_NOPTS_VALUE || impl_->soundFirst == AV_NOPTS_VALUE) return 0;
  return std::clamp<std::int64_t>(impl_->soundFirst - impl_->origin, -kMaxPtsJumpMicros, kMaxPtsJumpMicros);
}
const std::string& MovieDecoder::error() const { return impl_->error; }

bool MovieDecoder::Step(std::deque<MoviePicture>& pictures, std::vector<std::int16_t>& pcm) {
  return impl_->Step(pictures, pcm);
}

}  // namespace platform
