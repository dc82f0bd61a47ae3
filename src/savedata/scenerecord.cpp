// Writing and reading the scene record's fields.
#include "savedata/scenerecord.h"

#include "savedata/archive.h"

// Stores a scene as a flat run of integers, strings and two counted lists, and rebuilds it from
// the same run. Write and Read must name the fields in the same order, since a swapped or added
// field on one side shifts everything after it.
void SavedScene::Write(CArchiveWriter& ar) const {
  ar.WriteInt32(sceneKind);
  ar.WriteInt32(reserved);
  ar.WriteString(sceneName);
  ar.WriteCount(costumes.size());
  for (const auto& [name, costume] : costumes) {
    ar.WriteString(name);
    ar.WriteString(costume);
  }
  ar.WriteCount(characters.size());
  for (const Character& c : characters) {
    ar.WriteString(c.name);
    ar.WriteString(c.pose);
    ar.WriteString(c.costume);
    ar.WriteInt32(c.reserved);
    ar.WriteInt32(c.centreX);
  }
  ar.WriteString(speakerName);
  ar.WriteInt32(textTag);
  ar.WriteInt32(reserved2);
}

SavedScene SavedScene::Read(CArchiveReader& ar) {
  SavedScene s;
  s.sceneKind = ar.ReadInt32();
  s.reserved = ar.ReadInt32();
  s.sceneName = ar.ReadString();
  // Two strings take at least one length byte each.
  s.costumes.resize(ar.ReadCount(2));
  for (auto& [name, costume] : s.costumes) {
    name = ar.ReadString();
    costume = ar.ReadString();
  }
  // Three empty strings and two 32-bit values make 3 + 8 = 11 bytes, so 22 remaining bytes allow
  // at most two characters.
  s.characters.resize(ar.ReadCount(11));
  for (Character& c : s.characters) {
    c.name = ar.ReadString();
    c.pose = ar.ReadString();
    c.costume = ar.ReadString();
    c.reserved = ar.ReadInt32();
    c.centreX = ar.ReadInt32();
  }
  s.speakerName = ar.ReadString();
  s.textTag = ar.ReadInt32();
  s.reserved2 = ar.ReadInt32();
  return s;
}
