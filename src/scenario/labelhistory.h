// The label history: "file/label" of every label passed since the game started.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A list that grows at its end; every other change starts a new epoch, so whoever keeps
// something built from the labels (the snapshot's encoding of them) can extend it while the epoch
// holds and must build it anew when it changes.
class CLabelHistory {
 public:
  void Add(std::string label) { names_.push_back(std::move(label)); }
  void Assign(std::vector<std::string> names) {
    names_ = std::move(names);
    ++epoch_;
  }
  void Clear() { Assign({}); }

  const std::vector<std::string>& names() const { return names_; }
  std::uint64_t epoch() const { return epoch_; }

 private:
  std::vector<std::string> names_;
  std::uint64_t epoch_ = 0;
};
