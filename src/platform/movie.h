// One movie played into the display window: open, play with one completion, stop at any moment.
#pragma once

#include <functional>
#include <string>

namespace platform {

class MoviePlayer {
 public:
  // Runs on the UI thread, at most once per Play, when the movie has played to its end; never
  // after Stop or the destructor.
  using EndHandler = std::function<void()>;

  // Stops the movie.
  virtual ~MoviePlayer() = default;
  // Opens an engine path. False when the file is missing or holds nothing that can be played;
  // `why` then says so in plain words.
  virtual bool Open(const std::string& path, std::string* why) = 0;
  // Shows the first picture at once (the cursor hidden over it) and plays on in the background
  // of the message loop. False, with `why`, when not even one picture decodes.
  virtual bool Play(EndHandler ended, std::string* why) = 0;
  // UI thread; harmless when nothing plays. The last picture stays until the window is redrawn.
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

}  // namespace platform
