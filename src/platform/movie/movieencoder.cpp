// Movie writing on libavformat/libavcodec, pictures converted by libswscale.
#include "platform/movie/movieencoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Encodes a made-up movie into a file: pictures painted by the recipe's callback and, if asked
// for, a sine tone. Writer holds the FFmpeg objects, frees them on every way out and keeps the
// text of a failure, which WriteMovie copies to the caller. The order is fixed: encoders are set
// up and opened, then the header is written, then pictures and sound in turn, then both encoders
// are drained, and the trailer comes last.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
  std::string error;

  // Copes with a half-built writer, since the free functions accept null. The output file is
  // closed before the format context that holds its pointer is freed; formats flagged AVFMT_NOFILE
  // have no such file to close.
  ~Writer() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_packet_free(&packet);
    if (format != nullptr) {
      if (format->pb != nullptr && (format->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Returns false so that callers can record the reason and leave in one statement. With code 0
  // the text stands alone, otherwise FFmpeg's description follows a colon.
  bool Fail(const std::string& what, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code != 0) av_strerror(code, text, sizeof text);
    error = code != 0 ? what + ": " + text : what;
    return false;
  }

  // Returns a context that is not open yet, so the caller can still set its fields. The caller
  // stores it in the writer, which frees it; the stream belongs to the format context.
  AVCodecContext* AddStream(const std::string& name, AVStream** stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr) {
      Fail("no encoder " + name);
      return nullptr;
    }
    *stream = avformat_new_stream(format, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (*stream == nullptr || context == nullptr) {
      avcodec_free_context(&context);
      Fail("out of memory");
      return nullptr;
    }
    // These containers keep the codec's headers in the file header instead of in the packets. The
    // encoder must know this before it is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return context;
  }

  // Settings must be complete before this call. The parameters are copied after opening because
  // the encoder fills some of them in then, such as its extra data.
  bool Open(AVCodecContext* context, AVStream* stream) {
    if (const int e = avcodec_open2(context, context->codec, nullptr); e < 0) return Fail("cannot open the encoder", e);
    if (const int e = avcodec_parameters_from_context(stream->codecpar, context); e < 0) return Fail("codec parameters", e);
    stream->time_base = context->time_base;
    return true;
  }

  // Sends a frame (null: the end) and writes every packet that comes out.
  bool Encode(AVCodecContext* context, AVStream* stream, const AVFrame* frame) {
    // Encode empties the encoder after each frame, so it has room for the next one here.
    if (const int e = avcodec_send_frame(context, frame); e < 0) return Fail("cannot encode", e);
    while (true) {
      const int e = avcodec_receive_packet(context, packet);
      // Both are normal ends: the encoder wants another frame, or it has given everything after
      // the null frame.
      if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
      if (e < 0) return Fail("cannot encode", e);
      // The muxer may have changed the stream's time base when the header was written. A stamp of
      // 1 in 1/30 units becomes 3000 in 1/90000 units.
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round.
      if (const int w = av_interleaved_write_frame(format, packet); w < 0) return Fail("cannot write", w);
    }
  }
};

}  // namespace

bool WriteMovie(const std::string& nativePath, const MovieRecipe& recipe, std::string* why) {
  // This setting holds for the whole process, not just for this movie.
  av_log_set_level(AV_LOG_QUIET);
  Writer w;
  // The argument is ignored; it lets a call to w.Fail be nested, which sets w.error before it is
  // read here.
  const auto fail = [&](bool) {
    if (why) *why = w.error;
    return false;
  };
  if (const int e = avformat_alloc_output_context2(&w.format, nullptr, nullptr, nativePath.c_str()); e < 0 || !w.format)
    return fail(w.Fail("no container for " + nativePath, e));

  w.video = w.AddStream(recipe.videoCodec, &w.videoStream);
  if (w.video == nullptr) return fail(false);
  w.video->width = recipe.width;
  w.video->height = recipe.height;
  // One tick is one picture, so the picture index serves directly as the time stamp.
  w.video->time_base = AVRational{1, recipe.fps};
  w.video->framerate = AVRational{recipe.fps, 1};
  // Half a second between key frames: 15 pictures at 30 per second.
  w.video->gop_size = recipe.fps / 2;
  // Without B-frames the packets leave the encoder in display order.
  w.video->max_b_frames = 0;
  const enum AVPixelFormat* formats = w.video->codec->pix_fmts;
  // Takes the encoder's first format, but the loop below prefers 4:2:0 wherever it is in the list.
  // An encoder without a list gets 4:2:0 too.
  w.video->pix_fmt = formats != nullptr ? formats[0] : AV_PIX_FMT_YUV420P;
  for (const enum AVPixelFormat* f = formats; f != nullptr && *f != AV_PIX_FMT_NONE; ++f)
    if (*f == AV_PIX_FMT_YUV420P) w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  if (recipe.videoCodec == "libx264") {
    av_opt_set(w.video->priv_data, "preset", "veryfast", 0);
    // The default quality 2 gives a crf of 20.
    av_opt_set_int(w.video->priv_data, "crf", 18 + recipe.quality, 0);
  } else if (recipe.quality > 0) {
    // The flag makes the encoder hold a fixed quantiser, given in lambda units. Quality 0 or less
    // leaves the encoder's own defaults.
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * recipe.quality;
    w.video->bit_rate = 4000000;
  }
  if (!w.Open(w.video, w.videoStream)) return fail(false);

  if (!recipe.audioCodec.empty()) {
    w.audio = w.AddStream(recipe.audioCodec, &w.audioStream);
    if (w.audio == nullptr) return fail(false);
    w.audio->sample_rate = 44100;
    w.audio->sample_fmt = w.audio->codec->sample_fmts ? w.audio->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->bit_rate = 128000;
    w.audio->time_base = AVRational{1, 44100};
    // The tone loop below writes just these four layouts, and its default case assumes planar
    // float, so anything else has to stop here.
    if (w.audio->sample_fmt != AV_SAMPLE_FMT_S16 && w.audio->sample_fmt != AV_SAMPLE_FMT_FLTP &&
        w.audio->sample_fmt != AV_SAMPLE_FMT_S16P && w.audio->sample_fmt != AV_SAMPLE_FMT_FLT)
      return fail(w.Fail("unsupported sample format of " + recipe.audioCodec));
    if (!w.Open(w.audio, w.audioStream)) return fail(false);
  }

  if ((w.format->oformat->flags & AVFMT_NOFILE) == 0)
    if (const int e = avio_open(&w.format->pb, nativePath.c_str(), AVIO_FLAG_WRITE); e < 0)
      return fail(w.Fail("cannot create " + nativePath, e));
  if (const int e = avformat_write_header(w.format, nullptr); e < 0) return fail(w.Fail("cannot write the header", e));

  AVFrame* picture = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  // The holders free both frames on every return below.
  std::shared_ptr<AVFrame> pictureHold(picture, [](AVFrame* f) { av_frame_free(&f); });
  std::shared_ptr<AVFrame> soundHold(sound, [](AVFrame* f) { av_frame_free(&f); });
  picture->format = w.video->pix_fmt;
  picture->width = recipe.width;
  picture->height = recipe.height;
  // The buffer's size follows from the format, width and height, so they are set first.
  if (av_frame_get_buffer(picture, 0) < 0) return fail(w.Fail("out of memory"));
  SwsContext* scaler = sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_BGR24, recipe.width, recipe.height,
                                      w.video->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
  std::shared_ptr<SwsContext> scalerHold(scaler, sws_freeContext);
  if (scaler == nullptr) return fail(w.Fail("no conversion to the encoder's pixels"));
  const int stride = recipe.width * 3;
  // Rows are packed without padding, 1920 bytes at a width of 640. The buffer starts black and is
  // kept between pictures, so paint finds the previous picture in it.
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(stride) * recipe.height);

  std::int64_t samplesWritten = 0;
  // Known only once the encoder is open. Zero means it takes any number of samples, and 1024 is
  // used.
  const int frameSize = w.audio != nullptr && w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
  if (w.audio != nullptr) {
    sound->format = w.audio->sample_fmt;
    sound->nb_samples = frameSize;
    av_channel_layout_copy(&sound->ch_layout, &w.audio->ch_layout);
    sound->sample_rate = 44100;
    if (av_frame_get_buffer(sound, 0) < 0) return fail(w.Fail("out of memory"));
  }
  // Writes whole frames until the sound reaches sampleEnd, so it may run past it by less than one
  // frame. With 1152 samples a frame, a target of 1470 writes two frames (2304), and a next target
  // of 2940 needs just one more. Does nothing without sound.
  const auto writeSoundUntil = [&](std::int64_t sampleEnd) {
    while (w.audio != nullptr && samplesWritten < sampleEnd) {
      // The encoder may still hold the last buffer; this gives the frame a fresh one in that case.
      if (av_frame_make_writable(sound) < 0) return w.Fail("out of memory");
      for (int i = 0; i < frameSize; ++i) {
        // Time comes from the running sample count, so the sine goes on smoothly across frames.
        const double t = static_cast<double>(samplesWritten + i) / 44100;
        const float v = static_cast<float>(0.3 * std::sin(2 * M_PI * recipe.toneHz * t));
        const auto s16 = static_cast<std::int16_t>(std::lround(v * 32767));
        for (int c = 0; c < 2; ++c) {
          // Packed formats interleave both channels in plane 0; planar ones have a plane per
          // channel.
          switch (w.audio->sample_fmt) {
            case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(sound->data[0])[i * 2 + c] = s16; break;
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(sound->data[c])[i] = s16; break;
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(sound->data[0])[i * 2 + c] = v; break;
            default: reinterpret_cast<float*>(sound->data[c])[i] = v; break;
          }
        }
      }
      sound->pts = samplesWritten;
      samplesWritten += frameSize;
      if (!w.Encode(w.audio, w.audioStream, sound)) return false;
    }
    return true;
  };

  for (int i = 0; i < recipe.frames; ++i) {
    if (recipe.paint) recipe.paint(i, bgr.data(), stride);
    if (av_frame_make_writable(picture) < 0) return fail(w.Fail("out of memory"));
    const std::uint8_t* src[1] = {bgr.data()};
    const int srcStride[1] = {stride};
    sws_scale(scaler, src, srcStride, 0, recipe.height, picture->data, picture->linesize);
    picture->pts = i;
    if (!w.Encode(w.video, w.videoStream, picture)) return fail(false);
    // Sound is brought up to the end of this picture so both streams advance together. Computing
    // the target from the index, not by adding up, keeps rounding from building up.
    if (!writeSoundUntil(static_cast<std::int64_t>(i + 1) * 44100 / recipe.fps)) return fail(false);
  }
  // The encoders may still hold packets, which must be written before the trailer.
  if (!w.Encode(w.video, w.videoStream, nullptr)) return fail(false);
  if (w.audio != nullptr && !w.Encode(w.audio, w.audioStream, nullptr)) return fail(false);
  if (const int e = av_write_trailer(w.format); e < 0) return fail(w.Fail("cannot finish the file", e));
  return true;
}

}  // namespace platform
