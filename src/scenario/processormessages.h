// The private window messages between the processor, the display and the parameter viewer.
#pragma once

#include <cstdint>

// Processor messages carry their data in wParam and lParam only; 0 where nothing is said.
// display → processor, posted when the display window is destroyed.
inline constexpr std::uint32_t WM_SP_VC_DESTROYED = 0x500;
// display → processor, posted when a text block has been revealed to its last character.
inline constexpr std::uint32_t WM_SP_TEXT_DONE = 0x501;
// display → processor, posted when a click wait (page break) has ended.
inline constexpr std::uint32_t WM_SP_WAIT_DONE = 0x502;
// system screens → processor, posted or sent; wParam: request code, lParam: its argument.
inline constexpr std::uint32_t WM_SP_UI_REQUEST = 0x503;
// display → processor, posted when the player clicks a choice; wParam: its index from 0.
inline constexpr std::uint32_t WM_SP_CHOICE_SELECTED = 0x504;
// display → processor, posted on a left click during the opening movie.
inline constexpr std::uint32_t WM_SP_MOVIE_SKIP = 0x505;
// display → itself when the mouse enters a system-screen button; wParam: button identifier.
inline constexpr std::uint32_t WM_VC_BUTTON_HILITE = 0x520;
// display → itself when the mouse leaves a button; wParam: button identifier.
inline constexpr std::uint32_t WM_VC_BUTTON_UNHILITE = 0x521;
// movie graph → display: the graph has events to read.
inline constexpr std::uint32_t WM_VC_GRAPH_EVENT = 0x5F0;
// processor → itself, posted: run one reading step while the story runs.
inline constexpr std::uint32_t WM_SP_STEP = 0x600;
// processor → display, sent; wParam: the new phase the display enters.
inline constexpr std::uint32_t WM_VC_SET_PHASE = 0x601;
// processor → itself, sent by SetPhase; wParam: the new phase.
inline constexpr std::uint32_t WM_SP_PHASE_CHANGED = 0x602;
// sound manager → processor, posted when the sound-manager dialog is destroyed.
inline constexpr std::uint32_t WM_SP_SOUNDMGR_DESTROYED = 0x700;
// sound manager or display → processor, posted when a movie has played to its end.
inline constexpr std::uint32_t WM_SP_MOVIE_DONE = 0x701;
// processor → parameter viewer, sent: empty the list and fill it again.
inline constexpr std::uint32_t WM_PV_REFRESH = 0x901;

// The display window's system-menu command that opens the version box (WM_SYSCOMMAND's wParam);
// the processor's developer menu command sends it too.
inline constexpr std::uint32_t SC_VC_VERSION_INFO = 0x8004;
