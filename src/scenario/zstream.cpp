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

// Refuses what would take `out` past `limit` bytes.
CZStream::Sink MemorySink(std::string& out, std::size_t limit = std::string::npos) {
  out.clear();
  return [&out, limit](const unsigned char* data, std::size_t size) {
    if (size > limit - std::min(limit, out.size())) return false;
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

int CZStream::InflateWhole(std::string_view in, std::string& out, std::size_t limit) {
  if (!stream_->whole) stream_->whole.reset(libdeflate_alloc_decompressor());
  if (!stream_->whole) return kInitFailed;
  // The output goes to a buffer that is not cleared first: its pages that are never written cost
  // nothing, so the room can be generous and nearly any script fits at the first try. Each
  // further try inflates again from the start, so the room grows fourfold: the tries that fall
  // short then cost at most a third of the last one.
  std::size_t room = std::min(limit, std::max<std::size_t>(in.size() > limit / 32 ? limit : in.size() * 32, kBufferSize));
  for (;;) {
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[room]);
    if (!buffer) break;
    std::size_t used = 0, produced = 0;
    const libdeflate_result r =
        libdeflate_zlib_decompress_ex(stream_->whole.get(), in.data(), in.size(), buffer.get(), room, &used, &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      out.assign(buffer.get(), produced);
      return kOk;
    }
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    if (room == limit) {
      out.clear();
      return kFileError;
    }
    room = room > limit / 4 ? limit : room * 4;
  }
  // Damaged or cut short: the streaming loop gives the same result code and the part that
  // inflated before the damage, which a caller may still use.
  return Decompress(MemorySource(in), MemorySink(out, limit));
}
