// The parameter viewer's window: the viewer's rows as a two-column list, shown in debug mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

class CParamaterViewer;

// Our port has no list-view control: the window keeps the list as lines of text, refreshed from
// the viewer's rows once a second, and echoes it to the terminal whenever it changes.
class CParamaterViewerWindow final : public platform::Window {
 public:
  static constexpr int kLeft = 640;
  static constexpr int kTop = 480;
  static constexpr int kSize = 256;
  static constexpr int kNameColumnWidth = 200;  // pixels, 12 per byte of text
  static constexpr int kValueColumnWidth = 40;
  static constexpr int kCharWidth = 12;
  static constexpr std::uintptr_t kTimerId = 4097;
  static constexpr std::uint32_t kTimerPeriodMs = 1000;

  // Shows the viewer that `viewer` gives at each refresh; the processor's viewer goes before the
  // processor does, and then the list stays as it was. Visible only in debug mode (`debugMode`,
  // the DebugMode setting).
  using ViewerSource = std::function<const CParamaterViewer*()>;
  CParamaterViewerWindow(platform::MessageQueue& queue, bool debugMode, ViewerSource viewer);
  ~CParamaterViewerWindow() override;

  // Reads the viewer's rows again; true when the list changed.
  bool Refresh();
  // Header line, then one line per row (Shift-JIS): the name padded to its column, the value.
  const std::vector<std::string>& lines() const { return lines_; }
  bool visible() const { return visible_; }
  void SetEcho(bool echo) { echo_ = echo; }

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  ViewerSource viewer_;
  std::vector<std::string> lines_;
  bool visible_ = false;
  bool echo_ = true;
};
