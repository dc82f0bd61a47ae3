// Private-profile reading rules on awkward files, and writes that keep every other byte.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <fcntl.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include "support/testgame.h"

namespace {

// Two tables drive the text functions, ProfileLookup and ProfileUpdate, on strings in memory. The
// later tests drive the file functions on a real file in a temporary folder: defaults, number
// reading, writing, and the parsed copy kept between reads. Line ends and spaces in the tables are
// part of what is checked, because an update has to leave all other bytes alone.
struct LookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;  // with default "DEF"
};

// DEF in the last column means the key was not found, which differs from the empty string that
// "K=" gives. Blanks are trimmed before one pair of quotes is taken off, so ' x ' keeps its inner
// spaces and ""q"" still has one pair left.
const LookupCase kLookups[] = {
    {"plain", "[System]\r\nSaveDir=save\r\n", "System", "SaveDir", "save"},
    {"section and key case-blind", "[system]\r\nsavedir=save\r\n", "SYSTEM", "SaveDIR", "save"},
    {"value trimmed", "[S]\r\nK =  a b \t\r\n", "S", "K", "a b"},
    {"double quotes stripped once", "[S]\r\nK=\"\"q\"\"\r\n", "S", "K", "\"q\""},
    {"single quotes stripped", "[S]\r\nK=' x '\r\n", "S", "K", " x "},
    {"unmatched quote kept", "[S]\r\nK=\"x\r\n", "S", "K", "\"x"},
    {"first duplicate wins", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1"},
    {"first of duplicate sections wins", "[S]\r\nK=1\r\n[S]\r\nK=2\r\n", "S", "K", "1"},
    // Windows reads the first section of a name only.
    {"key in a later duplicate section", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", "DEF"},
    {"duplicate section after another", "[T]\r\n[S]\r\nA=1\r\n[T]\r\n[s]\r\nK=2\r\n", "S", "K", "DEF"},
    {"comment line ignored", "[S]\r\n;K=1\r\nK=2\r\n", "S", "K", "2"},
    {"inline semicolon is value", "[S]\r\nK=a ; b\r\n", "S", "K", "a ; b"},
    {"missing key gives default", "[S]\r\nA=1\r\n", "S", "K", "DEF"},
    {"missing section gives default", "[T]\r\nK=1\r\n", "S", "K", "DEF"},
    {"key of another section", "[T]\r\nK=1\r\n[S]\r\n", "S", "K", "DEF"},
    {"empty value is empty", "[S]\r\nK=\r\n", "S", "K", ""},
    {"LF line ends", "[S]\nK=lf\n", "S", "K", "lf"},
    {"no final line end", "[S]\r\nK=end", "S", "K", "end"},
    {"indented section and key", "  [ S ]  \r\n   K=v\r\n", "S", "K", "v"},
    {"line without equals", "[S]\r\nK\r\nK=v\r\n", "S", "K", "v"},
    {"key before any section", "K=v\r\n[S]\r\n", "S", "K", "DEF"},
    {"equals in value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
};

TEST(Profile, LookupFollowsThePrivateProfileRules) {
  for (const LookupCase& c : kLookups) {
    EXPECT_EQ(platform::ProfileLookup(c.text, c.section, c.key, "DEF"), c.expected) << c.name;
  }
}

TEST(Profile, ValuesAreCutToTheBuffer) {
  const std::string text = "[S]\r\nK=" + std::string(2000, 'x') + "\r\n";
  // The buffer size includes the terminating zero, so the default of 1024 leaves 1023 characters
  // and 256 leaves 255.
  EXPECT_EQ(platform::ProfileLookup(text, "S", "K", "").size(), 1023u);
  EXPECT_EQ(platform::ProfileLookup(text, "S", "K", "", 256).size(), 255u);
}

// Each row is a whole file before and after CDPlay=1 is written to section Sound.
struct UpdateCase {
  const char* name;
  const char* before;
  const char* after;
};

// A changed line keeps everything up to its equals sign, so "  cdplay = 0  " becomes "  cdplay =1"
// with the old indent and spelling. A new key goes before the blank lines that end its section.
// Added lines end as the file's own lines do, and with CR LF when the file has no line end to
// copy.
const UpdateCase kUpdates[] = {
    {"changes the value in place", "; top\r\n[Sound]\r\n  cdplay = 0  \r\nX=1\r\n",
     "; top\r\n[Sound]\r\n  cdplay =1\r\nX=1\r\n"},
    {"adds a key after the section's last line", "[Sound]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n",
     "[Sound]\r\nA=1\r\nCDPlay=1\r\n\r\n[Other]\r\nB=2\r\n"},
    {"adds a missing section at the end", "[Other]\r\nB=2\r\n", "[Other]\r\nB=2\r\n[Sound]\r\nCDPlay=1\r\n"},
    {"adds a line end the file lacked", "[Other]\r\nB=2", "[Other]\r\nB=2\r\n[Sound]\r\nCDPlay=1\r\n"},
    {"keeps LF files in LF", "[Sound]\nA=1\n", "[Sound]\nA=1\nCDPlay=1\n"},
    {"empty file", "", "[Sound]\r\nCDPlay=1\r\n"},
    {"only the first duplicate changes", "[Sound]\r\nCDPlay=0\r\nCDPlay=0\r\n", "[Sound]\r\nCDPlay=1\r\nCDPlay=0\r\n"},
    {"section at end without line end", "[Sound]", "[Sound]\r\nCDPlay=1\r\n"},
};

TEST(Profile, UpdateChangesOneKeyAndKeepsEveryOtherByte) {
  for (const UpdateCase& c : kUpdates) {
    EXPECT_EQ(platform::ProfileUpdate(c.before, "Sound", "CDPlay", "1"), c.after) << c.name;
  }
}

TEST(Profile, FilesReadAndWrite) {
  testing_support::TempFolder dir;
  const std::string file = dir.engine() + "Orvex.cfg";
  EXPECT_EQ(platform::ReadProfileInt(file, "S", "K", 7), 7);  // no file yet
  dir.Write("Orvex.cfg", "[S]\r\nN=-3\r\nT=abc\r\nE=\r\nL=12xyz\r\n");
  EXPECT_EQ(platform::ReadProfileInt(file, "S", "N", 7), -3);
  // A value that is there but has no digits reads as 0. The default is for a key, file or value
  // that is missing or empty, as the next line shows.
  EXPECT_EQ(platform::ReadProfileInt(file, "S", "T", 7), 0);
  EXPECT_EQ(platform::ReadProfileInt(file, "S", "E", 7), 7);
  // Reading stops at the first character that is not a digit.
  EXPECT_EQ(platform::ReadProfileInt(file, "S", "L", 7), 12);
  ASSERT_TRUE(platform::WriteProfileString(file, "S", "N", "5"));
  EXPECT_EQ(dir.Read("Orvex.cfg"), "[S]\r\nN=5\r\nT=abc\r\nE=\r\nL=12xyz\r\n");
  // No file of this name may be left beside the profile once the write is done.
  EXPECT_FALSE(dir.Exists("Orvex.cfg.new"));
  // The folder does not exist and is not created for the caller, so the write reports failure.
  EXPECT_FALSE(platform::WriteProfileString(dir.engine() + "missing\\x.cfg", "S", "K", "1"));
}

TEST(Profile, IntegersReadAsWindowsReadsThem) {
  testing_support::TempFolder dir;
  const std::string file = dir.engine() + "Orvex.cfg";
  // Digits add up modulo 2^32 and the result is taken as signed: 99999999999 less 23 times
  // 4294967296 is 1215752191, and 4294967295 becomes -1. A prefix 0x, 0o or 0b sets the base, also
  // after a minus sign, but a plain leading zero does not, so 010 is ten.
  const std::pair<const char*, int> cases[] = {
      {"4294967295", -1},  {"4294967296", 0},  {"2147483648", INT32_MIN}, {"-1", -1},
      {"0x10", 16},        {"0X1f", 31},       {"-0x10", -16},            {"0o17", 15},
      {"0b101", 5},        {"0x", 0},          {"010", 10},               {"+5", 5},
      {"99999999999", 1215752191},             {"12x", 12},               {"x12", 0},
  };
  for (const auto& [text, expected] : cases) {
    // The same file is rewritten within moments, and the first three texts even have equal
    // lengths, so the test relies on a fresh file being read again each time.
    dir.Write("Orvex.cfg", std::string("[S]\r\nK=") + text + "\r\n");
    EXPECT_EQ(platform::ReadProfileInt(file, "S", "K", 7), expected) << text;
  }
}

TEST(Profile, AFileIsParsedOnceAndReadAgainWhenItChanges) {
  testing_support::TempFolder dir;
  const std::string file = dir.engine() + "Orvex.cfg";
  dir.Write("Orvex.cfg", "[S]\r\nK=1\r\n");
  // A file changed a moment ago may change again under the same coarse time stamp: it is read
  // again; one older than that is kept.
  const std::string native = dir.native() + "/Orvex.cfg";
  struct stat before {};
  ASSERT_EQ(stat(native.c_str(), &before), 0);
  // Ten seconds back makes the file old enough for its parse to be kept after the next read.
  before.st_mtim.tv_sec -= 10;
  const struct timespec old[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, native.c_str(), old, 0), 0);
  EXPECT_EQ(platform::ReadProfileString(file, "S", "K", ""), "1");
  // The same size and time stamp: the parse that was kept answers.
  dir.Write("Orvex.cfg", "[S]\r\nK=2\r\n");
  // The new text is as long as the old one, and putting the time stamp back makes the two files
  // look the same from outside.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
  // The outdated "1" is the wanted answer here: it proves that the file was not read again.
  EXPECT_EQ(platform::ReadProfileString(file, "S", "K", ""), "1");
  // A new time stamp or size is a change, seen by the next read.
  dir.Write("Orvex.cfg", "[S]\r\nK=33\r\n");
  EXPECT_EQ(platform::ReadProfileString(file, "S", "K", ""), "33");
  ASSERT_TRUE(platform::WriteProfileString(file, "S", "K", "4"));
  // The program's own write must be seen by the very next read.
  EXPECT_EQ(platform::ReadProfileString(file, "S", "K", ""), "4");
  std::filesystem::remove(native);
  // Once the file is gone the kept parse must not answer for it, and the default comes back.
  EXPECT_EQ(platform::ReadProfileString(file, "S", "K", "gone"), "gone");
}

}  // namespace
