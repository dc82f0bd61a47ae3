// The processor's phases, which the display and the saved-state code also name.
#pragma once

// Values of SP_Phase.
enum SP_PhaseValue : int {
  SP_PHASE_INIT = 0,
  SP_PHASE_EXIT = 2,
  SP_PHASE_SCENARIO = 11,
  SP_PHASE_LOGO = 21,
  SP_PHASE_OPENING_MOVIE = 22,
  SP_PHASE_TITLE = 23,
  SP_PHASE_LOAD = 24,
  SP_PHASE_ALBUM = 25,
  SP_PHASE_ANOTHER_SELECT = 26,
  SP_PHASE_ANOTHER_LIST = 31,
  SP_PHASE_ALBUM_MUSICMODE = 32,
  SP_PHASE_ALBUM_CGMODE = 33,
  SP_PHASE_ALBUM_CGMODE_LIST = 34,
  SP_PHASE_ALBUM_CGMODE_VIEW = 35,
};
