// The game-flow handler: the system screens' requests, by the processor's phase, become new
// games, loads and saves, phase changes and the end of the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/enginecontext.h"
#include "savedata/anotherstory.h"
#include "scenario/gameflow.h"

class CScenarioProcessor;
class CScreenOperations;
class CStoryHost;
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
    REQ_RIGHT_CLICK = 0x11,
    REQ_LEFT_CLICK = 0x12,
    REQ_ANOTHER_ORIGINAL = 0x301,
    REQ_ANOTHER_SONOTA = 0x308,
    REQ_BACK = 0x30B,
    REQ_ANOTHER_PAGE_BACK = 0x311,
    REQ_ANOTHER_PAGE_NEXT = 0x312,
    REQ_ANOTHER_START = 0x321,
    REQ_MUSIC_PIECE_FIRST = 0x400,
    REQ_MUSIC_PIECE_LAST = 0x41C,
    REQ_MUSIC_PAUSE = 0x41D,
    REQ_MUSIC_PLAY = 0x41E,
    REQ_MUSIC_STOP = 0x41F,
    REQ_CG_HEROINE_FIRST = 0x500,
    REQ_CG_HEROINE_LAST = 0x505,
    REQ_ALBUM_CG = 0x601,
    REQ_ALBUM_MUSIC = 0x602,
    REQ_MENU_TITLE = 0x4003,
    REQ_MENU_END = 0x4006,
  };

  // The initial file, the boxes, the another-story folder and mode come from `context`; an
  // another story starts through `story`.
  CGameFlowHandler(const EngineContext& context, CScenarioProcessor& processor, CScreenOperations& screens,
                   CUserDataOperations& userData, CStoryHost& story);

  void HandleUIRequest(std::uintptr_t code, std::intptr_t argument) override;

  // The title's start: label history emptied, macros reloaded, another-story mode off, the
  // initial scenario opened at "S". 0 or the opener's error code.
  int StartNewGame();
  // The same for any scenario file and label (--scenario); `another` is the another-story mode.
  static int StartStory(CScenarioProcessor& processor, AnotherStorySettings& another, std::string_view name,
                        std::string_view label);
  // Slot picked on the save screen (1-11), 0 before the first pick.
  int selectedSaveSlot() const { return selectedSaveSlot_; }
  // The music room: the piece picked (-1 none), the tick count of that pick and the play state
  // (REQ_MUSIC_PLAY or REQ_MUSIC_STOP).
  int pickedTrack() const { return pickedTrack_; }
  std::uint32_t lastPickTime() const { return lastPickTime_; }
  int playState() const { return playState_; }
  // The another stories of the character chosen last, the page shown and the entry chosen.
  CAnotherCatalogue& anotherCatalogue() { return anotherCatalogue_; }

 private:
  void OnStoryRequest(std::uintptr_t code);
  void OnTitleRequest(std::uintptr_t code);
  void OnLoadScreenRequest(std::uintptr_t code);
  void OnAlbumRequest(std::uintptr_t code);
  void OnMusicRoomRequest(std::uintptr_t code);
  void OnAnotherSelectRequest(std::uintptr_t code);
  void OnAnotherListRequest(std::uintptr_t code);
  void StopMusic();

  const EngineContext context_;
  CScenarioProcessor& processor_;
  CScreenOperations& screens_;
  CUserDataOperations& userData_;
  CStoryHost& story_;
  CAnotherCatalogue anotherCatalogue_;
  int selectedSaveSlot_ = 0;
  int pickedTrack_ = -1;
  std::uint32_t lastPickTime_ = 0;
  int playState_ = static_cast<int>(REQ_MUSIC_STOP);
};
