// What an engine object is given by the program it runs in: the settings it reads and the
// backend's services. The application object makes one; a test makes its own around a null
// backend.
#pragma once

#include "common/settings.h"
#include "platform/backend.h"

struct EngineContext {
  const AuthorSettings& author;   // Orvex.cfg as the game's author wrote it
  PlayerPreferences& player;      // changed by the display window and the system screens
  AnotherStorySettings& another;  // set when an another story starts or a saved game is loaded
  PlayerComforts& comforts;       // the player's comforts of our own, changed by the options overlay
  platform::Backend& backend;     // queue, clock, boxes, screen modes, window surface, media devices
};

inline EngineContext MakeEngineContext(Settings& settings, platform::Backend& backend) {
  return {settings.author, settings.player, settings.another, settings.comforts, backend};
}
