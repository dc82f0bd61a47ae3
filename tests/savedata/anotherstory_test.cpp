// The another-story catalogue: which folders are listed, what an entry holds, starting a story.
#include <ctime>
#include <filesystem>

#include "savedata/anotherstory.h"
#include "common/textlinereader.h"
#include "savedatatest.h"

namespace savedata_test {
namespace {

// Each test first lays out story folders on disk, then builds the catalogue or reads a config
// through engine-style backslash paths and compares the fields. Nothing is found unless it was
// written before the call.
class AnotherStoryTest : public SaveDataTest {
 protected:
  void Story(const std::string& folder, const std::string& info) {
    game.folder.Write("another/" + folder + "/Another.cfg", "[Info]\n" + info);
  }
  // Gives the expected date value in the machine's own time zone, so the tests hold in any zone.
  // tm counts years from 1900 and months from 0: 2000, 4, 1 is stored as 100, 3, 1.
  static std::int32_t LocalMidnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // A negative value lets mktime decide whether daylight saving applies; 0 would put summer
    // dates an hour off in zones that have it.
    tm.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&tm));
  }
  // Rebuilds the catalogue on every call and keeps its order, so comparing the result checks the
  // sorting as well as the selection.
  std::vector<std::string> Folders(int character) {
    catalogue.BuildAnotherCatalogue(character);
    std::vector<std::string> names;
    for (const AnotherStoryInfo& e : catalogue.entries()) names.push_back(e.strFolder);
    return names;
  }
  CAnotherCatalogue catalogue{game.settings.author.AnotherStoryDir};
};

TEST_F(AnotherStoryTest, CatalogueListsOneCharacterByFolderName) {
  // Written before "alpha" but expected after it: the list goes by folder name.
  Story("zeta", "Character=7\n");
  Story("alpha", "Character=7\nComment=comment.txt\n");
  Story("mid", "Character=8\n");
  // From here on come the folders that must be left out: a leading dot, no Character key, no
  // config at all, and a config lying beside the folders instead of in one.
  Story(".hidden", "Character=7\n");
  Story("nocharacter", "Title=x\n");
  game.folder.Write("another/nocfg/readme.txt", "");
  game.folder.Write("another/plain.cfg", "[Info]\nCharacter=7\n");
  // A page left over from earlier browsing; building the catalogue must put it back to 0.
  catalogue.page = 3;
  EXPECT_EQ(Folders(7), (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_EQ(catalogue.character, 7);
  EXPECT_EQ(catalogue.page, 0);
  EXPECT_EQ(Folders(8), std::vector<std::string>{"mid"});
  // "nocharacter" must not turn up here either: a missing Character key does not count as
  // character 0.
  EXPECT_TRUE(Folders(0).empty());
}

TEST_F(AnotherStoryTest, AnEndlessCommentFileIsReadUpToItsBound) {
  Story("s1", "Character=3\nComment=endless.txt\n");
  // The device delivers zero bytes without end and never a line break, so only the reader's own
  // limit stops it, leaving a single line of exactly that length.
  std::filesystem::create_symlink("/dev/zero", game.folder.native() + "/another/s1/endless.txt");
  AnotherStoryInfo info;
  ASSERT_EQ(ReadAnotherStoryInfo(game.folder.engine() + "another\\s1\\Another.cfg", info), 0);
  ASSERT_EQ(info.saComment.size(), 1u);
  EXPECT_EQ(info.saComment[0].size(), CTextLineReader::kListFile.maxLineBytes);
}

TEST_F(AnotherStoryTest, EntryFieldsAndComment) {
  Story("s1", "Character=3\nTitle=" + Sjis("雪の日") +
                  "\nGenre=2\nImageBanner=ban.ogf\nHeroineName=Yuki\nTextSize=120\nMaker=M\nMaker_Text=T\n"
                  "Maker_CG=C\nMaker_Music=U\nTotalSize=4096\nDate=2000.04.01\nComment=doc\\c.txt\n");
  // Mixes both line endings, an empty line and a last line without a break; all four lines must
  // come through, the empty one included.
  game.folder.Write("another/s1/doc/c.txt", "line one\r\nline two\n\nlast");
  AnotherStoryInfo info;
  ASSERT_EQ(ReadAnotherStoryInfo(game.folder.engine() + "another\\s1\\Another.cfg", info), 0);
  EXPECT_EQ(info.strTitle, Sjis("雪の日"));
  EXPECT_EQ(info.nCharacter, 3);
  EXPECT_EQ(info.nGenre, 2);
  EXPECT_EQ(info.strImageBanner, "ban.ogf");
  EXPECT_EQ(info.strHeroineName, "Yuki");
  EXPECT_EQ(info.nTextSize, 120);
  // Joined in a fixed order, so two swapped maker fields would change the string.
  EXPECT_EQ(info.strMaker + info.strMakerText + info.strMakerCG + info.strMakerMusic, "MTCU");
  EXPECT_EQ(info.nTotalSize, 4096);
  EXPECT_EQ(info.tDate, LocalMidnight(2000, 4, 1));
  EXPECT_EQ(info.saComment, (std::vector<std::string>{"line one", "line two", "", "last"}));

  // info still holds the values of s1, so the empty and zero results below show that a read resets
  // what the new file does not name. A missing comment file does not fail the read, and the config
  // is found although its name is asked for in lower case.
  Story("s2", "Character=1\nComment=missing.txt\n");
  ASSERT_EQ(ReadAnotherStoryInfo(game.folder.engine() + "another\\s2\\another.cfg", info), 0);
  EXPECT_TRUE(info.saComment.empty());
  EXPECT_EQ(info.tDate, 0);
  EXPECT_EQ(info.nTextSize, 0);
  // -1 stands for a config that is not there, -2 below for one without a Character key.
  EXPECT_EQ(ReadAnotherStoryInfo(game.folder.engine() + "another\\s3\\Another.cfg", info), -1);
  Story("s4", "Title=no character\n");
  EXPECT_EQ(ReadAnotherStoryInfo(game.folder.engine() + "another\\s4\\Another.cfg", info), -2);
}

TEST_F(AnotherStoryTest, DateForms) {
  const std::int32_t april = LocalMidnight(2000, 4, 1);
  // Separators may differ, repeat or lead the text. Impossible dates must give -1 and not roll
  // over: mktime alone would turn 30 February 2000 into 1 March.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"2000.04.01", april}, {"2000/4/1", april}, {"2000 4 1", april}, {" 2000::4..1", april},
      {"2000.13.01", -1},    {"2000.02.30", -1},  {"2000.4", -1},      {"soon", -1},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(AnotherStoryDate(text), expected) << text;
}

TEST_F(AnotherStoryTest, ConfigPathsLieBelowTheStoryFolder) {
  game.folder.Write("another/s1/another.cfg",
                    "[Scenario]\nInitialFile=as1\nDir=sc\nMacroFile=m.OLS\n[Graphics]\nDir=g\nBGDir=b\\\n");
  const std::string base = game.folder.engine() + "another\\s1";
  LoadAnotherConfig(game.settings.another, base);
  EXPECT_EQ(game.settings.another.AnotherBaseDir, base + "\\");
  EXPECT_EQ(game.settings.another.AnotherInitialFile, "as1");
  EXPECT_EQ(game.settings.another.AnotherScenarioDir, base + "\\sc\\");
  // The macro file is placed below the scenario folder, not directly below the story folder.
  EXPECT_EQ(game.settings.another.AnotherMacroFile, base + "\\sc\\m.OLS");
  EXPECT_EQ(game.settings.another.AnotherGraphicsDir, base + "\\g\\");
  // The value already ends in a backslash, and no second one is added.
  EXPECT_EQ(game.settings.another.AnotherBGDir, base + "\\b\\");
  // EventDir is not in the file; the empty name still gets its closing backslash, hence two in a
  // row.
  EXPECT_EQ(game.settings.another.AnotherEventDir, base + "\\\\");
}

TEST_F(AnotherStoryTest, StartingAStoryTakesItsSettings) {
  game.folder.Write("another/s1/another.cfg",
                    "[Scenario]\nInitialFile=first.ols\nDir=scn\nMacroFile=macro.ols\n"
                    "[Graphics]\nDir=gr\nCharacterDir=ch\nBGDir=bg\nEventDir=ev\n");
  // A label passed in the previous story, which must be gone once the new one starts.
  host.passedLabels = {"OLD/L"};
  StartAnotherStory(game.context(), host, "s1");
  const std::string base = game.folder.engine() + "another\\s1\\";
  // The whole list is compared, so the order counts and no other recorded call may slip in: macros
  // are marked for reloading before the scenario opens, and the phase changes last.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ClearButtons", "SetReloadMacros", "OpenScenario(first.ols|)",
                                                   "SetPhase(11)"}));
  EXPECT_TRUE(host.passedLabels.empty());
  EXPECT_EQ(game.settings.another.AnotherStoryActive, 1);
  EXPECT_EQ(game.settings.another.AnotherScenarioDir, base + "scn\\");
  EXPECT_EQ(game.settings.another.AnotherMacroFile, base + "scn\\macro.ols");
  EXPECT_EQ(game.settings.another.AnotherEventDir, base + "ev\\");
}

TEST_F(AnotherStoryTest, EveryPlaceAStoryNamesStaysInItsFolder) {
  // Must come before the catalogue is built, as the messages are looked up in the log afterwards.
  EnableLog();
  // A catalogue file outside the another-story folder, reached by folder names holding a
  // separator ("¥" becomes '\' in Shift-JIS, a backslash is one already).
  game.folder.Write("evil/Another.cfg", "[Info]\nCharacter=7\n");
  // Taken as a path, this name leads to evil, whose config would match character 7. The keep file
  // is only there to make the folder exist.
  game.folder.Write("another/..\u00a5evil/keep", "");
  game.folder.Write("another/..\\evil/keep", "");
  // This folder has a matching config of its own, so its name alone keeps it off the list.
  game.folder.Write("another/ok\u00a5/Another.cfg", "[Info]\nCharacter=7\n");
  // Two steps up from another\fine is the game folder, where secret.txt does exist: the empty
  // comment comes from the refusal, not from a missing file. The story itself stays listed.
  Story("fine", "Character=7\nComment=..\\..\\secret.txt\n");
  game.folder.Write("secret.txt", "secret");
  EXPECT_EQ(Folders(7), std::vector<std::string>{"fine"});
  ASSERT_EQ(catalogue.entries().size(), 1u);
  EXPECT_TRUE(catalogue.entries()[0].saComment.empty());
  EXPECT_NE(LogText().find("Comment '..\\..\\secret.txt'はストーリーのフォルダの外を指しているため読み込みません"),
            std::string::npos);

  // The start file's places, when the story starts.
  game.folder.Write("another/s1/another.cfg",
                    "[Scenario]\nInitialFile=..\\..\\evil\\first\nDir=..\\..\\\nMacroFile=\\etc\\macro\n"
                    "[Graphics]\nDir=gr\nCharacterDir=C:\\ch\nBGDir=bg\\..\\..\\x\nEventDir=ev\n");
  StartAnotherStory(game.context(), host, "s1");
  const std::string base = game.folder.engine() + "another\\s1\\";
  EXPECT_EQ(game.settings.another.AnotherInitialFile, "");
  // A refused folder is treated like an empty value, which leaves the doubled backslash.
  EXPECT_EQ(game.settings.another.AnotherScenarioDir, base + "\\");
  // Both the scenario folder and the rooted macro path were refused, so only the base and the
  // empty folder's backslash remain.
  EXPECT_EQ(game.settings.another.AnotherMacroFile, base + "\\");
  EXPECT_EQ(game.settings.another.AnotherGraphicsDir, base + "gr\\");
  EXPECT_EQ(game.settings.another.AnotherCharacterDir, base + "\\");
  // The value starts inside the story but goes one folder down and two up, ending in another\x.
  EXPECT_EQ(game.settings.another.AnotherBGDir, base + "\\");
  // Refusal works key by key: valid folders in the same section keep their values.
  EXPECT_EQ(game.settings.another.AnotherEventDir, base + "ev\\");
  EXPECT_NE(LogText().find("[Scenario] Dir='..\\..\\'はストーリーのフォルダの外を指しているため使いません"), std::string::npos);
}

}  // namespace
}  // namespace savedata_test
