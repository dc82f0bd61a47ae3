// Reading Orvex.cfg into the settings and writing the preferences back.
#include "common/settings.h"

#include <algorithm>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"

// Loads the profile file into author and player, and writes the player's seven preferences back.
// Read calls SetProfilePath first because the later ProfileInt, ProfileNumber and ProfileString
// calls take no file and use that shared path. WritePreferences writes to the same shared path, so
// it belongs after a Read. GameSettings ties this to one game folder: its constructor sets the
// module directory, from which ReadConfiguration then builds the file name.
void Settings::Read(std::string_view path, bool forceDebugMode) {
  SetProfilePath(path);
  AuthorSettings& a = author;
  PlayerPreferences& p = player;
  a.SubSystemName = ProfileString("System", "SubSystemName");
  // A missing folder key gives "\" here, not an empty string.
  a.SaveDir = EnsureTrailingBackslash(ProfileString("System", "SaveDir"));
  // Only an empty text takes the default: "abc" parses as 0 and is clamped to 1, not 15.
  a.BaseMsgSpeed = std::clamp(ProfileNumber("System", "BaseMsgSpeed", 15), 1, 200);
  p.MessageSpeedSetting = std::clamp(ProfileNumber("System", "MessageSpeedSetting", 3), 1, 5);
  a.UserDataCompress = ProfileInt("System", "UserDataCompress", 1);
  a.MMXDisable = ProfileInt("System", "MMXDisable", 0);
  for (int i = 1; i <= 9; ++i) a.Names[static_cast<std::size_t>(i)] = ProfileString("System", "Name" + std::to_string(i));

  a.InitialFile = ProfileString("Scenario", "InitialFile");
  a.ScenarioDir = EnsureTrailingBackslash(ProfileString("Scenario", "Dir"));
  a.MacroFile = ProfileString("Scenario", "MacroFile");

  p.DisplayMode = ProfileInt("Graphics", "DisplayMode", 0);
  a.GraphicsDir = EnsureTrailingBackslash(ProfileString("Graphics", "Dir"));
  a.CharacterDir = EnsureTrailingBackslash(ProfileString("Graphics", "CharacterDir"));
  a.BGDir = EnsureTrailingBackslash(ProfileString("Graphics", "BGDir"));
  a.EventDir = EnsureTrailingBackslash(ProfileString("Graphics", "EventDir"));
  a.OpeningMovie = ProfileString("Graphics", "OpeningMovie", "open.avi");
  a.FontFace = ProfileString("Graphics", "FontFace", SJIS("ＭＳ ゴシック"));
  p.WindowPosX = ProfileInt("Graphics", "WindowPosX", 0);
  p.WindowPosY = ProfileInt("Graphics", "WindowPosY", 0);
  // Any non-zero number is stored as 1.
  a.UseActiveMovie = ProfileInt("Graphics", "UseActiveMovie", 1) != 0;
  a.UseDirectDraw = ProfileInt("Graphics", "UseDirectDraw", 0) != 0;
  a.PictureCacheSize = std::clamp(ProfileInt("Graphics", "PictureCacheSize", kDefaultPictureCacheMiB), 0, 4096);

  a.SoundDir = EnsureTrailingBackslash(ProfileString("Sound", "Dir"));
  a.MusicTrackList = ProfileString("Sound", "MusicTrackList");
  a.CDDrive = ProfileString("Sound", "CDDrive");
  a.SoundFont = ProfileString("Sound", "SoundFont");
  // Clamping differs from the != 0 test above: 5 becomes 1, but -1 becomes 0.
  p.CDPlay = std::clamp(ProfileInt("Sound", "CDPlay", 1), 0, 1);
  p.MIDIPlay = std::clamp(ProfileInt("Sound", "MIDIPlay", 1), 0, 1);
  p.WAVEPlay = std::clamp(ProfileInt("Sound", "WAVEPlay", 1), 0, 1);
  a.UseASPI = ProfileInt("Sound", "UseASPI", 0) != 0;

  a.AnotherStoryDir = EnsureTrailingBackslash(ProfileString("AnotherStory", "Dir"));

  a.DebugMode = forceDebugMode ? 1 : ProfileInt("Debug", "DebugMode", 0);
  // DebugMode must be settled first, since without it this key and the next are ignored.
  a.ProcTextOutput = a.DebugMode != 0 ? ProfileInt("Debug", "ProcTextOutput", 0) : 0;
  a.MessageNoWait = a.DebugMode != 0 ? ProfileInt("Debug", "MessageNoWait", 0) : 0;
  a.DebugLog2File = ProfileString("Debug", "DebugLog2File");
  // Folder and extension are dropped: "logs\run.txt" becomes "run", the local time and ".log".
  if (!a.DebugLog2File.empty()) a.DebugLog2File = FileTitle(a.DebugLog2File) + FormatNow("%Y%m%d_%H%M%S") + ".log";

  // Only the flag is reset; the story's paths keep their old values.
  another.AnotherStoryActive = 0;
}

// Clamps the written values, not player itself. Write results are ignored, so one failure does not
// stop the later keys.
void Settings::WritePreferences() const {
  WriteProfileNumber("System", "MessageSpeedSetting", std::clamp(player.MessageSpeedSetting, 1, 5));
  WriteProfileNumber("Graphics", "DisplayMode", player.DisplayMode);
  WriteProfileNumber("Graphics", "WindowPosX", player.WindowPosX);
  WriteProfileNumber("Graphics", "WindowPosY", player.WindowPosY);
  WriteProfileNumber("Sound", "CDPlay", std::clamp(player.CDPlay, 0, 1));
  WriteProfileNumber("Sound", "MIDIPlay", std::clamp(player.MIDIPlay, 0, 1));
  WriteProfileNumber("Sound", "WAVEPlay", std::clamp(player.WAVEPlay, 0, 1));
}

GameSettings::GameSettings(std::string_view gameFolder) {
  SetModuleDirectory(gameFolder);
  SetLogSettings(&author);
}

// author lives in the base class, so it still exists while this body runs.
GameSettings::~GameSettings() { DetachLogSettings(&author); }

void GameSettings::ReadConfiguration(bool forceDebugMode) { Read(ModuleDirectory() + "Orvex.cfg", forceDebugMode); }
