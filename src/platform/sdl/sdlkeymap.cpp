// The table from SDL keys to Windows virtual keys.
#include "platform/sdl/sdlkeymap.h"

#include "platform/messages.h"

namespace platform {

namespace {

// Turns SDL key presses into Windows virtual keys, and virtual keys into the control characters
// they make. VirtualKeyOf tries the character ranges first, then the table, then the key's
// physical position, so the layout's own character wins where it is known. ControlCharOf works on
// such a virtual key, not on an SDL key. Both return 0 when there is nothing to report.
struct KeyPair {
  SDL_Keycode sdl;
  int vk;
};

// Named because VirtualKeyOf also tests for it, to turn Control+Pause into Cancel.
constexpr int kVkPause = 0x13;

// Keys whose virtual key does not follow from their character.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},          {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},  {SDLK_RETURN2, VK_RETURN},   {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},        {SDLK_PAUSE, kVkPause},
    {SDLK_CAPSLOCK, 0x14},       {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},        {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},      {SDLK_DOWN, VK_DOWN},        {SDLK_PRINTSCREEN, 0x2C},
    {SDLK_INSERT, 0x2D},         {SDLK_DELETE, 0x2E},         {SDLK_LGUI, 0x5B},
    {SDLK_RGUI, 0x5C},           {SDLK_APPLICATION, 0x5D},    {SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, 0x6B},        {SDLK_KP_MINUS, 0x6D},       {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},      {SDLK_NUMLOCKCLEAR, 0x90},   {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA},      {SDLK_EQUALS, 0xBB},         {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},          {SDLK_PERIOD, 0xBE},         {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},      {SDLK_LEFTBRACKET, 0xDB},    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},   {SDLK_QUOTE, 0xDE},          {SDLK_CANCEL, VK_CANCEL},
};

constexpr int kVkNumpad0 = 0x60;

}  // namespace

int VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Keycode k = key.sym;
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  // SDL's codes for F13 to F24 do not follow F12, so they need a range of their own; F13 becomes
  // VK_F1 + 12.
  if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F1 + 12 + (k - SDLK_F13);
  // SDL puts keypad 0 after keypad 9, so it is tested apart from 1 to 9. Keypad 5 gives 0x60 + 1 +
  // 4 = 0x65.
  if (k == SDLK_KP_0) return kVkNumpad0;
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kVkNumpad0 + 1 + (k - SDLK_KP_1);
  for (const KeyPair& pair : kKeys) {
    if (pair.sdl != k) continue;
    return pair.vk == kVkPause && (key.mod & KMOD_CTRL) != 0 ? VK_CANCEL : pair.vk;
  }
  // Layouts whose letter keys carry other characters still have the letters' virtual keys.
  const SDL_Scancode s = key.scancode;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  // On a French layout the first digit key carries '&', which the table lacks, and still gives '1'
  // here.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  if (s == SDL_SCANCODE_0) return '0';
  return 0;
}

char ControlCharOf(int virtualKey, bool control) {
  switch (virtualKey) {
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return '\x1b';
    default: break;
  }
  // Control+C gives 'C' - 'A' + 1 = 3. Without Control a letter returns 0.
  if (control && virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<char>(virtualKey - 'A' + 1);
  return 0;
}

}  // namespace platform
