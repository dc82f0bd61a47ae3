// The parameter viewer's window as lines of text, echoed to the terminal in debug mode.
#include "display/paramviewerwindow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/sjis.h"
#include "platform/cp932.h"
#include "scenario/parameters.h"

namespace {

std::string Line(const std::string& name, const std::string& value) {
  std::string line = name;
  const std::size_t column = CParamaterViewerWindow::kNameColumnWidth / CParamaterViewerWindow::kCharWidth;
  line.resize(std::max(line.size() + 1, column), ' ');
  return line + value;
}

}  // namespace

CParamaterViewerWindow::CParamaterViewerWindow(platform::MessageQueue& queue, bool debugMode, ViewerSource viewer)
    : platform::Window(queue), viewer_(std::move(viewer)), visible_(debugMode) {
  lines_.push_back(Line(SJIS("パラメータ名"), SJIS("数値")));
  SetBackgroundTimer(kTimerId, kTimerPeriodMs);
}

CParamaterViewerWindow::~CParamaterViewerWindow() { KillTimer(kTimerId); }

bool CParamaterViewerWindow::Refresh() {
  const CParamaterViewer* viewer = viewer_();
  if (viewer == nullptr) return false;
  std::vector<std::string> lines{lines_.front()};
  for (const CParamaterViewer::Row& row : viewer->rows()) lines.push_back(Line(row.first, row.second));
  if (lines == lines_) return false;
  lines_ = std::move(lines);
  if (visible_ && echo_) {
    std::string text = std::string(CParamaterViewer::kTitle) + "\n";
    for (const std::string& line : lines_) text += "  " + line + "\n";
    std::fputs(platform::cp932::ToUtf8(text).c_str(), stderr);
  }
  return true;
}

platform::LRESULT CParamaterViewerWindow::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_TIMER && wParam == kTimerId) {
    Refresh();
    return 0;
  }
  return platform::Window::WindowProc(msg, wParam, lParam);
}
