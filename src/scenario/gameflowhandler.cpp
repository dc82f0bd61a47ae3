// The game-flow handler: the transition table of the screens' requests and the game operations.
#include "scenario/gameflowhandler.h"

#include <cstdio>

#include "common/sjis.h"
#include "scenario/displayoperations.h"
#include "scenario/musiccontrol.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/screenoperations.h"
#include "scenario/userdataoperations.h"

CGameFlowHandler::CGameFlowHandler(const EngineContext& context, CScenarioProcessor& processor, CScreenOperations& screens,
                                   CUserDataOperations& userData, CStoryHost& story)
    : context_(context),
      processor_(processor),
      screens_(screens),
      userData_(userData),
      story_(story),
      anotherCatalogue_(context.author.AnotherStoryDir) {}

// The three resets come before the opener runs, so they stay in effect even when it fails and its
// error code is returned.
int CGameFlowHandler::StartStory(CScenarioProcessor& processor, AnotherStorySettings& another, std::string_view name,
                                 std::string_view label) {
  processor.SetPassedLabels({});
  processor.SetReloadMacros(1);
  another.AnotherStoryActive = 0;
  // The parameters stay: values of an earlier game live on until the script sets them.
  return processor.OpenScenario(name, label);
}

int CGameFlowHandler::StartNewGame() {
  return StartStory(processor_, context_.another, context_.author.InitialFile, {});
}

void CGameFlowHandler::HandleUIRequest(std::uintptr_t code, std::intptr_t) {
  switch (processor_.phase()) {
    case SP_PHASE_SCENARIO:
      OnStoryRequest(code);
      break;
    case SP_PHASE_LOGO:
      screens_.ClearButtons();
      processor_.SetPhase(SP_PHASE_OPENING_MOVIE);
      break;
    case SP_PHASE_TITLE:
      OnTitleRequest(code);
      break;
    case SP_PHASE_LOAD:
      OnLoadScreenRequest(code);
      break;
    case SP_PHASE_ALBUM:
      OnAlbumRequest(code);
      break;
    case SP_PHASE_ALBUM_MUSICMODE:
      OnMusicRoomRequest(code);
      break;
    case SP_PHASE_ANOTHER_SELECT:
      OnAnotherSelectRequest(code);
      break;
    case SP_PHASE_ANOTHER_LIST:
      OnAnotherListRequest(code);
      break;
    case SP_PHASE_ALBUM_CGMODE:
      if (code == REQ_RIGHT_CLICK) processor_.SetPhase(SP_PHASE_TITLE);
      if (code >= REQ_CG_HEROINE_FIRST && code <= REQ_CG_HEROINE_LAST) processor_.SetPhase(SP_PHASE_ALBUM_CGMODE_LIST);
      break;
    case SP_PHASE_ALBUM_CGMODE_LIST:
      if (code == REQ_RIGHT_CLICK) processor_.SetPhase(SP_PHASE_TITLE);
      if (code == REQ_LEFT_CLICK) processor_.SetPhase(SP_PHASE_ALBUM_CGMODE_VIEW);
      break;
    case SP_PHASE_ALBUM_CGMODE_VIEW:
      processor_.Log("%s", SJIS("ふぇ～ずチェンジ:SP_PHASE_ALBUM_CGMODE_LIST\n"));
      processor_.SetPhase(SP_PHASE_ALBUM_CGMODE_LIST);
      break;
    default:
      // The other phases expect nothing.
      break;
  }
}

void CGameFlowHandler::OnStoryRequest(std::uintptr_t code) {
  if (code == REQ_MENU_TITLE) {
    processor_.EndGame();
    processor_.SetPhase(SP_PHASE_TITLE);
  } else if (code == REQ_MENU_END) {
    screens_.WipeToBlack();
    processor_.PostMessage(platform::WM_CLOSE);
  } else if (code >= REQ_LOAD_SLOT_1 && code <= REQ_LOAD_SLOT_11) {
    userData_.LoadSlot(static_cast<int>(code - REQ_LOAD_BACK));
  } else if (code >= REQ_SAVE_SLOT_1 && code <= REQ_SAVE_SLOT_11) {
    selectedSaveSlot_ = static_cast<int>(code - (REQ_SAVE_SLOT_1 - 1));
  } else if (code == REQ_SAVE_CONFIRM) {
    // Whatever the save's result (a failure is told), the menu closes and the story returns. The
    // read record goes to disk with the game, so a run cut short later keeps what was read.
    userData_.SaveSlot(selectedSaveSlot_);
    processor_.SaveReadRecord();
    screens_.ClearButtons();
    screens_.CloseSaveScreen();
  }
}

void CGameFlowHandler::OnTitleRequest(std::uintptr_t code) {
  switch (code) {
    case REQ_TITLE_START: {
      screens_.ClearButtons();
      // The result decides only whether the message box appears; the fade and the change to the
      // scenario phase follow in both cases.
      if (const int result = StartNewGame(); result != 0) {
        char text[512];
        std::snprintf(text, sizeof text, SJIS("シナリオファイル '%s' が開始できませんでした。(ErrCode=%d)"),
                      context_.author.InitialFile.c_str(), result);
        context_.backend.boxes().Show(text, context_.author.SubSystemName, platform::MB_OK);
      }
      if (CDisplayOperations* display = processor_.display()) display->FadeOut();
      screens_.BlackNextScreen();
      processor_.SetPhase(SP_PHASE_SCENARIO);
      break;
    }
    case REQ_TITLE_CONTINUE:
      processor_.SetPhase(SP_PHASE_LOAD);
      break;
    case REQ_TITLE_ANOTHER:
      processor_.SetPhase(SP_PHASE_ANOTHER_SELECT);
      break;
    case REQ_TITLE_ALBUM:
      processor_.SetPhase(SP_PHASE_ALBUM);
      break;
    default:
      break;
  }
}

void CGameFlowHandler::OnLoadScreenRequest(std::uintptr_t code) {
  if (code == REQ_LOAD_BACK) {
    screens_.CaptureWindow();
    processor_.SetPhase(SP_PHASE_TITLE);
  } else if (code >= REQ_LOAD_SLOT_1 && code <= REQ_LOAD_SLOT_11) {
    // The load screen stays up when the load fails, so another slot can be picked.
    if (userData_.LoadSlot(static_cast<int>(code - REQ_LOAD_BACK))) processor_.SetPhase(SP_PHASE_SCENARIO);
  } else {
    processor_.Log(SJIS("謎ボタンが押されました！=%d\n"), static_cast<int>(code));
  }
}

void CGameFlowHandler::OnAlbumRequest(std::uintptr_t code) {
  if (code == REQ_RIGHT_CLICK) {
    processor_.SetPhase(SP_PHASE_TITLE);
  } else if (code == REQ_ALBUM_CG) {
    processor_.SetPhase(SP_PHASE_ALBUM_CGMODE);
  } else if (code == REQ_ALBUM_MUSIC) {
    lastPickTime_ = 0;
    // No piece has number -1, so the first pick in the room can't pass for the second half of a
    // double pick, whatever the clock says.
    pickedTrack_ = -1;
    playState_ = static_cast<int>(REQ_MUSIC_STOP);
    processor_.SetPhase(SP_PHASE_ALBUM_MUSICMODE);
  }
}

void CGameFlowHandler::StopMusic() {
  if (CMusicControl* music = processor_.musicControl()) music->StopMusic();
}

void CGameFlowHandler::OnMusicRoomRequest(std::uintptr_t code) {
  constexpr std::uint32_t kDoublePickMs = 1000;
  if (code >= REQ_MUSIC_PIECE_FIRST && code <= REQ_MUSIC_PIECE_LAST) {
    const int track = static_cast<int>(code - REQ_MUSIC_PIECE_FIRST);
    const std::uint32_t now = processor_.queue().clock().TimeGetTime();
    // Picking the same piece again within 1000 ms plays it. The unsigned difference stays right
    // when the tick count wraps: from 0xFFFFFF00 to 200 it gives 456. A different piece or a
    // slower pick starts a new interval.
    if (track == pickedTrack_ && now - lastPickTime_ <= kDoublePickMs) {
      screens_.SelectRadio(static_cast<int>(REQ_MUSIC_PLAY));
      // Posting the play request gives a double pick the same path as the play button, through the
      // REQ_MUSIC_PLAY branch below.
      processor_.PostMessage(WM_SP_UI_REQUEST, REQ_MUSIC_PLAY);
    } else {
      lastPickTime_ = now;
      pickedTrack_ = track;
    }
  } else if (code == REQ_MUSIC_PLAY) {
    if (pickedTrack_ != -1) {
      if (CMusicControl* music = processor_.musicControl()) music->PlayTrack(pickedTrack_, 2);
    }
    playState_ = static_cast<int>(REQ_MUSIC_PLAY);
  } else if (code == REQ_MUSIC_STOP) {
    playState_ = static_cast<int>(REQ_MUSIC_STOP);
    StopMusic();
  } else if (code == REQ_BACK || code == REQ_RIGHT_CLICK) {
    // Leaving stops the music only if play was requested in this room, so music already running on
    // entry is left alone.
    if (playState_ != static_cast<int>(REQ_MUSIC_STOP)) {
      playState_ = static_cast<int>(REQ_MUSIC_STOP);
      StopMusic();
    }
    processor_.SetPhase(SP_PHASE_TITLE);
  }
}

void CGameFlowHandler::OnAnotherSelectRequest(std::uintptr_t code) {
  if (code >= REQ_ANOTHER_ORIGINAL && code <= REQ_ANOTHER_SONOTA) {
    anotherCatalogue_.BuildAnotherCatalogue(static_cast<int>(code - REQ_ANOTHER_ORIGINAL));
    processor_.SetPhase(SP_PHASE_ANOTHER_LIST);
  } else if (code == REQ_BACK || code == REQ_RIGHT_CLICK) {
    processor_.SetPhase(SP_PHASE_TITLE);
  }
}

void CGameFlowHandler::OnAnotherListRequest(std::uintptr_t code) {
  CAnotherCatalogue& c = anotherCatalogue_;
  if (code == REQ_ANOTHER_PAGE_BACK || code == REQ_ANOTHER_PAGE_NEXT) {
    // The screen offers only the pages that exist; a late turn past them changes nothing.
    const int page = c.page + (code == REQ_ANOTHER_PAGE_NEXT ? 1 : -1);
    if (!c.HasPage(page)) return;
    c.page = page;
    processor_.RenewPhase();
  } else if (code == REQ_RIGHT_CLICK) {
    processor_.SetPhase(SP_PHASE_ANOTHER_SELECT);
  } else if (code == REQ_ANOTHER_START && c.chosenEntry >= 0 &&
             static_cast<std::size_t>(c.chosenEntry) < c.entries().size()) {
    StartAnotherStory(context_, story_, c.entries()[static_cast<std::size_t>(c.chosenEntry)].strFolder);
  }
}
