// One running copy per game folder: later copies knock on the first one and end.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
 public:
  // `key` names the copy (window class and game folder). `onKnock` runs on a helper thread when
  // another copy of the same user starts with the same key.
  SingleInstance(const std::string& key, std::function<void()> onKnock);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the first copy; otherwise the first copy has been told and this one should end.
  bool IsFirst() const { return listener_ >= 0; }

 private:
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace platform
