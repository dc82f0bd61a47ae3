// System data, save slots, the snapshot and resuming a loaded game.
#include "savedata/userdata.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/filesystem.h"
#include "platform/messages.h"
#include "savedata/archive.h"
#include "savedata/processorarchive.h"
#include "savedata/storyhost.h"
#include "scenario/musiccontrol.h"
#include "scenario/namelist.h"
#include "scenario/tempfiles.h"

namespace {
std::string SystemDataPath(const AuthorSettings& settings) { return UserDataPath(settings.SaveDir, "System"); }

// A game copied without its empty save folder still saves: the folder is made at the first write.
bool WriteUserDataFile(const std::string& folder, const std::string& path, std::string_view bytes) {
  if (folder.size() > 1 && !platform::IsFolder(folder)) platform::CreateFolders(folder);
  return platform::WriteFileReplacing(path, bytes);
}

void Tell(const EngineContext& context, const std::string& text, unsigned icon) {
  context.backend.boxes().Show(text, context.author.SubSystemName, platform::MB_OK | icon);
}

// A format with a single %s ignores `b`. Text beyond 1023 bytes is cut off by snprintf rather than
// overflowing the buffer.
std::string Formatted(const char* format, const std::string& a, const std::string& b = "") {
  char text[1024];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}
}  // namespace

void CleanSeenCGList(CNameList& list) {
  std::vector<std::string> cleaned;
  cleaned.reserve(list.names.size());
  // Titles seen so far, so that each entry is one look-up and a long list stays fast.
  std::unordered_set<std::string> seen;
  seen.reserve(list.names.size());
  for (const std::string& entry : list.names) {
    std::string title = FileTitle(entry);
    // insert copies the title into the set, so moving it into `cleaned` afterwards leaves the set
    // intact. Titles A, B, A come out as A, B.
    if (seen.insert(title).second) cleaned.push_back(std::move(title));
  }
  list.names = std::move(cleaned);
}

int CUserData::LoadSystemData() {
  std::string file;
  if (!platform::ReadWholeFile(SystemDataPath(context_.author), file, kMaxUserDataFileLength)) {
    if (FileExists(SystemDataPath(context_.author))) Log("%s", SJIS("システムユーザーデータの読み込みに失敗しました。\n"));
    return -1;
  }
  SystemHeader header;
  if (const int r = ReadSystemHeader(file, header); r != 0) {
    // The file is there but its header is not: as damaged as bad data, and said so.
    Log("%s", SJIS("システムユーザーデータの読み込みに失敗しました。\n"));
    return r;
  }
  const std::string_view data = std::string_view(file).substr(kSystemDataOffset);
  if (data.empty()) return 0;
  try {
    std::string archive;
    if (!DecodeDataPart(data, header.bCompressed != 0, archive)) throw CArchiveError("damaged zlib data");
    CArchiveReader ar(archive);
    ar.ReadNameList(host_.EndingList());
    ar.ReadNameList(host_.SeenCGList());
  } catch (const CArchiveError&) {
    Log("%s", SJIS("システムユーザーデータの読み込みに失敗しました。\n"));
    return -1;
  }
  CleanSeenCGList(host_.SeenCGList());
  return 0;
}

int CUserData::SaveSystemData() {
  CArchiveWriter ar;
  // The archive is read back in sequence, so this order must match LoadSystemData: endings first,
  // then seen CGs.
  ar.WriteNameList(host_.EndingList());
  ar.WriteNameList(host_.SeenCGList());
  std::string data;
  bool compressed = context_.author.UserDataCompress != 0;
  // When zlib fails the archive is stored raw and the flag cleared, so the flag written to the
  // header matches the bytes that follow it.
  if (!EncodeDataPart(ar.data(), compressed, data)) {
    compressed = false;
    data = ar.data();
  }
  // This is the length before compression. It is clamped because the header field is signed and
  // ReadSystemHeader refuses a negative length with -3.
  const auto rawLength = static_cast<std::int32_t>(std::min<std::size_t>(ar.data().size(), INT32_MAX));
  return WriteUserDataFile(context_.author.SaveDir, SystemDataPath(context_.author),
                           EncodeSystemFile(compressed, rawLength, data)) ? 0 : -1;
}

std::string CUserData::SnapshotPath() {
  const auto& recorded = host_.TempFiles().paths();
  // Presence in the temporary file list ties a snapshot to the running game. ReadSnapshot makes
  // the same test, which is why TakeSnapshot and KeepSnapshot both end by calling this method.
  if (snapshotPath_.empty() || std::find(recorded.begin(), recorded.end(), snapshotPath_) == recorded.end()) {
    snapshotPath_ = host_.TempFiles().MakeTempFileName("odt_snap");
  }
  return snapshotPath_;
}

void CUserData::EncodeLabels() {
  const CLabelHistory& history = host_.PassedLabels();
  // A changed epoch means the strings encoded so far no longer match the history. The copy must be
  // made before labelStrings_ is replaced, because a snapshot in parts holds only a byte count
  // into it.
  if (history.epoch() != labelEpoch_) {
    // The snapshot's labels are about to go: it keeps a copy of its own.
    if (snapshot_.fromParts) KeepSnapshot(SnapshotArchive());
    labelStrings_ = CArchiveWriter();
    labelsEncoded_ = 0;
    labelEpoch_ = history.epoch();
  }
  // Only labels added since the last call are encoded: with 300 done and 301 passed, one string is
  // written.
  for (; labelsEncoded_ < history.names().size(); ++labelsEncoded_) labelStrings_.WriteString(history.names()[labelsEncoded_]);
}

void CUserData::TakeSnapshot() {
  try {
    EncodeLabels();
    CArchiveWriter head, tail;
    WriteProcessorSettings(head, context_.another);
    // The count precedes the strings in the archive but changes with every new label. Keeping it
    // in `head` lets labelStrings_ grow by appending alone.
    head.WriteCount(labelsEncoded_);
    WriteProcessorState(tail, host_);
    host_.Scene().SerializeScene(tail);
    // Assigned only once all parts are written, so an exception above leaves the older snapshot
    // usable. If that one covers 120 label bytes and EncodeLabels has since grown the strings to
    // 150, its first 120 bytes are still the right ones.
    snapshot_ = Snapshot{true, true, head.Take(), labelStrings_.data().size(), tail.Take(), {}};
    SnapshotPath();
  } catch (const CArchiveError&) {
    // A later save then uses the older snapshot or the current state.
  }
}

// The whole archive is stored, so the snapshot no longer depends on labelStrings_.
void CUserData::KeepSnapshot(std::string archive) {
  snapshot_ = Snapshot{true, false, {}, 0, {}, std::move(archive)};
  SnapshotPath();
}

std::string CUserData::SnapshotArchive() const {
  if (!snapshot_.fromParts) return snapshot_.whole;
  std::string archive;
  archive.reserve(snapshot_.head.size() + snapshot_.labelBytes + snapshot_.tail.size());
  // Head, labels, tail is the order in which ReadProcessorArchive must find them when the save is
  // loaded.
  archive.append(snapshot_.head).append(labelStrings_.data(), 0, snapshot_.labelBytes).append(snapshot_.tail);
  return archive;
}

bool CUserData::ReadSnapshot(std::string& archive) {
  // Only a snapshot of this game counts: a game that ended took its temporary files along.
  if (!snapshot_.taken || snapshotPath_.empty()) return false;
  const auto& recorded = host_.TempFiles().paths();
  if (std::find(recorded.begin(), recorded.end(), snapshotPath_) == recorded.end()) return false;
  archive = SnapshotArchive();
  return true;
}

int CUserData::SaveGame(std::string_view name) {
  std::string archive;
  // With a snapshot the save holds the state at the last label, not at this moment. The current
  // state is written only when this game has none.
  if (ReadSnapshot(archive)) {
    // The snapshot's file, as a save has always left it; a failure there does not stop the save.
    platform::WriteFileReplacing(snapshotPath_, archive, false);
  } else {
    try {
      CArchiveWriter ar;
      WriteProcessorArchive(ar, host_, context_.another);
      archive = ar.Take();
    } catch (const CArchiveError&) {
      return -2;
    }
  }
  std::string data;
  bool compressed = context_.author.UserDataCompress != 0;
  if (!EncodeDataPart(archive, compressed, data)) {
    compressed = false;
    data = archive;
  }
  // The header stores the length in 32 bits. A truncated value would make ReadGame refuse the file
  // with -5.
  if (data.size() > UINT32_MAX) return -2;
  SlotHeader header;
  header.wVersion = kUserDataVersion;
  header.bCompressed = compressed ? 1 : 0;
  header.dwDataLength = static_cast<std::uint32_t>(data.size());
  header.bAnotherStory = context_.another.AnotherStoryActive != 0 ? 1 : 0;
  header.dwSaveTime = static_cast<std::uint32_t>(context_.backend.clock().UnixSeconds());
  return WriteUserDataFile(context_.author.SaveDir, UserDataPath(context_.author.SaveDir, name),
                           EncodeSlotFile(header, data)) ? 0 : -2;
}

int CUserData::Fail(int result, std::string reason) {
  lastError_ = std::move(reason);
  return result;
}

// Fills only `save` and lastError_, leaving the host and settings alone. Each check relies on the
// one before: header, stored length, decompression, archive structure, then paths.
int CUserData::ReadGame(std::string_view name, CheckedSave& save) {
  std::string file;
  const std::string path = UserDataPath(context_.author.SaveDir, name);
  if (!platform::ReadWholeFile(path, file, kMaxUserDataFileLength)) {
    return Fail(-1, FileExists(path) ? "the file cannot be read or is larger than 64 MiB" : "the file cannot be read");
  }
  SlotHeader& header = save.header;
  if (const int r = ReadUserDataHeader(file, header); r != 0) {
    // All header refusals become -2; the specific code, such as -100 for the version, survives
    // only in the text.
    return Fail(-2, "the header is refused (" + std::to_string(r) + ")");
  }
  const std::string_view data = std::string_view(file).substr(kSlotDataOffset);
  // The match must be exact, so both cut-off and overlong files are refused. A header saying 500
  // in a 526-byte file leaves 499 bytes after the 27-byte offset and gives -5.
  if (data.size() != header.dwDataLength) {
    return Fail(-5, "the data part holds " + std::to_string(data.size()) + " bytes, the header says " +
                        std::to_string(header.dwDataLength));
  }
  if (!DecodeDataPart(data, header.bCompressed != 0, save.archive)) return Fail(kLoadDamaged, "damaged zlib data");
  try {
    CArchiveReader ar(save.archive);
    save.story = ReadProcessorArchive(ar);
  } catch (const CArchiveError& e) {
    return Fail(kLoadDamaged, e.what());
  }
  if (std::string outside = FindEscapingPath(save.story, context_.author.AnotherStoryDir); !outside.empty()) {
    // The reason is the offending path itself, which LoadSlot puts into its message box.
    return Fail(kLoadOutside, outside);
  }
  return 0;
}

void CUserData::RestoreGame(CheckedSave& save) {
  // This has to come first: it empties the parameters and label history that the lines below fill.
  // The strings of save.story are moved out, so a caller must copy what it still needs beforehand.
  host_.ResetStory();
  // Until BuildSlotList runs again, SlotInUse answers false for every slot.
  slots_.clear();
  header_ = save.header;
  SavedStory& story = save.story;
  AnotherStorySettings& another = context_.another;
  another.AnotherStoryActive = header_.bAnotherStory != 0 ? 1 : 0;
  another.AnotherGraphicsDir = std::move(story.another[0]);
  another.AnotherCharacterDir = std::move(story.another[1]);
  another.AnotherBGDir = std::move(story.another[2]);
  another.AnotherEventDir = std::move(story.another[3]);
  another.AnotherInitialFile = std::move(story.another[4]);
  another.AnotherScenarioDir = std::move(story.another[5]);
  another.AnotherMacroFile = std::move(story.another[6]);
  host_.SetPassedLabels(std::move(story.passedLabels));
  host_.SetEventPictureName(std::move(story.eventPictureName));
  host_.Params().Assign(std::move(story.params));
  // The record was read once already, so the display's reading of it does not fail.
  CArchiveReader scene(std::string_view(save.archive).substr(story.sceneOffset, story.sceneLength));
  host_.Scene().SerializeScene(scene);
  // A track a script could not have named plays nothing, as the script's &SOUND would.
  const std::int32_t track = IsMusicTrackNumber(story.musicTrack) ? story.musicTrack : -1;
  // Recorded even without a sound manager, so the host still knows the track when a later state is
  // saved.
  host_.SetMusicTrack(track);
  if (track != -1 && host_.Music() != nullptr) host_.Music()->PlayTrack(track, 2);
  // A save before the next label must carry this game, not the one that was running.
  KeepSnapshot(std::move(save.archive));
}

// Restores the state but opens no scenario; LoadSlot does that as well.
int CUserData::LoadGame(std::string_view name) {
  lastError_.clear();
  CheckedSave save;
  if (const int r = ReadGame(name, save); r != 0) return r;
  RestoreGame(save);
  return 0;
}

int CUserData::BuildSlotList() {
  slots_.assign(kSlotCount, SlotHeader{});
  for (int n = 1; n <= kSlotCount; ++n) {
    platform::FilePtr f = platform::OpenFile(UserDataPath(context_.author.SaveDir, SlotName("SAVE", n)), "rb");
    if (!f) continue;
    char prefix[kSlotDataOffset];
    const std::size_t got = std::fread(prefix, 1, sizeof prefix, f.get());
    SlotHeader header;
    if (const int r = ReadUserDataHeader(std::string_view(prefix, got), header); r == 0) {
      slots_[static_cast<std::size_t>(n - 1)] = header;
    } else {
      // The slot shows empty; the log says why the player's file is not offered.
      Log(SJIS("セーブデータ'%s'の読み込みに失敗しました(ErrCode=%d): the header is refused (%d)\n"),
          (SlotName("SAVE", n) + ".ODT").c_str(), -2, r);
    }
  }
  return 0;
}

bool CUserData::SlotInUse(int slot) const {
  // Slot n sits at index n - 1. The size check also covers a list that has not been built or was
  // cleared by RestoreGame.
  return slot >= 1 && static_cast<std::size_t>(slot) <= slots_.size() && slots_[static_cast<std::size_t>(slot - 1)].IsOccupied();
}

std::int64_t CUserData::SlotSaveTime(int slot) const {
  // The 64-bit result holds every unsigned 32-bit time and keeps -1 distinct from them.
  return SlotInUse(slot) ? std::int64_t{slots_[static_cast<std::size_t>(slot - 1)].dwSaveTime} : -1;
}

bool CUserData::LoadSlot(int slot) {
  if (slot < 1 || slot > kSlotCount) {
    Log(SJIS("スロット%dは存在しないため読み込みません\n"), slot);
    return false;
  }
  // Depends on an earlier BuildSlotList. An unused slot is turned down without log or message.
  if (!SlotInUse(slot)) return false;
  const std::string name = SlotName("SAVE", slot);
  const std::string fileName = name + ".ODT";
  lastError_.clear();
  CheckedSave save;
  if (const int r = ReadGame(name, save); r != 0) {
    Log(SJIS("セーブデータ'%s'の読み込みに失敗しました(ErrCode=%d): %s\n"), fileName.c_str(), r, lastError_.c_str());
    if (r == kLoadOutside) {
      Tell(context_, Formatted(SJIS("セーブデータ '%s' はゲームの外の場所 '%s' を指しているため読み込めませんでした。"), fileName, lastError_),
           platform::MB_ICONWARNING);
    } else {
      Tell(context_, SJIS("セーブデータ異常"), platform::MB_ICONWARNING);
    }
    return false;
  }
  const std::vector<std::string>& labels = save.story.passedLabels;
  // The last label passed is split at its first slash: "INTRO/S" resumes file "INTRO" at label
  // "S". An empty history or a label without a slash is refused here, before anything is reset.
  const std::size_t slash = labels.empty() ? std::string::npos : labels.back().find('/');
  if (slash == std::string::npos) {
    Log(SJIS("セーブデータ'%s'には再開するラベルがありません\n"), fileName.c_str());
    Tell(context_, SJIS("セーブデータ異常"), platform::MB_ICONWARNING);
    return false;
  }
  // Copied now because RestoreGame moves the label list away.
  const std::string file = labels.back().substr(0, slash), label = labels.back().substr(slash + 1);
  // A refused save leaves the load screen with its buttons for another pick.
  host_.ClearButtons();
  RestoreGame(save);
  // ResetStory emptied the macros, so the flag must be set before OpenScenario runs.
  host_.SetReloadMacros();
  host_.OpenScenario(file, label);
  return true;
}

int CUserData::SaveSlot(int slot) {
  if (slot < 1 || slot > kSlotCount) {
    Log(SJIS("スロット%dは存在しないため保存しません\n"), slot);
    return -2;
  }
  const std::string name = SlotName("Save", slot);
  // slots_ is not updated by a save; the new header appears there after the next BuildSlotList.
  const int r = SaveGame(name);
  if (r != 0) {
    Log(SJIS("セーブデータ'%s'の書き込みに失敗しました\n"), (name + ".ODT").c_str());
    Tell(context_, Formatted(SJIS("セーブデータ '%s' を書き込めませんでした。以前のセーブデータはそのまま残っています。"), name + ".ODT"),
         platform::MB_ICONWARNING);
  }
  return r;
}
