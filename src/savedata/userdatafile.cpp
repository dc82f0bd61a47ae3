// Reading and writing the magic, header blocks and data parts of the .ODT files.
#include "savedata/userdatafile.h"

#include <algorithm>
#include <cstdio>

#include "common/utilities.h"
#include "savedata/archive.h"
#include "scenario/zstream.h"

namespace {
// substr shortens to what is there, so a file shorter than the magic simply compares unequal.
bool HasMagic(std::string_view file) { return file.substr(0, kUserDataMagic.size()) == kUserDataMagic; }

std::uint16_t WordAt(std::string_view s, std::size_t pos) {
  // Low byte first: 0C 00 gives 12. The casts keep bytes from 0x80 up from being sign-extended.
  // The caller must ensure that pos + 1 lies inside `s`.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[pos]) | static_cast<unsigned char>(s[pos + 1]) << 8);
}
}  // namespace

int ReadUserDataHeader(std::string_view file, SlotHeader& out) {
  if (!HasMagic(file)) return kHeaderBadMagic;
  // A file that ends inside the length field is as good as one with no header bytes.
  const std::uint16_t length = file.size() >= kUserDataPrefixLength ? WordAt(file, kUserDataMagic.size()) : 0;
  // The block is limited by the stated length, by 12 and by the end of the file. A 20-byte file
  // stating 12 yields 5 bytes, enough for the version check but ending in kHeaderShort.
  const std::string_view block =
      file.substr(std::min(file.size(), kUserDataPrefixLength), std::min<std::size_t>(length, kSlotHeaderLength));
  if (block.size() < 2 || WordAt(block, 0) != kUserDataVersion) return kHeaderBadVersion;
  if (length != kSlotHeaderLength) return kHeaderBadLength;
  if (block.size() < kSlotHeaderLength) return kHeaderShort;
  // `out` is written only after all checks, so a refused header leaves it unchanged.
  CArchiveReader r(block);
  out.wVersion = r.ReadWord();
  out.bCompressed = r.ReadByte();
  out.dwDataLength = r.ReadUInt32();
  out.bAnotherStory = r.ReadByte();
  out.dwSaveTime = r.ReadUInt32();
  return 0;
}

int ReadSystemHeader(std::string_view file, SystemHeader& out) {
  // The minimum is 18 bytes: prefix, version and compression flag. A missing length field is told
  // apart below as -2.
  if (!HasMagic(file) || file.size() < kSystemDataOffset - 4) return -1;
  CArchiveReader r(file.substr(kUserDataPrefixLength));
  out.wVersion = r.ReadWord();
  out.bCompressed = r.ReadByte();
  if (r.remaining() < 4) return -2;
  out.dwRawLength = r.ReadInt32();
  return out.dwRawLength < 0 ? -3 : 0;
}

std::string EncodeSlotFile(const SlotHeader& header, std::string_view dataPart) {
  CArchiveWriter w;
  w.WriteBytes(kUserDataMagic);
  // The fields below take 2 + 1 + 4 + 1 + 4 = 12 bytes and must keep the order ReadUserDataHeader
  // reads.
  w.WriteWord(kSlotHeaderLength);
  w.WriteWord(header.wVersion);
  w.WriteByte(header.bCompressed);
  w.WriteUInt32(header.dwDataLength);
  w.WriteByte(header.bAnotherStory);
  w.WriteUInt32(header.dwSaveTime);
  w.WriteBytes(dataPart);
  return w.Take();
}

std::string EncodeSystemFile(bool compressed, std::int32_t rawLength, std::string_view dataPart) {
  CArchiveWriter w;
  w.WriteBytes(kUserDataMagic);
  w.WriteWord(kSystemHeaderLength);
  w.WriteWord(kUserDataVersion);
  w.WriteByte(compressed ? 1 : 0);
  w.WriteInt32(rawLength);
  // An empty archive leaves the header alone, whatever the data part holds; LoadSystemData accepts
  // that as success.
  if (rawLength > 0) w.WriteBytes(dataPart);
  return w.Take();
}

bool EncodeDataPart(std::string_view archive, bool compress, std::string& dataPart) {
  if (!compress) {
    dataPart.assign(archive);
    return true;
  }
  return CZStream().CompressBytes(archive, dataPart) == CZStream::kOk;
}

bool DecodeDataPart(std::string_view dataPart, bool compressed, std::string& archive) {
  if (!compressed) {
    archive.assign(dataPart);
    return true;
  }
  return CZStream().InflateWhole(dataPart, archive, kMaxArchiveLength) == CZStream::kOk;
}

std::string SlotName(std::string_view prefix, int slot) {
  char digits[16];
  // Slot 3 with prefix "SAVE" gives "SAVE03", slot 10 gives "SAVE10".
  std::snprintf(digits, sizeof digits, "%02d", slot);
  return std::string(prefix) + digits;
}

std::string UserDataPath(std::string_view saveDir, std::string_view name) {
  // No separator is added, so `saveDir` must bring its own.
  return std::string(saveDir) + FileTitle(name) + ".ODT";
}
