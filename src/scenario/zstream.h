// Whole-file zlib compression and decompression (script containers and save files): deflate
// through two 64 KiB buffers with zlib, so written files stay as they always were; inflate of
// the whole input at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// One object may run any number of CompressFile / DecompressFile calls, one after another; each
// call sets up and ends its own zlib stream. It holds no state between calls but its buffers.
class CZStream {
 public:
  static constexpr std::size_t kBufferSize = 65536;

  // Results of every operation below.
  static constexpr int kOk = 0;
  static constexpr int kInitFailed = -3;   // the zlib stream could not be set up
  static constexpr int kStreamError = -4;  // deflate or inflate failed: damaged or truncated data
  static constexpr int kEndFailed = -5;    // ending the zlib stream failed
  // Reading the source or writing the destination failed (where the original's file object
  // threw its file exception). Callers treat it as the file error they log.
  static constexpr int kFileError = -6;

  // Allocates both buffers; throws std::bad_alloc when it cannot.
  CZStream();
  ~CZStream();
  CZStream(const CZStream&) = delete;
  CZStream& operator=(const CZStream&) = delete;

  // Deflates everything from the source's current position to its end into the destination at
  // its current position, at zlib's default level with the standard zlib wrapper. The output is
  // byte for byte what compress2(..., Z_DEFAULT_COMPRESSION) gives for the same bytes.
  int CompressFile(std::FILE* source, std::FILE* destination);
  // Inflates one zlib stream that starts at the source's current position into the destination.
  // The source is read to its end; bytes after the stream are ignored. A stream that ends before
  // its trailer (truncated file) is kStreamError. Whatever was inflated before a failure has been
  // written to the destination.
  int DecompressFile(std::FILE* source, std::FILE* destination);

  // The same loops over bytes in memory (save files read their data part into memory first).
  // `out` is replaced by the result; on failure it holds what was produced before it.
  int CompressBytes(std::string_view in, std::string& out);
  int DecompressBytes(std::string_view in, std::string& out);
  // Inflates the zlib stream at the start of `in` as one piece (bytes after the stream are
  // ignored) into a buffer this object keeps from one call to the next, so that inflating one
  // script after another maps no new memory; inflated() views the result until the next call.
  // An output beyond `limit` bytes is kFileError, as from a sink that takes no more. Damaged or
  // truncated data gives what Decompress gives: kStreamError, and what inflated before the damage.
  int InflateWhole(std::string_view in, std::size_t limit = std::string::npos);
  std::string_view inflated() const { return {kept_.get(), keptSize_}; }
  // The same, the result copied to `out`.
  int InflateWhole(std::string_view in, std::string& out, std::size_t limit = std::string::npos);

  // A source fills `buffer` with up to `size` bytes and returns how many, or -1 on a read error.
  // A sink takes `size` bytes and returns false on a write error.
  using Source = std::function<long(unsigned char* buffer, std::size_t size)>;
  using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;
  int Compress(const Source& source, const Sink& sink);
  int Decompress(const Source& source, const Sink& sink);

 private:
  struct Stream;
  // The read-code-write loop both directions share; `code` runs deflate or inflate once.
  template <typename Code>
  int Pump(const Source& source, const Sink& sink, Code code);

  // Makes room for `size` bytes in the kept buffer, keeping what it holds; false when that
  // memory cannot be had.
  bool KeepRoom(std::size_t size);

  std::unique_ptr<Stream> stream_;
  std::unique_ptr<unsigned char[]> inBuffer_;
  std::unique_ptr<unsigned char[]> outBuffer_;
  // InflateWhole's output; its pages are touched only as far as an output has reached.
  std::unique_ptr<char[]> kept_;
  std::size_t keptRoom_ = 0;
  std::size_t keptSize_ = 0;
};
