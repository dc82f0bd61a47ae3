// The processor window: owns every other window and runs the story one posted step at a time.
#pragma once

#include "platform/window.h"

class CScenarioProcessor : public platform::Window {
 public:
  explicit CScenarioProcessor(platform::MessageQueue& queue);
  ~CScenarioProcessor() override;

  // Creates the window and the windows it owns; 1 on success.
  int Create();
  // The destruction sequence; afterwards the message loop ends.
  void DestroyWindow();
  bool IsWindow() const { return created_; }

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  bool created_ = false;
};
