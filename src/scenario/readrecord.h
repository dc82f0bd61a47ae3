// The read record: which text blocks of a game the player has seen in any play, kept per game in
// a file of our own so that the skip mode can pass them in later plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

class CReadRecord {
 public:
  // A block's key: where it stands (the scenario and the label read last) and what it says.
  static std::uint64_t Key(std::string_view place, std::string_view nameLine, std::string_view text);

  bool Contains(std::uint64_t key) const { return keys_.count(key) != 0; }
  void Add(std::uint64_t key) {
    if (keys_.insert(key).second) changed_ = true;
  }
  std::size_t size() const { return keys_.size(); }
  // Whether the file is behind the record: keys were added since it was read or written, or it
  // is damaged.
  bool changed() const { return changed_; }

  // Reads the record from the file at `path`, where Save writes it from then on. A missing file
  // is an empty record; a damaged one is ignored with a log line, and the next Save replaces it.
  void Open(std::string path);
  // Writes the record into its file when the file is behind, replacing it in one step (temporary
  // file + rename); false, with a log line, when it cannot be written, and the file is then left
  // as it was. Without a file nothing is written.
  bool Save();

 private:
  std::unordered_set<std::uint64_t> keys_;
  std::string path_;
  bool changed_ = false;
};
