// The outer layout of the .ODT user data files: magic, header block and data part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kUserDataMagic = "OrvexUserData";
inline constexpr std::uint16_t kUserDataVersion = 100;
inline constexpr std::uint16_t kSlotHeaderLength = 12;
inline constexpr std::uint16_t kSystemHeaderLength = 7;
// Magic and the 2-byte header length.
inline constexpr std::size_t kUserDataPrefixLength = 15;
inline constexpr int kSlotCount = 10;
// The largest archive a data part may inflate to, and the largest .ODT file read; real saves are
// a few kilobytes.
inline constexpr std::size_t kMaxArchiveLength = 64u << 20;
inline constexpr std::size_t kMaxUserDataFileLength = kMaxArchiveLength;

// The header block of a slot file, fields packed in this order without alignment.
struct SlotHeader {
  std::uint16_t wVersion = 0;
  std::uint8_t bCompressed = 0;
  std::uint32_t dwDataLength = 0;  // the data part exactly as stored
  std::uint8_t bAnotherStory = 0;
  std::uint32_t dwSaveTime = 0;    // seconds since 1970-01-01 00:00:00 UTC

  bool IsOccupied() const { return wVersion == kUserDataVersion; }
  bool operator==(const SlotHeader&) const = default;
};

// ReadUserDataHeader's results besides 0.
inline constexpr int kHeaderBadMagic = -2;
inline constexpr int kHeaderBadLength = -4;
inline constexpr int kHeaderShort = -5;
inline constexpr int kHeaderBadVersion = -100;

// Reads the magic and slot header at the start of `file` (its whole content) into `out`:
// 0, kHeaderBadMagic, kHeaderBadLength, kHeaderShort or kHeaderBadVersion, the checks in the
// order version, length, size. On 0 the data part starts at kSlotDataOffset.
int ReadUserDataHeader(std::string_view file, SlotHeader& out);
inline constexpr std::size_t kSlotDataOffset = kUserDataPrefixLength + kSlotHeaderLength;

// The system file's header as LoadSystemData reads it (the header length is not checked).
struct SystemHeader {
  std::uint16_t wVersion = 0;
  std::uint8_t bCompressed = 0;
  std::int32_t dwRawLength = 0;
};
inline constexpr std::size_t kSystemDataOffset = kUserDataPrefixLength + kSystemHeaderLength;
// 0, -1 magic wrong or header short, -2 length field short, -3 length negative.
int ReadSystemHeader(std::string_view file, SystemHeader& out);

// Whole files, ready to be written.
std::string EncodeSlotFile(const SlotHeader& header, std::string_view dataPart);
std::string EncodeSystemFile(bool compressed, std::int32_t rawLength, std::string_view dataPart);

// The data part of an archive: zlib when `compress`, else the archive itself. False when zlib
// fails.
bool EncodeDataPart(std::string_view archive, bool compress, std::string& dataPart);
// The archive inside a data part. False when the zlib stream is damaged, truncated or would
// inflate past kMaxArchiveLength.
bool DecodeDataPart(std::string_view dataPart, bool compressed, std::string& archive);

// The title of slot n's file: prefix ("SAVE" to load and list, "Save" to save) + two digits.
std::string SlotName(std::string_view prefix, int slot);
// `saveDir` (the SaveDir setting) + file title of `name` + ".ODT".
std::string UserDataPath(std::string_view saveDir, std::string_view name);
