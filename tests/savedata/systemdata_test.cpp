// System.ODT: layout, round trips, result codes and the cleaning of the seen-CG list.
#include <unistd.h>

#include "savedatatest.h"

namespace savedata_test {
namespace {

// The tests push the two name lists in host, endings and seenCG, through save/System.ODT, or write
// that file by hand to see what a load makes of it. Hand-written bytes that hold zeros need the
// explicit length given to std::string; without it the text would end at its first zero byte.
class SystemDataTest : public SaveDataTest {};

TEST_F(SystemDataTest, UncompressedLayoutByteForByte) {
  // With compression off the archive stands in the file as it is, so its bytes can be compared.
  SetCompression(0);
  host.endings.Add("END1");
  host.seenCG.Add("EV01");
  ASSERT_EQ(data.SaveSystemData(), 0);
  // A list of one four-letter name takes 11 bytes: a four-byte field, a two-byte name count, a
  // length byte and the name (4 + 2 + 1 + 4). Endings come before seen pictures, and the two lists
  // give the 22 (0x16) in the length field of the header.
  const std::string archive = std::string("\1\0\0\0\1\0\4END1", 11) + std::string("\1\0\0\0\1\0\4EV01", 11);
  const std::string expected =
      std::string("OrvexUserData\x07\0\x64\0\0", 18) + std::string("\x16\0\0\0", 4) + archive;
  EXPECT_EQ(game.folder.Read("save/System.ODT"), expected);
  EXPECT_FALSE(game.folder.Exists("save/System.ODT.new"));
}

TEST_F(SystemDataTest, RoundTripsWithCompressionEitherWay) {
  for (int written : {0, 1}) {
    for (int read : {0, 1}) {
      SCOPED_TRACE(std::to_string(written) + " -> " + std::to_string(read));
      SetCompression(written);
      host.endings.names = {"END1", "END2"};
      host.seenCG.names = {"EV01", "EV02"};
      ASSERT_EQ(data.SaveSystemData(), 0);
      // The flag follows 13 bytes of signature and two two-byte fields, which puts it at index 17.
      EXPECT_EQ(game.folder.Read("save/System.ODT")[17], written ? '\1' : '\0');
      // The setting may now differ from the one the file was written with, so the load has to go
      // by the flag in the file.
      SetCompression(read);
      host.endings.Clear();
      host.seenCG.Clear();
      ASSERT_EQ(data.LoadSystemData(), 0);
      EXPECT_EQ(host.endings.names, (std::vector<std::string>{"END1", "END2"}));
      EXPECT_EQ(host.seenCG.names, (std::vector<std::string>{"EV01", "EV02"}));
    }
  }
}

// Folder and extension are cut off before titles are compared, so EV01.OGF and CG\EV01 both fall
// together with EV01. Case counts: ev01 stays as a title of its own.
TEST_F(SystemDataTest, SeenPicturesFromOlderBuildsAreCleaned) {
  SetCompression(0);
  host.seenCG.names = {"EV01", "EV01.OGF", "CG\\EV01", "ev01", "EV02.PNG", "EV01"};
  ASSERT_EQ(data.SaveSystemData(), 0);
  ASSERT_EQ(data.LoadSystemData(), 0);
  EXPECT_EQ(host.seenCG.names, (std::vector<std::string>{"EV01", "ev01", "EV02"}));
}

// A header that breaks off before the flag byte gives -1, one that breaks off inside the length
// field (20 of 22 bytes) gives -2, and a length of four 0xFF bytes gives -3. No outcome here,
// success with a zero length included, may touch the lists.
TEST_F(SystemDataTest, ResultCodes) {
  EXPECT_EQ(data.LoadSystemData(), -1);  // missing
  const std::pair<std::string, int> files[] = {
      {"NotUserData!!\x07\0\x64\0\0\0\0\0\0", -1},
      {std::string("OrvexUserData\x07\0\x64\0", 17), -1},
      {std::string("OrvexUserData\x07\0\x64\0\0\x01\0", 20), -2},
      {std::string("OrvexUserData\x07\0\x64\0\0\xFF\xFF\xFF\xFF", 22), -3},
      {std::string("OrvexUserData\x07\0\x64\0\0\0\0\0\0", 22), 0},  // no data: lists unchanged
  };
  host.seenCG.names = {"KEPT"};
  for (const auto& [bytes, code] : files) {
    SCOPED_TRACE(code);
    game.folder.Write("save/System.ODT", bytes);
    EXPECT_EQ(data.LoadSystemData(), code);
    EXPECT_EQ(host.seenCG.names, std::vector<std::string>{"KEPT"});
  }
}

// A file that is there but whose header is refused is damaged data, and the log says so.
TEST_F(SystemDataTest, ADamagedHeaderIsLogged) {
  EnableLog();
  game.folder.Write("save/System.ODT", std::string("OrvexUserData\x07\0", 15));
  EXPECT_EQ(data.LoadSystemData(), -1);
  EXPECT_NE(LogText().find("システムユーザーデータの読み込みに失敗しました。"), std::string::npos) << LogText();
}

// A slot file whose header is refused shows as an empty slot; the log says why.
TEST_F(SystemDataTest, ARefusedSlotFileIsLoggedWhenTheListIsBuilt) {
  EnableLog();
  game.folder.Write("save/Save02.ODT", "");
  ASSERT_EQ(data.BuildSlotList(), 0);
  EXPECT_FALSE(data.SlotInUse(2));
  EXPECT_NE(LogText().find("セーブデータ'SAVE02.ODT'の読み込みに失敗しました(ErrCode=-2)"), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find("SAVE03"), std::string::npos);  // a slot without a file is no damage
}

TEST_F(SystemDataTest, AFileLargerThan64MiBIsNotRead) {
  EnableLog();
  // Whole lists at the start, then (sparse) bytes up to one past the bound.
  const std::string archive = std::string("\1\0\0\0\1\0\4END1", 11) + std::string("\1\0\0\0\1\0\4EV01", 11);
  game.folder.Write("save/System.ODT", std::string("OrvexUserData\x07\0\x64\0\0\x16\0\0\0", 22) + archive);
  const std::string path = game.folder.native() + "/save/System.ODT";
  // Growing the file to exactly the bound leaves zeros after the archive; they do no harm, as the
  // length field still says 22.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxUserDataFileLength)), 0);
  EXPECT_EQ(data.LoadSystemData(), 0);
  EXPECT_EQ(host.endings.names, std::vector<std::string>{"END1"});
  // Emptied so that a refused load which had read the list after all would show.
  host.endings.Clear();
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxUserDataFileLength + 1)), 0);
  EXPECT_EQ(data.LoadSystemData(), -1);
  EXPECT_TRUE(host.endings.names.empty());
  EXPECT_EQ(LogText(), "システムユーザーデータの読み込みに失敗しました。\r\n");
  // A slot file past the bound is refused the same way.
  game.folder.Write("save/SAVE01.ODT", "OrvexUserData");
  ASSERT_EQ(truncate((game.folder.native() + "/save/SAVE01.ODT").c_str(), static_cast<off_t>(kMaxUserDataFileLength + 1)), 0);
  EXPECT_EQ(data.LoadGame("SAVE01"), -1);
}

// The second 20000 names repeat the first with a folder and an extension: entry 20000 is
// CG\EV0.OGF and cleans to EV0, already held from entry 0. The order of first appearance must
// survive.
TEST_F(SystemDataTest, CleaningALongListKeepsTheFirstOfEachTitle) {
  std::vector<std::string> names, expected;
  for (int i = 0; i < 40000; ++i) {
    const std::string title = "EV" + std::to_string(i % 20000);
    names.push_back(i < 20000 ? title : "CG\\" + title + ".OGF");
    if (i < 20000) expected.push_back(title);
  }
  host.seenCG.names = names;
  CleanSeenCGList(host.seenCG);
  EXPECT_EQ(host.seenCG.names, expected);
}

// Each list is replaced only once it has been read whole, so a failed load can leave new endings
// beside the old seen pictures.
TEST_F(SystemDataTest, DamagedDataIsAFileErrorAndKeepsWhatWasRead) {
  EnableLog();
  // The ending list is whole; the seen-CG list claims 3 names and holds one.
  const std::string archive = std::string("\1\0\0\0\1\0\4END1", 11) + std::string("\1\0\0\0\3\0\4EV01", 11);
  game.folder.Write("save/System.ODT", std::string("OrvexUserData\x07\0\x64\0\0\x16\0\0\0", 22) + archive);
  host.seenCG.names = {"OLD"};
  EXPECT_EQ(data.LoadSystemData(), -1);
  EXPECT_EQ(host.endings.names, std::vector<std::string>{"END1"});
  EXPECT_EQ(host.seenCG.names, std::vector<std::string>{"OLD"});
  EXPECT_EQ(LogText(), "システムユーザーデータの読み込みに失敗しました。\r\n");
  // A damaged zlib stream is the same file error.
  game.folder.Write("save/System.ODT", std::string("OrvexUserData\x07\0\x64\0\1\x16\0\0\0", 22) + "not zlib at all");
  EXPECT_EQ(data.LoadSystemData(), -1);
}

TEST_F(SystemDataTest, UnwritableFolderFailsAndLeavesNoTemporaryFile) {
  // A save folder below a plain file can neither be made nor written (a missing one is made).
  game.folder.Write("plain", "");
  game.folder.Write("Orvex.cfg", "[System]\nSaveDir=" + game.folder.engine() + "plain\\missing\\\n");
  // The new save folder takes effect only when the configuration is read again.
  game.ReadConfiguration();
  EXPECT_EQ(data.SaveSystemData(), -1);
  EXPECT_EQ(data.SaveGame("Save01"), -2);
  EXPECT_EQ(game.folder.Read("plain"), "");
}

}  // namespace
}  // namespace savedata_test
