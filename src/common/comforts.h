// What the player sets for the comforts of our own (the options overlay, auto mode, skip read,
// the window's scaling): kept per user in our own file, never in Orvex.cfg.
#pragma once

#include <string>
#include <string_view>

#include "platform/windowsurface.h"

// F3 skips the text read in an earlier play only, or everything.
enum class SkipMode { Read, All };
// How the 640x480 scene fills the window: the window's own modes (Auto, Integer, Fit).
using ScalingMode = platform::ScalingMode;

struct PlayerComforts {
  int MusicVolume = 100;  // percent, 0..100, a gain on top of the engine volume
  int TextSpeed = 0;      // ms per character, 0..200; 0 = the five MessageSpeedSetting steps
  int AutoSpeed = 100;    // percent of the auto-mode pause, 25..400
  SkipMode Skip = SkipMode::Read;
  ScalingMode Scaling = ScalingMode::Auto;

  // A missing file gives the defaults; a damaged one (unreadable, not text, a value out of range
  // or not one of its words) gives the defaults for what is damaged, with a log line.
  void Read(std::string_view path);
  // Replaces the file in one step (temporary file + rename); false when it cannot be written, and
  // the file is then left as it was.
  bool Write(std::string_view path) const;

  bool operator==(const PlayerComforts&) const = default;
};

// The per-user file of the comforts, "comforts.ini" in our XDG config folder; empty when that
// folder cannot be made.
std::string ComfortsFile();
