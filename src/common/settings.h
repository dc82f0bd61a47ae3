// The settings of Orvex.cfg as one value: what the game's author fixes, what the player changes,
// and the another story being played. Read, clamped and written back here.
//
// Field names are the configuration keys. Strings are Shift-JIS; a "folder" ends in '\'.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/comforts.h"

// The bound of the display's decoded-picture cache when Orvex.cfg names none.
inline constexpr int kDefaultPictureCacheMiB = 64;

// Fixed by the game's author: read once at start-up and never written back.
struct AuthorSettings {
  std::string SubSystemName;     // title of the display window and of the program's boxes
  std::string SaveDir;           // folder of the save files
  int UserDataCompress = 1;      // save files are written compressed when non-zero
  int BaseMsgSpeed = 15;         // milliseconds per message-speed step, 1..200
  int MMXDisable = 0;            // non-zero keeps the transition effects off their vector paths
  std::array<std::string, 10> Names;  // Name1..Name9 for "$1".."$9" and "#1".."#9"; entry 0 stays empty
  std::string InitialFile;       // scenario a new game starts
  std::string ScenarioDir;       // folder searched for scenario files
  std::string MacroFile;         // macro file, relative to ScenarioDir
  std::string GraphicsDir;       // base folder of the pictures
  std::string CharacterDir;      // folder of the character pictures
  std::string BGDir;             // folder of the background pictures
  std::string EventDir;          // folder of the event pictures
  std::string OpeningMovie;      // movie the opening plays
  std::string FontFace;          // face name of the text font
  int UseActiveMovie = 1;        // 1: movies play in the display window; 0: through the sound manager
  int UseDirectDraw = 0;         // read and kept; nothing uses it
  int PictureCacheSize = kDefaultPictureCacheMiB;  // MiB of decoded pictures kept to show again, 0..4096
  std::string SoundDir;          // folder of the WAVE and MIDI files
  std::string MusicTrackList;    // the music track list file
  std::string CDDrive;           // drive, CUE/BIN image or track folder of the game's audio CD
  std::string SoundFont;         // General MIDI sound font for the MIDI music; empty: an installed one
  int UseASPI = 0;               // read and kept; nothing uses it
  std::string AnotherStoryDir;   // root folder of the another-story catalogue
  int DebugMode = 0;             // non-zero turns the developer behaviour on
  int ProcTextOutput = 0;        // non-zero logs every text block (debug mode only)
  int MessageNoWait = 0;         // non-zero skips waits and transitions (debug mode only)
  std::string DebugLog2File;     // the log file's name in the game folder, dated; empty: no log file

  bool IsDebugMode() const { return DebugMode != 0; }
};

// The player's preferences: changed by the system screens and the display window, written back
// into Orvex.cfg at the end of a run.
struct PlayerPreferences {
  int MessageSpeedSetting = 3;  // text speed step, 1..5
  int DisplayMode = 0;          // 0 window, other values full screen
  int WindowPosX = 0;           // last top-left corner of the display window in window mode
  int WindowPosY = 0;
  int CDPlay = 1;               // music from the CD, 0/1
  int MIDIPlay = 1;             // music from MIDI files, 0/1
  int WAVEPlay = 1;             // music from WAVE files, 0/1

  // The seven from a profile file, clamped as they are read from Orvex.cfg (or from the user's
  // data folder for a game whose folder cannot be written), and written back into one.
  void Read(std::string_view file);
  void Write(std::string_view file) const;
};

// The another story being played: its folder's another.cfg (LoadAnotherConfig, in savedata), with
// paths below that folder. Not part of Orvex.cfg; a saved game carries seven of the paths.
struct AnotherStorySettings {
  std::string AnotherBaseDir;       // the story's folder
  std::string AnotherInitialFile;   // scenario the story starts with
  std::string AnotherScenarioDir;   // its scenario folder
  std::string AnotherMacroFile;     // its macro file, with the scenario folder
  std::string AnotherGraphicsDir;   // its picture folders
  std::string AnotherCharacterDir;
  std::string AnotherBGDir;
  std::string AnotherEventDir;
  int AnotherStoryActive = 0;       // 1 while an another story is being played
};

struct Settings {
  AuthorSettings author;
  PlayerPreferences player;
  AnotherStorySettings another;
  PlayerComforts comforts;  // our own comforts, from their per-user file (CEngineApp reads it)

  // Reads every key of the profile file `path`, which becomes the profile of the program (the
  // private-profile rules: a missing file, section or key gives the default). `forceDebugMode`
  // sets DebugMode whatever the file says. No another story is active afterwards.
  void Read(std::string_view path, bool forceDebugMode = false);
  // Writes the seven preferences back, clamped as they are read; a file that cannot be written
  // is left as it is.
  void WritePreferences() const;
};

// The settings of the game being played, for as long as it plays: its folder (an engine path
// ending in '\') is the game folder, ModuleDirectory(), and the log obeys these settings.
class GameSettings : public Settings {
 public:
  explicit GameSettings(std::string_view gameFolder);
  ~GameSettings();
  GameSettings(const GameSettings&) = delete;
  GameSettings& operator=(const GameSettings&) = delete;

  // Reads the game folder's Orvex.cfg.
  void ReadConfiguration(bool forceDebugMode = false);
};
