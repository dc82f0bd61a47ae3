// What the processor asks of the user data files: the quick snapshot and the system data.
#pragma once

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
};
