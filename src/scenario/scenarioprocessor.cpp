// The processor window's creation, close and destruction.
#include "scenario/scenarioprocessor.h"

#include <cstdarg>

#include "app/engineapp.h"
#include "app/log.h"
#include "app/utilities.h"
#include "platform/messagequeue.h"

CScenarioProcessor::CScenarioProcessor(platform::MessageQueue& queue) : platform::Window(queue) {}

CScenarioProcessor::~CScenarioProcessor() { DestroyWindow(); }

int CScenarioProcessor::Create() {
  CEngineApp::RegisterEngineWindowClass("ScenarioProcessor");
  created_ = true;
  Log("ORVEX Ver.%s  -  Initialized...\n", VersionNumber(3).c_str());
  return 1;
}

void CScenarioProcessor::DestroyWindow() {
  if (!created_) return;
  created_ = false;
  // The processor is the main window: its end ends the message loop.
  queue().PostQuit(0);
}

void CScenarioProcessor::Log(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}

platform::LRESULT CScenarioProcessor::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      return platform::Window::WindowProc(msg, wParam, lParam);
  }
}
