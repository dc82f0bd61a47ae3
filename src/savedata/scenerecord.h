// The display's scene record inside save files, as plain fields, and the display's side of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

// The record's fields in stream order. The display may fill and apply one of these in its
// SerializeScene; the save code also reads it to check a whole save before anything is restored,
// and orvex-odt to print it.
struct SavedScene {
  struct Character {
    std::string name;
    std::string pose;
    std::string costume;
    std::int32_t reserved = 0;
    std::int32_t centreX = 0;
  };
  std::int32_t sceneKind = 3;
  std::int32_t reserved = 0;
  std::string sceneName;
  std::vector<std::pair<std::string, std::string>> costumes;  // (character name, costume)
  std::vector<Character> characters;
  std::string speakerName;
  std::int32_t textTag = 0;
  std::int32_t reserved2 = 2;

  void Write(CArchiveWriter& ar) const;
  // Throws CArchiveError when the record runs past the end of the data.
  static SavedScene Read(CArchiveReader& ar);
};

// Implemented by the display window (CVideoController::SerializeScene).
class CSceneRecord {
 public:
  virtual ~CSceneRecord() = default;
  // Appends the current scene's record.
  virtual void SerializeScene(CArchiveWriter& ar) = 0;
  // Reads one record and rebuilds the scene from it (pictures reloaded, shown with the
  // "ORVEX_DEF_WIPE_STRIPE_PROG_LR" effect). May throw CArchiveError.
  virtual void SerializeScene(CArchiveReader& ar) = 0;
};
