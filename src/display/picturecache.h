// Decoded pictures kept for showing again: a scene that comes back costs a copy, not a decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "display/dib.h"
#include "platform/filesystem.h"

// Keyed by the file a path resolves to with its size, inode and time stamps, so a file replaced
// on disk is decoded again. Pictures used least recently go first when the bound is passed; a
// picture larger than the whole bound is not kept.
class CPictureCache {
 public:
  static constexpr std::size_t kDefaultLimit = std::size_t{kDefaultPictureCacheMiB} << 20;

  explicit CPictureCache(std::size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}

  // What target.Load(path) does, with the same result; a picture decoded before and unchanged
  // on disk is copied from the cache.
  int Load(CDib& target, std::string_view path);
  // 0 keeps nothing.
  void SetLimit(std::size_t limitBytes);
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    platform::FileStamp stamp;
    CDib picture;
    std::size_t bytes = 0;
  };
  void Trim();

  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};
