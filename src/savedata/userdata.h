// The user data files of the running game: system data, save slots, the snapshot and loading a
// slot to resume the story.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/enginecontext.h"
#include "savedata/archive.h"
#include "savedata/processorarchive.h"
#include "savedata/userdatafile.h"
#include "scenario/userdataoperations.h"

class CNameList;
class CStoryHost;

// LoadGame's results besides the original 0, -1 (missing), -2 (header refused), -5 (length).
inline constexpr int kLoadDamaged = -6;  // the data part does not inflate or the archive is malformed
inline constexpr int kLoadOutside = -7;  // a setting or the scenario to resume lies outside the game

// Every entry by its file title, then each title once, in first-occurrence order (exact match).
void CleanSeenCGList(CNameList& list);

// Owned by the processor window; holds the slot list and the header of the last loaded slot.
class CUserData final : public CUserDataOperations {
 public:
  // The save folder, compression, boxes and clock come from `context`; loading a slot sets the
  // another-story settings it carries.
  CUserData(const EngineContext& context, CStoryHost& host) : context_(context), host_(host) {}

  // 0; -1 missing, magic wrong, header short or damaged data; -2 length field short; -3 negative.
  int LoadSystemData() override;
  // 0, or -1 when the file cannot be written (the old one stays as it was).
  int SaveSystemData() override;
  // The state at the label just passed, kept for the next save (which also writes it to
  // ~odt_snap.tmp); failures are ignored. Its cost does not grow with the label history.
  void TakeSnapshot() override;
  // Saves into save folder + file title of name + ".ODT": 0, or -2 when it cannot be written.
  int SaveGame(std::string_view name);
  // Restores the game saved under `name`: 0, -1, -2, -5, kLoadDamaged or kLoadOutside. The whole
  // file is checked before the story is reset, so on failure the running game is untouched.
  // lastError() says why.
  int LoadGame(std::string_view name);
  // Reads the headers of slots 1-10; a slot without a readable file gets an all-zero record.
  int BuildSlotList() override;
  bool SlotInUse(int slot) const override;
  std::int64_t SlotSaveTime(int slot) const override;
  // The load screen's pick of slot n (1-10; others are refused, logged): load it and resume at the
  // last label passed. A save that cannot be used, or has no label to resume at, leaves the
  // running game and the screen's buttons as they were and shows "セーブデータ異常". True when
  // the story resumed.
  bool LoadSlot(int slot) override;
  // The save screen's confirmation for slot n (1-10; others are refused): 0 or -2, the player is
  // told when the file could not be written.
  int SaveSlot(int slot) override;

  const std::vector<SlotHeader>& slots() const { return slots_; }
  const SlotHeader& currentHeader() const { return header_; }
  const std::string& lastError() const { return lastError_; }

 private:
  // The archive at the last label. Taken at a label it is made of parts around the label
  // strings, which are the first labelBytes of labelStrings_; after a load it is whole.
  struct Snapshot {
    bool taken = false;
    bool fromParts = false;
    std::string head;  // the settings and the label count
    std::size_t labelBytes = 0;
    std::string tail;  // the rest of the processor archive and the scene record once more
    std::string whole;
  };

  // The snapshot's path, entered in the processor's temporary files when it is not there.
  std::string SnapshotPath();
  // The snapshot's archive, when one was taken in this game (its temporary file is still
  // recorded: the end of a game forgets it).
  bool ReadSnapshot(std::string& archive);
  void KeepSnapshot(std::string archive);
  std::string SnapshotArchive() const;
  // Brings labelStrings_ up to the host's label history; a new epoch of it starts them anew.
  void EncodeLabels();
  int Fail(int result, std::string reason);
  // A save read whole and checked, not yet restored.
  struct CheckedSave {
    SlotHeader header;
    std::string archive;
    SavedStory story;
  };
  // Reads and checks the save under `name` without changing anything: LoadGame's results.
  int ReadGame(std::string_view name, CheckedSave& save);
  // Resets the story and restores it from a checked save.
  void RestoreGame(CheckedSave& save);

  const EngineContext context_;
  CStoryHost& host_;
  std::vector<SlotHeader> slots_;
  SlotHeader header_;
  std::string snapshotPath_;
  std::string lastError_;
  Snapshot snapshot_;
  // The archive strings of the first labelsEncoded_ labels of the history's epoch labelEpoch_.
  CArchiveWriter labelStrings_;
  std::size_t labelsEncoded_ = 0;
  std::uint64_t labelEpoch_ = 0;
};
