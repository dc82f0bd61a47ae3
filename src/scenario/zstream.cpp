// CZStream: the deflate and inflate loops over 64 KiB input and output buffers, and inflate of
// whole buffers through libdeflate.
#include "scenario/zstream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/filesystem.h"

namespace {

// The version the containers were first written with; zlib accepts any 1.x here.
constexpr const char* kZlibVersion = "1.1.3";
constexpr uInt kBufferSize = static_cast<uInt>(CZStream::kBufferSize);

CZStream::Source FileSource(std::FILE* file) {
  return [file](unsigned char* buffer, std::size_t size) -> long {
    std::size_t n = std::fread(buffer, 1, size, file);
    if (n < size && std::ferror(file)) return -1;
    return static_cast<long>(n);
  };
}

CZStream::Sink FileSink(std::FILE* file) {
  return [file](const unsigned char* data, std::size_t size) { return std::fwrite(data, 1, size, file) == size; };
}

CZStream::Source MemorySource(std::string_view in) {
  return [in, offset = std::size_t{0}](unsigned char* buffer, std::size_t size) mutable -> long {
    std::size_t n = std::min(size, in.size() - offset);
    std::memcpy(buffer, in.data() + offset, n);
    offset += n;
    return static_cast<long>(n);
  };
}

CZStream::Sink MemorySink(std::string& out) {
  out.clear();
  return [&out](const unsigned char* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return true;
  };
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

struct CZStream::Stream {
  z_stream z;
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> whole;
};

CZStream::CZStream()
    : stream_(std::make_unique<Stream>()),
      inBuffer_(std::make_unique<unsigned char[]>(kBufferSize)),
      outBuffer_(std::make_unique<unsigned char[]>(kBufferSize)) {}

CZStream::~CZStream() = default;

template <typename Code>
int CZStream::Pump(const Source& source, const Sink& sink, Code code) {
  z_stream& z = stream_->z;
  int result = kOk;
  bool inputEnded = false;
  z.next_out = outBuffer_.get();
  z.avail_out = kBufferSize;
  for (;;) {
    if (z.avail_in == 0 && !inputEnded) {
      long n = source(inBuffer_.get(), kBufferSize);
      if (n < 0) {
        result = kFileError;
        break;
      }
      // A short read is the end of the source: from now on deflate may finish the stream.
      inputEnded = static_cast<std::size_t>(n) < kBufferSize;
      z.next_in = inBuffer_.get();
      z.avail_in = static_cast<uInt>(n);
    }
    int rc = code(z, inputEnded);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR here means no progress with room to write: the source ended inside the stream.
    if (rc != Z_OK) {
      result = kStreamError;
      break;
    }
    if (z.avail_out == 0) {
      if (!sink(outBuffer_.get(), kBufferSize)) {
        result = kFileError;
        break;
      }
      z.next_out = outBuffer_.get();
      z.avail_out = kBufferSize;
    } else if (z.avail_in == 0 && inputEnded) {
      // Room to write and nothing left to read, yet no stream end: the stream was cut short.
      result = kStreamError;
      break;
    }
  }
  // What was inflated before a damaged part still goes out: the caller may use it.
  if (result != kFileError && z.avail_out < kBufferSize && !sink(outBuffer_.get(), kBufferSize - z.avail_out)) {
    result = kFileError;
  }
  return result;
}

int CZStream::Compress(const Source& source, const Sink& sink) {
  z_stream& z = stream_->z;
  z = z_stream{};
  if (deflateInit_(&z, Z_DEFAULT_COMPRESSION, kZlibVersion, sizeof(z_stream)) != Z_OK) return kInitFailed;
  int result =
      Pump(source, sink, [](z_stream& s, bool inputEnded) { return deflate(&s, inputEnded ? Z_FINISH : Z_NO_FLUSH); });
  if (deflateEnd(&z) != Z_OK && result == kOk) result = kEndFailed;
  return result;
}

int CZStream::Decompress(const Source& source, const Sink& sink) {
  z_stream& z = stream_->z;
  z = z_stream{};
  if (inflateInit_(&z, kZlibVersion, sizeof(z_stream)) != Z_OK) return kInitFailed;
  int result = Pump(source, sink, [](z_stream& s, bool) { return inflate(&s, Z_NO_FLUSH); });
  if (inflateEnd(&z) != Z_OK && result == kOk) result = kEndFailed;
  return result;
}

int CZStream::CompressFile(std::FILE* source, std::FILE* destination) {
  return Compress(FileSource(source), FileSink(destination));
}

int CZStream::DecompressFile(std::FILE* source, std::FILE* destination) {
  std::string in, out;
  if (!platform::ReadRest(source, in)) return kFileError;
  const int result = InflateWhole(in, out);
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), destination) != out.size()) return kFileError;
  return result;
}

int CZStream::CompressBytes(std::string_view in, std::string& out) {
  return Compress(MemorySource(in), MemorySink(out));
}

int CZStream::DecompressBytes(std::string_view in, std::string& out) { return InflateWhole(in, out); }

bool CZStream::KeepRoom(std::size_t size) {
  if (size <= keptRoom_) return true;
  std::unique_ptr<char[]> room(new (std::nothrow) char[size]);
  if (!room) return false;
  if (keptSize_ > 0) std::memcpy(room.get(), kept_.get(), keptSize_);
  kept_ = std::move(room);
  keptRoom_ = size;
  return true;
}

int CZStream::InflateWhole(std::string_view in, std::size_t limit) {
  keptSize_ = 0;
  if (!stream_->whole) stream_->whole.reset(libdeflate_alloc_decompressor());
  if (!stream_->whole) return kInitFailed;
  // Deflate codes at best 258 bytes in two bits, so no stream of `in` can inflate to more than
  // this; a damaged one makes the room grow no further.
  const std::size_t most = std::min(limit, in.size() > (SIZE_MAX - 4096) / 1032 ? SIZE_MAX : in.size() * 1032 + 4096);
  // The output goes to a buffer that is not cleared first: its pages that are never written cost
  // nothing, so the room can be generous and nearly any script fits at the first try; the room a
  // larger script needed stays for the next. Each further try inflates again from the start, so
  // the room grows fourfold: the tries that fall short then cost at most a third of the last one.
  std::size_t room = std::min(most, std::max({keptRoom_, in.size() > most / 32 ? most : in.size() * 32, kBufferSize}));
  for (;;) {
    if (!KeepRoom(room)) break;
    room = keptRoom_;
    std::size_t used = 0, produced = 0;
    const libdeflate_result r =
        libdeflate_zlib_decompress_ex(stream_->whole.get(), in.data(), in.size(), kept_.get(), std::min(room, most), &used, &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      keptSize_ = produced;
      return kOk;
    }
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    if (room >= most) {
      if (most == limit) return kFileError;
      break;
    }
    room = room > most / 4 ? most : room * 4;
  }
  // Damaged or cut short: the streaming loop gives the same result code and the part that
  // inflated before the damage, which a caller may still use.
  return Decompress(MemorySource(in), [this, limit](const unsigned char* data, std::size_t size) {
    if (size > limit - keptSize_) return false;
    if (keptSize_ + size > keptRoom_ && !KeepRoom(std::max(keptSize_ + size, keptRoom_ / 2 * 3))) return false;
    std::memcpy(kept_.get() + keptSize_, data, size);
    keptSize_ += size;
    return true;
  });
}

int CZStream::InflateWhole(std::string_view in, std::string& out, std::size_t limit) {
  const int result = InflateWhole(in, limit);
  out.assign(inflated());
  return result;
}
