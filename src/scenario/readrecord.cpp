// The read record's file: "ORVEXRD1", the count (32 bits), the keys (64 bits each, ascending),
// then the CRC-32 of everything before it; all little-endian.
#include "scenario/readrecord.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "platform/filesystem.h"

namespace {

constexpr std::string_view kMagic = "ORVEXRD1";
// Far more blocks than any game has; a larger count is damage, not a record.
constexpr std::uint32_t kMaxKeys = 4u << 20;

std::uint64_t LoadLittle(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

void StoreLittle(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

std::uint64_t CReadRecord::Key(std::string_view place, std::string_view nameLine, std::string_view text) {
  // FNV-1a over the three parts, each closed by a zero byte so that no two splits collide.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::string_view part : {place, nameLine, text}) {
    for (const char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    h *= 0x100000001b3ull;
  }
  return h;
}

void CReadRecord::Open(std::string path) {
  path_ = std::move(path);
  keys_.clear();
  changed_ = false;
  if (!platform::PathExists(path_)) return;
  std::string bytes;
  const std::size_t limit = kMagic.size() + 4 + std::size_t{kMaxKeys} * 8 + 4;
  const char* problem = nullptr;
  if (!platform::ReadWholeFile(path_, bytes, limit)) {
    problem = "it cannot be read";
  } else if (bytes.size() < kMagic.size() + 8 || std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
    problem = "it is not a read record";
  } else {
    const std::uint64_t count = LoadLittle(bytes.data() + kMagic.size(), 4);
    if (bytes.size() != kMagic.size() + 4 + count * 8 + 4) {
      problem = "its length does not match its count";
    } else if (Crc(std::string_view(bytes).substr(0, bytes.size() - 4)) != LoadLittle(bytes.data() + bytes.size() - 4, 4)) {
      problem = "its checksum does not match";
    } else {
      keys_.reserve(count);
      for (std::uint64_t i = 0; i < count; ++i) keys_.insert(LoadLittle(bytes.data() + kMagic.size() + 4 + i * 8, 8));
    }
  }
  if (problem) {
    Log("read record: %s is ignored, %s; it is started anew\n", path_.c_str(), problem);
    keys_.clear();
    // The damaged file goes at the next write even when nothing new is read.
    changed_ = true;
  }
}

bool CReadRecord::Save() {
  if (path_.empty() || !changed_) return true;
  std::vector<std::uint64_t> sorted(keys_.begin(), keys_.end());
  std::sort(sorted.begin(), sorted.end());
  std::string bytes(kMagic);
  bytes.reserve(kMagic.size() + 8 + sorted.size() * 8);
  StoreLittle(bytes, sorted.size(), 4);
  for (const std::uint64_t k : sorted) StoreLittle(bytes, k, 8);
  StoreLittle(bytes, Crc(bytes), 4);
  if (!platform::WriteFileReplacing(path_, bytes)) {
    Log("read record: %s could not be written\n", path_.c_str());
    return false;
  }
  changed_ = false;
  return true;
}
