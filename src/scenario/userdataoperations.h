// What the processor asks of the user data files: the quick snapshot and the system data.
#pragma once

#include <cstdint>

// Implemented by the save-data side. The processor calls these on the UI thread.
class CUserDataOperations {
 public:
  virtual ~CUserDataOperations() = default;
  // Writes the quick snapshot of the game state; called at every label the reader passes.
  virtual void TakeSnapshot() = 0;
  // Reads System.ODT (seen pictures, endings) when the processor window is created: 0, or a
  // negative code when it is missing or damaged (the game runs on with what was read).
  virtual int LoadSystemData() = 0;
  // Writes System.ODT at every game end and when the processor window is destroyed: 0, or -1.
  virtual int SaveSystemData() = 0;
  // Reads the headers of the ten save slots again (the slot list).
  virtual int BuildSlotList() = 0;
  // Whether slot n (1-10) of the slot list holds a saved game.
  virtual bool SlotInUse(int slot) const = 0;
  // When the game in slot n was saved (seconds since 1970, UTC), or -1 when it holds none.
  virtual std::int64_t SlotSaveTime(int slot) const = 0;
  // The load screen's pick of slot n: an occupied slot is loaded and the story resumes at the
  // last label passed; the player is told when the save cannot be used. True when it resumed.
  virtual bool LoadSlot(int slot) = 0;
  // The save screen's confirmation for slot n (1-10): 0, or -2 when it could not be written (the
  // old file stays and the player is told).
  virtual int SaveSlot(int slot) = 0;
};
