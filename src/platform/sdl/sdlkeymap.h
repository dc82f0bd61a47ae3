// SDL keys as the Windows virtual-key codes the engine's keyboard handlers expect.
#pragma once

#include <SDL.h>

namespace platform {

// The virtual key of a key press, or 0 for keys that have none. Control+Pause is the Cancel key.
int VirtualKeyOf(const SDL_Keysym& key);
// The control character a key makes on its own (Enter, Tab, Escape, Backspace, Control+letter),
// or 0 when its characters come as text input.
char ControlCharOf(int virtualKey, bool control);

}  // namespace platform
