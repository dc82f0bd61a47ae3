// Fuzzes the scene record reader: any bytes are refused or read, and a record that was read
// writes back to bytes that read back to the same bytes again.
#include <cstdint>

#include "fuzzgame.h"
#include "savedata/archive.h"
#include "savedata/scenerecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    CArchiveReader ar(fuzzing::Bytes(data, size));
    const SavedScene scene = SavedScene::Read(ar);
    CArchiveWriter first;
    scene.Write(first);
    CArchiveReader back(first.data());
    CArchiveWriter second;
    SavedScene::Read(back).Write(second);
    if (!back.AtEnd() || first.data() != second.data()) __builtin_trap();
  } catch (const CArchiveError&) {
  }
  return 0;
}
