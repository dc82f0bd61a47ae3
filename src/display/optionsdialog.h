// The options overlay (F1): the player's comforts and the window mode as rows of choices, and
// the list of the player's keys.
#pragma once

#include "common/comforts.h"
#include "platform/dialog.h"

// The overlay's answer that shows the key list and then the overlay again.
inline constexpr int kKeyListAnswer = 100;

platform::DialogContent OptionsDialogContent(const PlayerComforts& comforts, int displayMode);

// What the rows of a closed overlay made from `shown` and `displayMode` say: the comforts, and
// the display mode (0 window, 1 full screen; `displayMode` itself when that row did not change).
struct ChosenOptions {
  PlayerComforts comforts;
  int displayMode = 0;
};
ChosenOptions ReadOptionsDialog(const platform::DialogContent& content, const PlayerComforts& shown, int displayMode);

platform::DialogContent KeyListDialogContent();
