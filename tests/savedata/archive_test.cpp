// The archive stream's byte layouts and its refusals of damaged data.
#include <gtest/gtest.h>

#include "savedata/archive.h"
#include "scenario/namelist.h"

namespace {

// Takes ints because braces around char would reject values such as 0xFE as narrowing where char
// is signed, and counts zero bytes in, where a plain literal would stop at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

struct StringCase {
  std::size_t length;
  std::string prefix;
};

TEST(Archive, StringLengthForms) {
  // Up to 254 the length is one byte. From 255 it is 0xFF and two bytes, low byte first. From
  // 0xFFFE it is three 0xFF and four bytes, because 0xFF 0xFE 0xFF is the wide string marker:
  // 0x12345 ends in 45 23 01 00.
  const StringCase cases[] = {
      {0, Bytes({0x00})},
      {254, Bytes({0xFE})},
      {255, Bytes({0xFF, 0xFF, 0x00})},
      {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
      {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {0x12345, Bytes({0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00})},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'a');
    CArchiveWriter w;
    w.WriteString(text);
    EXPECT_EQ(w.data(), c.prefix + text);
    CArchiveReader r(w.data());
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(Archive, CountForms) {
  // Counts have no wide marker to avoid, so 0xFFFE still fits the two-byte form. 0xFFFF announces
  // the four-byte form and must therefore be written in it itself.
  const std::pair<std::size_t, std::string> cases[] = {
      {0, Bytes({0x00, 0x00})},
      {0xFFFE, Bytes({0xFE, 0xFF})},
      {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
      {0x10000, Bytes({0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
  };
  for (const auto& [n, bytes] : cases) {
    SCOPED_TRACE(n);
    CArchiveWriter w;
    w.WriteCount(n);
    EXPECT_EQ(w.data(), bytes);
    CArchiveReader r(w.data());
    // No items follow the count, yet with 0 as the argument even 0x10000 is accepted.
    EXPECT_EQ(r.ReadCount(0), n);
  }
}

TEST(Archive, ValuesAreLittleEndianAndNameListsCarryTheirFlag) {
  CArchiveWriter w;
  w.WriteInt32(-2);
  w.WriteUInt32(0x01020304);
  CNameList list(true);
  list.Add("EV01");
  list.Add("EV02");
  w.WriteNameList(list);
  EXPECT_EQ(w.data(), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 1, 0, 0, 0, 2, 0, 4, 'E', 'V', '0', '1', 4,
                             'E', 'V', '0', '2'}));
  CArchiveReader r(w.data());
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  // Starts with the opposite flag, so a true value afterwards can only have come from the archive.
  CNameList back(false);
  r.ReadNameList(back);
  EXPECT_TRUE(back.bIgnoreCase);
  EXPECT_EQ(back.names, list.names);
}

TEST(Archive, RefusesWideStringsAndAnythingPastTheEnd) {
  const std::pair<const char*, std::string> strings[] = {
      {"wide marker", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0})},
      {"short length byte", Bytes({0x05, 'a', 'b'})},
      {"short 2-byte length", Bytes({0xFF, 0x00, 0x01, 'a'})},
      {"cut inside the length", Bytes({0xFF, 0x00})},
      {"4-byte length of 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
      {"nothing at all", ""},
  };
  for (const auto& [what, bytes] : strings) {
    SCOPED_TRACE(what);
    CArchiveReader r(bytes);
    EXPECT_THROW(r.ReadString(), CArchiveError);
  }
  // A count of a million strings in ten bytes is refused before anything is allocated for it.
  const std::string hugeCount = Bytes({0xFF, 0xFF, 0x40, 0x42, 0x0F, 0x00}) + std::string(10, '\0');
  CArchiveReader counts(hugeCount);
  // A string takes at least its length byte, so ten bytes hold ten strings at most.
  EXPECT_THROW(counts.ReadStringList(), CArchiveError);
  const std::string three = Bytes({1, 2, 3});
  CArchiveReader values(three);
  EXPECT_THROW(values.ReadInt32(), CArchiveError);
  // A refused read consumes nothing: the three bytes are still ahead.
  EXPECT_EQ(values.position(), 0u);
}

TEST(Archive, ErrorsSayWhatAndWhere) {
  // The first byte is a whole empty string, so the failing one starts at offset 1. The message
  // gives the offset of the length byte, not that of the text behind it.
  const std::string bytes = Bytes({0x00, 0x09, 'x'});
  CArchiveReader r(bytes);
  EXPECT_EQ(r.ReadString(), "");
  try {
    r.ReadString();
    FAIL();
  } catch (const CArchiveError& e) {
    EXPECT_STREQ(e.what(), "string at offset 1 of 9 bytes runs past the end (1 remain)");
  }
}

}  // namespace
