// The game-flow handler that turns the system screens' requests into phase changes.
#pragma once

#include <cstdint>

// Implemented by the game-flow side. The processor hands it every WM_SP_UI_REQUEST after clearing
// its busy flag; it decides by the processor's phase what happens.
class CGameFlow {
 public:
  virtual ~CGameFlow() = default;
  virtual void HandleUIRequest(std::uintptr_t code, std::intptr_t argument) = 0;
};
