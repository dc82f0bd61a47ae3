// Fuzzes the user data files: any bytes read as a slot file, a snapshot or System.ODT are refused
// or read without a crash, and a scene record that was read writes back to bytes that read back
// to the same record (a damaged file may use longer length forms than ours, so not the same bytes).
#include <cstdint>
#include <string>
#include <string_view>

#include "savedata/archive.h"
#include "savedata/processorarchive.h"
#include "savedata/scenerecord.h"
#include "savedata/userdatafile.h"
#include "scenario/namelist.h"

namespace {
void ReadStory(std::string_view archive) {
  try {
    CArchiveReader ar(archive);
    const SavedStory story = ReadProcessorArchive(ar);
    CArchiveWriter first;
    story.scene.Write(first);
    CArchiveReader back(first.data());
    CArchiveWriter second;
    SavedScene::Read(back).Write(second);
    if (!back.AtEnd() || first.data() != second.data()) __builtin_trap();
  } catch (const CArchiveError&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string archive;
  SlotHeader slot;
  if (ReadUserDataHeader(bytes, slot) == 0 && DecodeDataPart(bytes.substr(kSlotDataOffset), slot.bCompressed != 0, archive)) {
    ReadStory(archive);
  }
  ReadStory(bytes);
  SystemHeader system;
  if (ReadSystemHeader(bytes, system) == 0 &&
      DecodeDataPart(bytes.substr(kSystemDataOffset), system.bCompressed != 0, archive)) {
    try {
      CArchiveReader ar(archive);
      CNameList endings, seen;
      ar.ReadNameList(endings);
      ar.ReadNameList(seen);
    } catch (const CArchiveError&) {
    }
  }
  return 0;
}
