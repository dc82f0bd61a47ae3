// Shift-JIS conversion and upper-casing.
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::cp932;

TEST(Cp932, LeadBytesAreTheTwoRanges) {
  for (int c = 0; c < 256; ++c) {
    const bool expected = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(c)), expected) << c;
  }
}

TEST(Cp932, ConvertsBothWays) {
  const std::string sjis = "\x82\xA0\x8A\xBF\x8E\x9A ABC \xB1";  // あ漢字 ABC ｱ
  const std::string utf8 = ToUtf8(sjis);
  EXPECT_EQ(utf8, "\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97 ABC \xEF\xBD\xB1");
  EXPECT_EQ(FromUtf8(utf8), sjis);
  // NEC special characters of code page 932: ① is 0x8740.
  EXPECT_EQ(FromUtf8("\xE2\x91\xA0"), std::string("\x87\x40"));
}

TEST(Cp932, BadBytesBecomeReplacementAndUnmappableTextFails) {
  EXPECT_EQ(ToUtf8("a\x82"), "a\xEF\xBF\xBD");            // lead byte cut off at the end
  EXPECT_EQ(ToUtf8("\xA0z"), "\xEF\xBF\xBDz");            // 0xA0 is no character
  EXPECT_FALSE(FromUtf8("\xF0\x9F\x98\x80").has_value());  // an emoji has no Shift-JIS code
  EXPECT_FALSE(FromUtf8("\xC3").has_value());              // broken UTF-8
}

TEST(Cp932, TellsValidShiftJisAndValidUtf8Apart) {
  const struct {
    const char* bytes;
    bool sjis, utf8;
  } cases[] = {
      {"plain", true, true},
      {"\x82\xA0\x87\x40", true, false},              // あ① in Shift-JIS
      {"\xEF\xBC\x81", false, true},                   // ！ in UTF-8: 0xEFBC is unassigned
      {"\xF0\x9F\x98\x80", false, true},               // an emoji
      {"a\x82", false, false},                          // a lead byte cut off
      {"\xA0", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValid(c.bytes), c.sjis) << c.bytes;
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.bytes;
  }
}

TEST(Cp932, UpperCasesAsciiAndFullWidthLettersOnly) {
  // ａ (0x8281) and ｚ (0x829A) become Ａ (0x8260) and Ｚ (0x8279); the trail byte 0x61 of 0x8361
  // (ャ) must not be taken for 'a'; Greek α (0x83BF) stays.
  EXPECT_EQ(Upper("abc\x82\x81\x82\x9A\x83\x61\x83\xBFxyz"), "ABC\x82\x60\x82\x79\x83\x61\x83\xBFXYZ");
  EXPECT_EQ(Upper("\x82"), "\x82");  // lone lead byte at the end
}

}  // namespace

TEST(Cp932, WrapsRowsBetweenCharactersAndBeforeHalfWidthWords) {
  struct Case {
    std::string line;
    std::size_t columns;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"", 10, {""}},
      {"abcdefghij", 10, {"abcdefghij"}},
      {"abcdefghijk", 10, {"abcdefghij", "k"}},
      // A double-byte character that would straddle the edge starts the next row.
      {"abcdefghi\x82\xa0z", 10, {"abcdefghi", "\x82\xa0z"}},
      {"\x82\xa0\x82\xa0\x82\xa0", 4, {"\x82\xa0\x82\xa0", "\x82\xa0"}},
      // A word goes whole to the next row; the blank at the break goes.
      {"GCC 12.2.0, Jan  3 2027", 20, {"GCC 12.2.0, Jan  3", "2027"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two", 3, {"one", "two"}},
      // A word longer than a row is cut where the row ends.
      {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},
      // No blank to break at among double-byte text: it breaks where the row is full.
      {"\x82\xa0\x82\xa0" "ab", 5, {"\x82\xa0\x82\xa0" "a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::cp932::WrapRows(c.line, c.columns), c.rows) << c.line << " / " << c.columns;
}
