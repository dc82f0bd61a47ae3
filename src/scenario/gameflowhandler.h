// The game-flow handler: the system screens' requests, by the processor's phase, become new
// games, loads and saves, phase changes and the end of the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/enginecontext.h"
#include "scenario/gameflow.h"

class CScenarioProcessor;
class CScreenOperations;
class CUserDataOperations;

class CGameFlowHandler final : public CGameFlow {
 public:
  // Request codes of the screens.
  enum Request : std::uintptr_t {
    REQ_LOGO_DONE = 0x15,
    REQ_LOAD_BACK = 0x201,
    REQ_LOAD_SLOT_1 = 0x202,
    REQ_LOAD_SLOT_11 = 0x20C,
    REQ_SAVE_SLOT_1 = 0x221,
    REQ_SAVE_SLOT_11 = 0x22B,
    REQ_SAVE_CONFIRM = 0x241,
    REQ_TITLE_START = 0x3001,
    REQ_TITLE_CONTINUE = 0x3002,
    REQ_TITLE_ANOTHER = 0x3003,
    REQ_TITLE_ALBUM = 0x3004,
    REQ_MENU_TITLE = 0x4003,
    REQ_MENU_END = 0x4006,
  };

  // The initial file, the boxes and the another-story mode come from `context`.
  CGameFlowHandler(const EngineContext& context, CScenarioProcessor& processor, CScreenOperations& screens,
                   CUserDataOperations& userData);

  void HandleUIRequest(std::uintptr_t code, std::intptr_t argument) override;

  // The title's start: label history emptied, macros reloaded, another-story mode off, the
  // initial scenario opened at "S". 0 or the opener's error code.
  int StartNewGame();
  // The same for any scenario file and label (--scenario); `another` is the another-story mode.
  static int StartStory(CScenarioProcessor& processor, AnotherStorySettings& another, std::string_view name,
                        std::string_view label);
  // Slot picked on the save screen (1-11), 0 before the first pick.
  int selectedSaveSlot() const { return selectedSaveSlot_; }

 private:
  void OnStoryRequest(std::uintptr_t code);
  void OnTitleRequest(std::uintptr_t code);
  void OnLoadScreenRequest(std::uintptr_t code);

  const EngineContext context_;
  CScenarioProcessor& processor_;
  CScreenOperations& screens_;
  CUserDataOperations& userData_;
  int selectedSaveSlot_ = 0;
};
