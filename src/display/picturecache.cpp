// CPictureCache: lookup by file stamp, most recently used first, trimmed to its bound.
#include "display/picturecache.h"

#include <utility>

int CPictureCache::Load(CDib& target, std::string_view path) {
  const std::optional<platform::FileStamp> stamp = platform::StampFile(path);
  if (!stamp || limit_ == 0) return target.Load(path);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->stamp != *stamp) continue;
    entries_.splice(entries_.begin(), entries_, it);
    target.TakeLoaded(it->picture, path);
    return 0;
  }
  Entry entry{*stamp, {}, 0};
  // A file that does not decode goes to the target's own Load, which leaves the target as a
  // failed load always has.
  if (entry.picture.Load(path) != 0) return target.Load(path);
  entry.bytes = entry.picture.headerSize() + entry.picture.pixelSize();
  target.TakeLoaded(entry.picture, path);
  if (entry.bytes > limit_) return 0;
  // An older state of the same file is of no more use.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->stamp.nativePath != stamp->nativePath) {
      ++it;
      continue;
    }
    bytes_ -= it->bytes;
    it = entries_.erase(it);
  }
  bytes_ += entry.bytes;
  entries_.push_front(std::move(entry));
  Trim();
  return 0;
}

void CPictureCache::SetLimit(std::size_t limitBytes) {
  limit_ = limitBytes;
  Trim();
}

void CPictureCache::Trim() {
  while (bytes_ > limit_ && !entries_.empty()) {
    bytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
}
