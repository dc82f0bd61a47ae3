// Fuzzes the .OLS container reader and CZStream's inflate: any bytes are refused or inflated
// without a crash, the file and memory loops agree, and deflating any bytes inflates back to them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzzgame.h"
#include "scenario/scenariofiles.h"
#include "scenario/zstream.h"

namespace {
// What ReadContainer writes, reading from and writing to memory streams.
int ReadFromMemory(std::string_view bytes, std::string& text) {
  std::string copy(bytes);
  std::FILE* in = fmemopen(copy.data(), copy.size(), "rb");
  char* out = nullptr;
  std::size_t outSize = 0;
  std::FILE* sink = open_memstream(&out, &outSize);
  if (!in || !sink) std::abort();
  const int result = ReadContainer(in, sink);
  std::fclose(in);
  std::fclose(sink);
  text.assign(out, outSize);
  std::free(out);
  return result;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::Bytes(data, size);
  static CZStream z;

  std::string text;
  const int result = ReadFromMemory(bytes, text);
  if (bytes.substr(0, kContainerMagic.size()) == kContainerMagic) {
    std::string inflated;
    const int memory = z.DecompressBytes(bytes.substr(kContainerMagic.size()), inflated);
    if (memory != result || inflated != text) __builtin_trap();
  } else if (result != kNotAContainer || !text.empty()) {
    __builtin_trap();
  }

  std::string deflated, back;
  if (z.CompressBytes(bytes, deflated) != CZStream::kOk) __builtin_trap();
  if (z.DecompressBytes(deflated, back) != CZStream::kOk || back != bytes) __builtin_trap();
  return 0;
}
