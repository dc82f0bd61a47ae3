// Case-blind path resolution, Shift-JIS names and the listing cache.
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "support/testgame.h"

namespace {

using testing_support::TempFolder;

// The rest of a file up to a bound: a file longer than the bound is refused with what fitted.
TEST(FileSystem, ReadRestStopsAtItsBound) {
  TempFolder dir;
  dir.Write("f.txt", "0123456789");
  for (const auto& [bound, read, kept] : {std::tuple{10u, true, "3456789"}, std::tuple{7u, true, "3456789"},
                                          std::tuple{6u, false, "345678"}, std::tuple{0u, false, ""}}) {
    platform::FilePtr f = platform::OpenFile(dir.engine() + "f.txt", "rb");
    ASSERT_EQ(std::fseek(f.get(), 3, SEEK_SET), 0);
    std::string out;
    EXPECT_EQ(platform::ReadRest(f.get(), out, bound), read) << bound;
    EXPECT_EQ(out, kept) << bound;
  }
  std::string whole;
  EXPECT_FALSE(platform::ReadWholeFile(dir.engine() + "f.txt", whole, 9));
  EXPECT_EQ(whole, "");
  EXPECT_TRUE(platform::ReadWholeFile(dir.engine() + "f.txt", whole, 10));
  EXPECT_EQ(whole, "0123456789");
}

// Each test writes real files into a temporary folder, asks the platform functions for them by
// engine path, with backslashes and often another letter case, and then compares answers or checks
// the host side through TempFolder. Writes through TempFolder go round the platform layer and its
// listing cache, so a test finishes them before its first platform call, and later changes go
// through OpenFile, DeleteFile or RenameFile.
TEST(FileSystem, FindsFilesWhateverTheCaseOfEachComponent) {
  TempFolder dir;
  dir.Write("bg/bg01.ogf", "x");
  dir.Write("Scenario/Start.TXT", "y");
  const std::string root = dir.engine();
  EXPECT_TRUE(platform::PathExists(root + "bg\\BG01.OGF"));
  EXPECT_TRUE(platform::PathExists(root + "BG\\bg01.OGF"));
  EXPECT_TRUE(platform::PathExists(root + "scenario\\start.txt"));
  EXPECT_TRUE(platform::IsFolder(root + "SCENARIO"));
  EXPECT_FALSE(platform::PathExists(root + "bg\\BG02.OGF"));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(root + "SCENARIO\\START.TXT", text));
  EXPECT_EQ(text, "y");
  // The result carries the spelling found on disk, not the one asked for, and forward slashes.
  EXPECT_EQ(platform::NativePath(root + "BG\\BG01.OGF"), dir.native() + "/bg/bg01.ogf");
}

TEST(FileSystem, ExactNameWinsOverACaseVariant) {
  TempFolder dir;
  dir.Write("a.txt", "lower");
  // Both names must live side by side for this to prove anything. On a case-blind disk the second
  // write would land in the first file, and the read would give "upper" anyway.
  dir.Write("A.TXT", "upper");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(dir.engine() + "A.TXT", text));
  EXPECT_EQ(text, "upper");
}

TEST(FileSystem, ShiftJisNamesMatchTheirUtf8FilesIncludingTrailByte5C) {
  TempFolder dir;
  // 表 is 0x95 0x5C in Shift-JIS: its trail byte is a backslash and must not split the name.
  dir.Write("\xE8\xA1\xA8\xE7\xB4\x99.txt", "hyoushi");  // 表紙.txt in UTF-8
  // The extension is upper case here and lower case on disk, so a match needs both the conversion
  // from UTF-8 and the case folding.
  const std::string sjisName = *platform::cp932::FromUtf8("\xE8\xA1\xA8\xE7\xB4\x99.TXT");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(dir.engine() + sjisName, text));
  EXPECT_EQ(text, "hyoushi");
  const auto entries = platform::ListFolder(dir.engine());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(platform::cp932::Upper(entries[0].name), sjisName);
}

TEST(FileSystem, CacheFollowsFilesTheEngineCreatesAndDeletes) {
  TempFolder dir;
  dir.Write("save/keep.txt", "k");
  const std::string save = dir.engine() + "SAVE\\";
  EXPECT_FALSE(platform::PathExists(save + "SAVE01.ODT"));  // listing now cached
  {
    // The lookup above has just cached a listing without this name, so creating the file must
    // update it. The inner block closes the file before it is looked up and deleted.
    platform::FilePtr f = platform::OpenFile(save + "save01.odt", "wb");
    ASSERT_TRUE(f);
  }
  EXPECT_TRUE(platform::PathExists(save + "SAVE01.ODT"));
  EXPECT_TRUE(dir.Exists("save/save01.odt"));
  EXPECT_TRUE(platform::DeleteFile(save + "SAVE01.ODT"));
  EXPECT_FALSE(platform::PathExists(save + "save01.odt"));
  EXPECT_FALSE(dir.Exists("save/save01.odt"));
}

TEST(FileSystem, NewFilesInAnExistingFolderKeepTheGivenName) {
  TempFolder dir;
  dir.Write("Save/x", "");
  // The folder part matches the existing Save, while the last part matches nothing and is created
  // exactly as spelled.
  platform::FilePtr f = platform::OpenFile(dir.engine() + "SAVE\\New.ODT", "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(dir.Exists("Save/New.ODT"));
}

TEST(FileSystem, RenameReplacesTheTarget) {
  TempFolder dir;
  dir.Write("a.tmp", "new");
  dir.Write("a.odt", "old");
  // Both ends are matched without regard to case, so the new content lands in the existing a.odt
  // and not in a second file named A.ODT.
  ASSERT_TRUE(platform::RenameFile(dir.engine() + "A.TMP", dir.engine() + "A.ODT"));
  EXPECT_EQ(dir.Read("a.odt"), "new");
  EXPECT_FALSE(dir.Exists("a.tmp"));
}

TEST(FileSystem, FoldersAreNotOpenedAsFilesAndTempFolderEndsInBackslash) {
  TempFolder dir;
  // On Linux the C library can open a folder for reading and fail only at the first read, so the
  // refusal has to come at the open.
  EXPECT_FALSE(platform::OpenFile(dir.engine(), "rb"));
  const std::string tmp = platform::SystemTempFolder();
  ASSERT_FALSE(tmp.empty());
  EXPECT_EQ(tmp.back(), '\\');
}

}  // namespace
