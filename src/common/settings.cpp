// Reading Orvex.cfg into the settings and writing the preferences back.
#include "common/settings.h"

#include <algorithm>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"

void Settings::Read(std::string_view path, bool forceDebugMode) {
  SetProfilePath(path);
  AuthorSettings& a = author;
  PlayerPreferences& p = player;
  a.SubSystemName = ProfileString("System", "SubSystemName");
  a.SaveDir = EnsureTrailingBackslash(ProfileString("System", "SaveDir"));
  a.BaseMsgSpeed = std::clamp(ProfileNumber("System", "BaseMsgSpeed", 15), 1, 200);
  a.UserDataCompress = ProfileInt("System", "UserDataCompress", 1);
  a.MMXDisable = ProfileInt("System", "MMXDisable", 0);
  for (int i = 1; i <= 9; ++i) a.Names[static_cast<std::size_t>(i)] = ProfileString("System", "Name" + std::to_string(i));

  a.InitialFile = ProfileString("Scenario", "InitialFile");
  a.ScenarioDir = EnsureTrailingBackslash(ProfileString("Scenario", "Dir"));
  a.MacroFile = ProfileString("Scenario", "MacroFile");

  a.GraphicsDir = EnsureTrailingBackslash(ProfileString("Graphics", "Dir"));
  a.CharacterDir = EnsureTrailingBackslash(ProfileString("Graphics", "CharacterDir"));
  a.BGDir = EnsureTrailingBackslash(ProfileString("Graphics", "BGDir"));
  a.EventDir = EnsureTrailingBackslash(ProfileString("Graphics", "EventDir"));
  a.OpeningMovie = ProfileString("Graphics", "OpeningMovie", "open.avi");
  a.FontFace = ProfileString("Graphics", "FontFace", SJIS("ＭＳ ゴシック"));
  a.UseActiveMovie = ProfileInt("Graphics", "UseActiveMovie", 1) != 0;
  a.UseDirectDraw = ProfileInt("Graphics", "UseDirectDraw", 0) != 0;
  a.PictureCacheSize = std::clamp(ProfileInt("Graphics", "PictureCacheSize", kDefaultPictureCacheMiB), 0, 4096);

  a.SoundDir = EnsureTrailingBackslash(ProfileString("Sound", "Dir"));
  a.MusicTrackList = ProfileString("Sound", "MusicTrackList");
  a.CDDrive = ProfileString("Sound", "CDDrive");
  a.SoundFont = ProfileString("Sound", "SoundFont");
  a.UseASPI = ProfileInt("Sound", "UseASPI", 0) != 0;

  a.AnotherStoryDir = EnsureTrailingBackslash(ProfileString("AnotherStory", "Dir"));

  a.DebugMode = forceDebugMode ? 1 : ProfileInt("Debug", "DebugMode", 0);
  a.ProcTextOutput = a.DebugMode != 0 ? ProfileInt("Debug", "ProcTextOutput", 0) : 0;
  a.MessageNoWait = a.DebugMode != 0 ? ProfileInt("Debug", "MessageNoWait", 0) : 0;
  a.DebugLog2File = ProfileString("Debug", "DebugLog2File");
  if (!a.DebugLog2File.empty()) a.DebugLog2File = FileTitle(a.DebugLog2File) + FormatNow("%Y%m%d_%H%M%S") + ".log";

  p.Read(path);

  another.AnotherStoryActive = 0;
}

void Settings::WritePreferences() const { player.Write(ProfilePath()); }

void PlayerPreferences::Read(std::string_view file) {
  MessageSpeedSetting = std::clamp(ProfileNumberIn(file, "System", "MessageSpeedSetting", 3), 1, 5);
  DisplayMode = ProfileIntIn(file, "Graphics", "DisplayMode", 0);
  WindowPosX = ProfileIntIn(file, "Graphics", "WindowPosX", 0);
  WindowPosY = ProfileIntIn(file, "Graphics", "WindowPosY", 0);
  CDPlay = std::clamp(ProfileIntIn(file, "Sound", "CDPlay", 1), 0, 1);
  MIDIPlay = std::clamp(ProfileIntIn(file, "Sound", "MIDIPlay", 1), 0, 1);
  WAVEPlay = std::clamp(ProfileIntIn(file, "Sound", "WAVEPlay", 1), 0, 1);
}

void PlayerPreferences::Write(std::string_view file) const {
  WriteProfileNumberIn(file, "System", "MessageSpeedSetting", std::clamp(MessageSpeedSetting, 1, 5));
  WriteProfileNumberIn(file, "Graphics", "DisplayMode", DisplayMode);
  WriteProfileNumberIn(file, "Graphics", "WindowPosX", WindowPosX);
  WriteProfileNumberIn(file, "Graphics", "WindowPosY", WindowPosY);
  WriteProfileNumberIn(file, "Sound", "CDPlay", std::clamp(CDPlay, 0, 1));
  WriteProfileNumberIn(file, "Sound", "MIDIPlay", std::clamp(MIDIPlay, 0, 1));
  WriteProfileNumberIn(file, "Sound", "WAVEPlay", std::clamp(WAVEPlay, 0, 1));
}

GameSettings::GameSettings(std::string_view gameFolder) {
  SetModuleDirectory(gameFolder);
  SetLogSettings(&author);
}

GameSettings::~GameSettings() { DetachLogSettings(&author); }

void GameSettings::ReadConfiguration(bool forceDebugMode) { Read(ModuleDirectory() + "Orvex.cfg", forceDebugMode); }
