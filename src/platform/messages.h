// Window message numbers and parameter types shared by the engine and every backend.
#pragma once

#include <cstdint>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// System messages, with the numbers the engine's handlers were written against.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;            // lParam: x | y << 16 of the client area
inline constexpr std::uint32_t WM_SIZE = 0x0005;            // lParam: width | height << 16
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;        // wParam: 0 inactive, 1 active
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_PAINT = 0x000F;           // repaint the window from its back buffer
inline constexpr std::uint32_t WM_CLOSE = 0x0010;           // close request (close button, Alt+F4, --run-for)
inline constexpr std::uint32_t WM_QUIT = 0x0012;            // wParam: exit code; ends the message loop
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;     // wParam: non-zero when the program gains focus
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;         // wParam: virtual key, lParam: repeat count | flags
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;            // wParam: character code
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;      // wParam: virtual key pressed with Alt
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_KEYLAST = 0x0109;         // last keyboard message number
inline constexpr std::uint32_t WM_COMMAND = 0x0111;         // wParam: command id | notification << 16
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;      // wParam: system-menu command
inline constexpr std::uint32_t WM_TIMER = 0x0113;           // wParam: timer id
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;       // wParam: button state, lParam: x | y << 16
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;   // last button message number
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;       // wParam: notify code, lParam: device id
inline constexpr std::uint32_t WM_USER = 0x0400;            // first private message number
inline constexpr std::uint32_t WM_APP = 0x8000;
// The gamepad's direction pad or stick, pushed once: wParam a PointerStep. The window moves the
// pointer to the next choice or button that way.
inline constexpr std::uint32_t WM_POINTER_STEP = WM_APP + 1;
enum PointerStep : WPARAM { STEP_LEFT = 0, STEP_UP = 1, STEP_RIGHT = 2, STEP_DOWN = 3 };

// Mouse key state in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys as the keyboard handlers expect them.
inline constexpr int VK_CANCEL = 0x03;  // Control+Break
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F12 = 0x7B;  // the screenshot key

// Message-box styles and answers.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_ICONERROR = 0x0010;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONWARNING = 0x0030;
inline constexpr unsigned MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

constexpr LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) | ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr int LoWord(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int HiWord(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

}  // namespace platform
