// CZStream: round trips at the buffer boundaries, zlib-identical output and every failure code.
#include "scenario/zstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "platform/filesystem.h"

namespace {

// Text-like bytes that compress well, or noise that does not.
std::string Bytes(std::size_t size, bool noise, unsigned seed = 1) {
  // The generator is seeded from the argument, so equal arguments give equal bytes, and a test can
  // call this again instead of keeping the text.
  std::mt19937 random(seed);
  std::string s(size, '\0');
  static const char kText[] = "\x82\xa0\x82\xa2\x82\xa4 &CG_BG(BG01) #1 label:\r\n";
  for (std::size_t i = 0; i < size; ++i) {
    // random() % 3 / 2 is 0, 0 or 1, so about a third of the bytes slip one place ahead in the
    // pattern; the text stays compressible without being a plain repeat. The - 1 keeps the
    // terminating NUL out.
    s[i] = noise ? static_cast<char>(random()) : kText[(i + random() % 3 / 2) % (sizeof kText - 1)];
  }
  return s;
}

std::string ZlibCompress(const std::string& in) {
  // compressBound gives the worst case; compress2 then overwrites size with the length really
  // used, and the resize cuts the rest. The level matters: another one could give different bytes
  // and break the comparisons with CZStream.
  uLongf size = compressBound(in.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()), in.size(),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(size);
  return out;
}

platform::FilePtr FileWith(const std::string& bytes) {
  platform::FilePtr f(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

std::string Contents(std::FILE* f) {
  // Reads from the start wherever the stream stood and leaves it at the end, so a caller that goes
  // on to decompress the same file has to rewind first.
  std::rewind(f);
  std::string s;
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) s.append(block, n);
  return s;
}

TEST(CZStream, FilesRoundTripAndMatchZlibAtBufferBoundaries) {
  // The sizes sit just below, on and just above 65536 and its multiples, where a block loop can
  // lose or repeat a piece. Empty input must still give a complete stream. Noise hardly shrinks,
  // so the packed side crosses the boundaries as well.
  const std::pair<std::size_t, bool> cases[] = {{0, false},     {1, false},           {65535, false},
                                                {65536, false}, {65537, false},       {3 * 65536, false},
                                                {200000, true}, {65536 * 2 + 7, true}};
  CZStream z;
  for (const auto& [size, noise] : cases) {
    const std::string text = Bytes(size, noise);
    platform::FilePtr source = FileWith(text), packed(std::tmpfile()), unpacked(std::tmpfile());
    ASSERT_EQ(z.CompressFile(source.get(), packed.get()), CZStream::kOk) << size;
    const std::string compressed = Contents(packed.get());
    EXPECT_EQ(compressed, ZlibCompress(text)) << size;
    std::rewind(packed.get());
    ASSERT_EQ(z.DecompressFile(packed.get(), unpacked.get()), CZStream::kOk) << size;
    EXPECT_EQ(Contents(unpacked.get()), text) << size;
  }
}

TEST(CZStream, CompressesFromTheCurrentPositionAndStopsAtTheStreamEnd) {
  CZStream z;
  platform::FilePtr source = FileWith("HEADER" + Bytes(1000, false));
  // Skips the 6 bytes of "HEADER", which must not turn up in the output.
  std::fseek(source.get(), 6, SEEK_SET);
  platform::FilePtr packed(std::tmpfile());
  ASSERT_EQ(z.CompressFile(source.get(), packed.get()), 0);
  // Bytes after the stream's end are not part of it.
  std::fwrite("trailing", 1, 8, packed.get());
  std::rewind(packed.get());
  platform::FilePtr out(std::tmpfile());
  ASSERT_EQ(z.DecompressFile(packed.get(), out.get()), 0);
  EXPECT_EQ(Contents(out.get()), Bytes(1000, false));
}

TEST(CZStream, DamagedInputFailsWithStreamErrorAndKeepsWhatCameBefore) {
  CZStream z;
  const std::string text = Bytes(300000, true, 7);
  const std::string good = ZlibCompress(text);
  struct Case {
    const char* what;
    std::string input;
    bool truncated;  // then what came out is a true beginning of the text
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x55;
  // The last byte belongs to the checksum that ends a zlib stream, so the whole text has been
  // decoded before the mismatch shows. That is why this case is marked truncated below although
  // nothing is cut off.
  std::string badTrailer = good;
  badTrailer.back() ^= 1;
  // Cutting 2 bytes leaves half of the four-byte checksum. After a flipped byte the decoded data
  // itself may be wrong, so there only the length is checked.
  const Case cases[] = {
      {"empty", "", true},
      {"garbage", Bytes(5000, true, 3), false},
      {"truncated in the data", good.substr(0, good.size() / 2), true},
      {"truncated before the trailer", good.substr(0, good.size() - 2), true},
      {"flipped byte", flipped, false},
      {"wrong Adler-32", badTrailer, true},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(z.DecompressBytes(c.input, out), CZStream::kStreamError) << c.what;
    EXPECT_LE(out.size(), text.size()) << c.what;
    if (c.truncated) {
      EXPECT_TRUE(out == text.substr(0, out.size())) << c.what;
    }
    platform::FilePtr source = FileWith(c.input), sink(std::tmpfile());
    EXPECT_EQ(z.DecompressFile(source.get(), sink.get()), CZStream::kStreamError) << c.what;
  }
  // The object is still good after failures.
  std::string out;
  ASSERT_EQ(z.DecompressBytes(good, out), 0);
  EXPECT_TRUE(out == text);
}

TEST(CZStream, ReadAndWriteErrorsAreFileErrors) {
  CZStream z;
  platform::FilePtr full(std::fopen("/dev/full", "wb"));
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Without a buffer the failure shows at the write itself; a buffered stream could accept the
  // data and fail only when flushed.
  std::setvbuf(full.get(), nullptr, _IONBF, 0);
  platform::FilePtr source = FileWith(Bytes(200000, true));
  EXPECT_EQ(z.CompressFile(source.get(), full.get()), CZStream::kFileError);
  platform::FilePtr packed = FileWith(ZlibCompress(Bytes(200000, true)));
  EXPECT_EQ(z.DecompressFile(packed.get(), full.get()), CZStream::kFileError);
  // A source opened for writing only cannot be read.
  platform::FilePtr writeOnly(std::fopen("/dev/null", "wb"));
  platform::FilePtr sink(std::tmpfile());
  // A failed read looks like an end of input unless the stream's error flag is checked. For
  // decompression the two differ in the result: empty input gives kStreamError, as tested above.
  EXPECT_EQ(z.CompressFile(writeOnly.get(), sink.get()), CZStream::kFileError);
  EXPECT_EQ(z.DecompressFile(writeOnly.get(), sink.get()), CZStream::kFileError);
}

TEST(CZStream, MemoryOverloadsMatchTheFileLoops) {
  CZStream z;
  for (std::size_t size : {std::size_t{0}, std::size_t{65536}, std::size_t{140000}}) {
    const std::string text = Bytes(size, false, 5);
    std::string packed, unpacked;
    ASSERT_EQ(z.CompressBytes(text, packed), 0);
    EXPECT_EQ(packed, ZlibCompress(text));
    ASSERT_EQ(z.DecompressBytes(packed, unpacked), 0);
    EXPECT_EQ(unpacked, text);
  }
}

TEST(CZStream, WholeInflateGrowsItsOutputAndKeepsToTheLimit) {
  CZStream z;
  // A run of one byte shrinks a thousandfold: the output room has to grow several times.
  const std::string run(3 << 20, 'a');
  const std::string packed = ZlibCompress(run);
  std::string out;
  ASSERT_EQ(z.InflateWhole(packed, out), CZStream::kOk);
  EXPECT_TRUE(out == run);
  // The limit is inclusive: room for exactly 3145728 bytes is enough.
  ASSERT_EQ(z.InflateWhole(packed, out, run.size()), CZStream::kOk);
  EXPECT_TRUE(out == run);
  // One byte over the limit is refused as a sink that takes no more would refuse it, and so is
  // a damaged stream that would pass the limit before its damage.
  EXPECT_EQ(z.InflateWhole(packed, out, run.size() - 1), CZStream::kFileError);
  std::string damaged = packed;
  damaged.back() ^= 1;
  // The damage is in the checksum, behind all the data, so the limit is met first and decides the
  // code. Without a limit the damage is reported, and the complete run is still handed back.
  EXPECT_EQ(z.InflateWhole(damaged, out, run.size() - 1), CZStream::kFileError);
  EXPECT_EQ(z.InflateWhole(damaged, out), CZStream::kStreamError);
  EXPECT_TRUE(out == run);
}

}  // namespace
