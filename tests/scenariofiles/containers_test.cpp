// Containers, temporary files, the scenario file search and logged opens; interoperability with
// Python's zlib and the orvex-pack tool.
#include <gtest/gtest.h>

#include "common/utilities.h"
#include "scenario/scenariofiles.h"
#include "common/textlinereader.h"
#include "scenario/zstream.h"
#include "scenariotestgame.h"

namespace {

using scenario_test::ScenarioTestGame;
using scenario_test::Sjis;

// Builds a container in memory: the magic followed directly by the zlib stream, with no length
// field between them. Tests cut bytes off its end to imitate damage, so what they lose is the tail
// of that stream.
std::string Container(std::string_view text) {
  std::string packed;
  EXPECT_EQ(CZStream().CompressBytes(text, packed), 0);
  return std::string(kContainerMagic) + packed;
}

// A small container that inflates past the bound (a zip bomb) is refused before it takes the
// memory; one at the bound still reads.
TEST(ReadContainer, ScriptTextIsBounded) {
  for (const auto& [size, result] : {std::pair{kMaxScriptBytes, 0}, std::pair{kMaxScriptBytes + 1, CZStream::kFileError}}) {
    testing_support::TempFolder dir;
    dir.Write("bomb.OLS", Container(std::string(size, 'a')));
    platform::FilePtr f = platform::OpenFile(dir.engine() + "bomb.OLS", "rb");
    CZStream inflater;
    std::string_view text;
    EXPECT_EQ(ReadContainer(f.get(), inflater, text), result) << size;
    EXPECT_EQ(text.size(), result == 0 ? size : 0u);
  }
}

// A temporary name is made from its base alone, so asking again for the same base gives the same
// path and a later expansion reuses the earlier file's place.
TEST(TempFiles, FixedNamesRecordedEveryTimeAndDeletedOnce) {
  ScenarioTestGame game;
  CTempFileList list;
  const std::string first = list.MakeTempFileName("orvex_sc");
  EXPECT_EQ(first, game.RunTemp("~orvex_sc.tmp"));
  EXPECT_EQ(first.rfind(game.Path("tmp\\orvex-run-"), 0), 0u);
  EXPECT_EQ(list.MakeTempFileName("orvex_sc"), first);
  // A scenario's base name from a script cannot lead out of the temporary folder.
  EXPECT_EQ(list.MakeTempFileName("..\\../x"), game.RunTemp("~.._.._x.tmp"));
  // Three requests produced two different paths; the repeated one is recorded again, so deletion
  // has to cope with a path that is already gone.
  ASSERT_EQ(list.paths().size(), 3u);
  game.folder.Write("keep.tmp", "x");
  list.DeleteTempFiles();
  EXPECT_TRUE(list.paths().empty());
  EXPECT_FALSE(FileExists(first));
  // It ends in .tmp too, but was not handed out by the list, so deletion must leave it.
  EXPECT_TRUE(game.folder.Exists("keep.tmp"));
}

// The reader has two limits: a line longer than maxLineBytes is cut but reading goes on, while
// reaching maxFileBytes ends the reading. Both are reported by LogBounds and not at the moment
// they occur.
TEST(TextLineReader, LinesAndListFilesAreBounded) {
  ScenarioTestGame game;
  const std::size_t bound = CTextLineReader::kListFile.maxLineBytes;
  // A line of 200 KiB, one exactly at the bound with CR LF, a short one; offsets stay exact.
  const std::string text = std::string(200 * 1024, 'a') + "\n" + std::string(bound, 'b') + "\r\nend";
  game.folder.Write("long.txt", text);
  {
    platform::FilePtr f = platform::OpenFile(game.Path("long.txt"), "rb");
    CTextLineReader reader(f.get(), CTextLineReader::kListFile);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, std::string(bound, 'a'));
    // The cut part is still consumed: 204800 letters and the LF put the position at 204801,
    // although the returned line holds 65536 bytes. Otherwise the rest of the line would come back
    // as further lines.
    EXPECT_EQ(reader.position(), 200 * 1024 + 1);
    ASSERT_TRUE(reader.ReadLine(line));
    // The CR does not count towards the limit, so a line of exactly that length with CR LF comes
    // back whole and is not counted as cut.
    EXPECT_EQ(line, std::string(bound, 'b'));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "end");
    EXPECT_EQ(reader.lineStart(), static_cast<std::int64_t>(text.size() - 3));
    EXPECT_EQ(reader.cutLines(), 1);
    EXPECT_FALSE(reader.stoppedAtBound());
    reader.LogBounds(game.Path("long.txt"));
    EXPECT_EQ(game.TakeLog(), "ファイル'" + platform::cp932::ToUtf8(game.Path("long.txt")) +
                                  "'の1行目など1行は65536バイトを越えているため切り詰めました\n");
  }
  // An endless file of no line ends ends at the list bound, with a line in the log.
  platform::FilePtr zero = platform::OpenFile("\\dev\\zero", "rb");
  ASSERT_TRUE(zero);
  CTextLineReader reader(zero.get(), CTextLineReader::kListFile);
  std::string line;
  int lines = 0;
  while (reader.ReadLine(line)) ++lines;
  // Zero bytes are ordinary content here, so the whole stretch up to the file limit is one cut
  // line.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(reader.position(), CTextLineReader::kListFile.maxFileBytes);
  EXPECT_TRUE(reader.stoppedAtBound());
  reader.LogBounds("\\dev\\zero");
  EXPECT_NE(game.TakeLog().find("'\\dev\\zero'は1048576バイトを越えているため、その先は読み込みません\n"), std::string::npos);
  // A file of exactly the bound is read whole.
  game.folder.Write("full.txt", std::string(CTextLineReader::kListFile.maxFileBytes, 'x'));
  platform::FilePtr full = platform::OpenFile(game.Path("full.txt"), "rb");
  CTextLineReader fullReader(full.get(), CTextLineReader::kListFile);
  while (fullReader.ReadLine(line)) {
  }
  // Reaching the limit is not enough to set the flag; there must be more data behind it. A check
  // on the position alone would report this complete file as cut off.
  EXPECT_FALSE(fullReader.stoppedAtBound());
}

// The folder is decided before the extension. Within one folder .OLS comes before .txt, even when
// the name says .txt, but a .txt in an earlier folder beats an .OLS in a later one, as the SUB and
// another-story cases show. A name whose own folder has no match falls back to the scenario
// folder.
TEST(FindScenarioFile, FolderAndExtensionOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // below the game folder
    int anotherStory;
    // The path uses the spelling of the request with .OLS put in upper case, not the name on disk:
    // scn/START.ols is reported as scn\start.OLS.
    const char* found;  // relative to the game folder, or nullptr
  };
  const Case cases[] = {
      {"start", {"scn/start.OLS", "scn/start.txt"}, 0, "scn\\start.OLS"},
      {"start.txt", {"scn/start.txt"}, 0, "scn\\start.txt"},
      {"start.txt", {"scn/START.ols"}, 0, "scn\\start.OLS"},  // names match case-blind
      {"story.dat", {"scn/story.dat"}, 0, "scn\\story.dat"},
      {"SUB\\start.txt", {"sub/start.txt", "scn/start.OLS"}, 0, "SUB\\start.txt"},
      {"SUB\\start.txt", {"sub/start.txt", "sub/start.OLS"}, 0, "SUB\\start.OLS"},
      {"SUB\\start", {"scn/start.txt"}, 0, "scn\\start.txt"},
      {"start", {"scn/start.OLS", "another/start.txt"}, 1, "another\\start.txt"},
      {"start", {"another/start.txt"}, 0, nullptr},
      {"missing", {"scn/start.txt"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    // A new game folder per case keeps the files of one case from being found in the next.
    ScenarioTestGame game;
    for (const char* f : c.files) game.folder.Write(f, "x");
    game.settings.author.ScenarioDir = game.Path("scn\\");
    game.settings.another.AnotherScenarioDir = game.Path("another\\");
    game.settings.another.AnotherStoryActive = c.anotherStory;
    std::string name = c.name;
    // A name with a folder is given as a full path below the game folder.
    if (name.find('\\') != std::string::npos) name = game.Path(name);
    // The output must keep its old value when nothing is found, which a marker text can show and
    // an empty string could not.
    std::string path = "unchanged";
    EXPECT_EQ(FindScenarioFile(game.context(), name, path), c.found != nullptr) << c.name;
    EXPECT_EQ(path, c.found ? game.Path(c.found) : "unchanged") << c.name;
  }
}

TEST(ExpandScenarioContainer, ResultsPathsAndLogLines) {
  const std::string text = Sjis("START:\r\nあいう\r\n");
  struct Case {
    const char* what;
    std::string bytes;  // nullptr-like: "<missing>" for no file
    // 1 means expanded and -2 means the magic is absent or incomplete. A missing file and damaged
    // data both give 0, so the log line is what tells those two apart.
    int result;
    // On success the caller's path is redirected to the temporary copy; on failure it must still
    // name the original file.
    bool becomesTemp;
    // %P stands for the path of the case's file, which is known once the game folder exists. It is
    // filled in as UTF-8 because the log is UTF-8 while paths are cp932.
    const char* log;
  };
  std::string good = Container(text);
  const Case cases[] = {
      {"container", good, 1, true, ""},
      {"5 bytes", "Orvex", -2, false, "ファイル'%P'は正常なシナリオファイルではありません\n"},
      {"plain text", text, -2, false, "ファイル'%P'は正常なシナリオファイルではありません\n"},
      {"truncated", good.substr(0, good.size() - 5), 0, false,
       "ファイル'%P'の圧縮データが壊れています (CZStream -4)\n"},
      {"magic then garbage", std::string(kContainerMagic) + "\x01\x02garbage", 0, false,
       "ファイル'%P'の圧縮データが壊れています (CZStream -4)\n"},
      {"missing", "<missing>", 0, false, "シナリオファイル'%P'のオープンに失敗しました\n"},
  };
  for (const Case& c : cases) {
    ScenarioTestGame game;
    if (c.bytes != "<missing>") game.folder.Write("start.OLS", c.bytes);
    const std::string original = game.Path("start.OLS");
    std::string path = original;
    CTempFileList temp;
    EXPECT_EQ(ExpandScenarioContainer(path, temp), c.result) << c.what;
    std::string log = c.log;
    if (auto at = log.find("%P"); at != std::string::npos) log.replace(at, 2, platform::cp932::ToUtf8(original));
    EXPECT_EQ(game.TakeLog(), log) << c.what;
    if (c.becomesTemp) {
      EXPECT_EQ(path, game.RunTemp("~orvex_sc.tmp"));
      EXPECT_EQ(game.ReadEngineFile(path), text);
    } else {
      EXPECT_EQ(path, original) << c.what;
    }
  }
}

TEST(ExpandMacroContainer, DamagedDataStillGivesTheTemporaryCopy) {
  ScenarioTestGame game;
  std::string good = Container("MACRO A = B\r\n");
  // A zlib stream ends in a 4-byte Adler-32 checksum. Dropping 3 bytes damages just that, so the
  // whole text can still be inflated; the macro path accepts it with result 1.
  game.folder.Write("m.OLS", good.substr(0, good.size() - 3));
  game.folder.Write("bad.OLS", "nope");
  CTempFileList temp;
  std::string path = game.Path("m.OLS");
  EXPECT_EQ(ExpandMacroContainer(path, temp), 1);
  EXPECT_EQ(path, game.RunTemp("~orvex_mc.tmp"));
  EXPECT_EQ(game.ReadEngineFile(path), "MACRO A = B\r\n");
  // Empties the log so that the next comparison sees the one line of the bad file.
  game.TakeLog();
  path = game.Path("bad.OLS");
  EXPECT_EQ(ExpandMacroContainer(path, temp), -2);
  EXPECT_EQ(game.TakeLog(), "ファイル'" + platform::cp932::ToUtf8(path) + "'は正常なマクロファイルではありません\n");
  path = game.Path("none.OLS");
  // A missing macro file gives -1, unlike the 0 that ExpandScenarioContainer returns for a missing
  // scenario.
  EXPECT_EQ(ExpandMacroContainer(path, temp), -1);
  EXPECT_EQ(game.TakeLog(), "マクロファイル'" + platform::cp932::ToUtf8(path) + "'のオープンに失敗しました\n");
}

TEST(OpenLoggedFile, LogsBothOutcomes) {
  ScenarioTestGame game;
  game.folder.Write("a.txt", "x");
  platform::FilePtr file;
  EXPECT_TRUE(OpenLoggedFile(file, game.Path("A.TXT"), "rb"));
  EXPECT_TRUE(file);
  // The handle still holds a.txt from the call before; a failed open must clear it, so a caller
  // cannot go on reading the earlier file.
  EXPECT_FALSE(OpenLoggedFile(file, game.Path("b.txt"), "rb"));
  EXPECT_FALSE(file);
  const std::string folder = platform::cp932::ToUtf8(game.Path(""));
  EXPECT_EQ(game.TakeLog(), "シナリオファイルオープン... File='" + folder + "A.TXT'\n" +
                                "シナリオファイルのオープンに失敗!!  File='" + folder + "b.txt'\n");
  // Case and a trailing space are ignored, and an .OLS in the folder part does not count as the
  // extension.
  EXPECT_TRUE(HasContainerExtension("x\\a.ols "));
  EXPECT_FALSE(HasContainerExtension("x.OLS\\a"));
}

// Containers written by Python's zlib open; ours inflate in Python to the same bytes.
TEST(ContainerInterop, PythonZlibBothWays) {
  SKIP_WITHOUT_PYTHON();
  ScenarioTestGame game;
  // One program serves both directions and builds the same text in each run. "write" makes py.OLS
  // for our reader; "read" checks ours.OLS, and its last assertion demands the very bytes of
  // zlib.compress, so a different compression level would fail even if the data inflates
  // correctly.
  const char* program = R"(import sys, zlib
text = "".join("%d: \u3042\u3044\u3046 &CG_BG(BG%02d) \uff21\r\n" % (i, i % 50) for i in range(20000)).encode("cp932")
open("text.bin", "wb").write(text)
if sys.argv[1] == "write":
    open("py.OLS", "wb").write(b"OrvexScenario" + zlib.compress(text))
else:
    data = open("ours.OLS", "rb").read()
    assert data[:13] == b"OrvexScenario"
    assert zlib.decompress(data[13:]) == text
    assert data[13:] == zlib.compress(text)
print("ok")
)";
  ASSERT_EQ(game.RunPython(program, "write"), "ok\n");
  std::string path = game.Path("py.OLS");
  CTempFileList temp;
  ASSERT_EQ(ExpandScenarioContainer(path, temp), 1);
  const std::string text = game.folder.Read("text.bin");
  EXPECT_GT(text.size(), 65536u * 3);
  EXPECT_EQ(game.ReadEngineFile(game.RunTemp("~orvex_sc.tmp")), text);

  platform::FilePtr source = platform::OpenFile(game.Path("text.bin"), "rb");
  platform::FilePtr out = platform::OpenFile(game.Path("ours.OLS"), "wb");
  ASSERT_EQ(WriteContainer(source.get(), out.get()), 0);
  // Closes the file so that buffered bytes reach the disk before Python opens it.
  out.reset();
  EXPECT_EQ(game.RunPython(program, "read"), "ok\n");
}

// orvex-pack, run as a program.
class OrvexPack : public ::testing::Test {
 protected:
  // Runs the tool inside the game folder, so arguments can be plain file names. Returns its exit
  // code, or -1 if it did not exit normally. Its error output goes to errors.txt in that same
  // folder and is replaced by the next run.
  int Run(const std::string& arguments, std::string* errors = nullptr) {
    std::string command =
        "cd '" + game.folder.native() + "' && '" ORVEX_BINARY_DIR "/orvex-pack' " + arguments + " 2>errors.txt";
    int status = std::system(command.c_str());
    if (errors) *errors = game.folder.Read("errors.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScenarioTestGame game;
};

TEST_F(OrvexPack, PacksUnpacksAndConvertsFromUtf8) {
  const std::string utf8 = "\xEF\xBB\xBFSTART:\r\n\xE3\x81\x82\xE3\x81\x84\r\n&WAIT(10)\n";
  game.folder.Write("story.utf8", utf8);
  ASSERT_EQ(Run("--from-utf8 story.utf8 story.OLS"), 0);
  ASSERT_EQ(Run("--unpack story.OLS story.txt"), 0);
  // The byte order mark is dropped and the text becomes Shift-JIS, but line ends stay as they
  // were, here two CR LF and a final lone LF.
  EXPECT_EQ(game.folder.Read("story.txt"), Sjis("START:\r\nあい\r\n&WAIT(10)\n"));
  ASSERT_EQ(Run("story.txt again.OLS"), 0);
  // Packing the unpacked text again must give identical bytes, so the container depends on the
  // text alone.
  EXPECT_EQ(game.folder.Read("again.OLS"), game.folder.Read("story.OLS"));
  ASSERT_EQ(Run("empty.txt empty.OLS"), 1);  // no such input
  game.folder.Write("empty.txt", "");
  ASSERT_EQ(Run("empty.txt empty.OLS"), 0);
  ASSERT_EQ(Run("--unpack empty.OLS empty.out"), 0);
  EXPECT_TRUE(game.folder.Exists("empty.out"));
  EXPECT_EQ(game.folder.Read("empty.out"), "");
}

// A UTF-8 script packed as it is keeps its bytes, with a warning; Shift-JIS and ASCII pack quietly.
TEST_F(OrvexPack, WarnsWhenTheTextIsUtf8AndNotShiftJis) {
  // The flag tells whether a warning is due. The ASCII case is valid in both encodings and must
  // stay quiet. A warning does not change the exit code, which is 0 in the four cases.
  const std::pair<std::string, bool> cases[] = {
      {"S:\r\n\xE8\x93\xAE\xE3\x81\x8F\xE3\x82\x93\xEF\xBC\x81\r\n", true},  // 蓮くん！ in UTF-8
      {"S:\r\n" + Sjis("蓮くん！") + "\r\n", false},
      {"S:\r\n&WAIT(10)\r\n", false},
      {"\xFF\xFE broken\r\n", false},  // neither: a binary file is not taken for UTF-8
  };
  for (const auto& [text, warned] : cases) {
    game.folder.Write("story.txt", text);
    std::string errors;
    ASSERT_EQ(Run("story.txt story.OLS", &errors), 0) << text;
    EXPECT_EQ(errors, warned ? "orvex-pack: story.txt: warning: the text is UTF-8, not Shift-JIS, and will not show in "
                               "the game; pack it with --from-utf8\n"
                             : "")
        << text;
    ASSERT_EQ(Run("--unpack story.OLS story.out"), 0);
    EXPECT_EQ(game.folder.Read("story.out"), text);
  }
}

TEST_F(OrvexPack, DamagedInputNamesTheFileAndLeavesNoOutput) {
  std::string good = Container("hello\r\n");
  game.folder.Write("short.OLS", "Orvex");
  // Removes exactly the 4-byte checksum. The text itself would still inflate, but the tool refuses
  // the file, where ExpandMacroContainer accepts a stream that lost part of its checksum.
  game.folder.Write("cut.OLS", good.substr(0, good.size() - 4));
  game.folder.Write("bad.utf8", "ok\nline \xFF\n");
  game.folder.Write("nosjis.utf8", "\xF0\x9F\x98\x80\n");  // an emoji: no Shift-JIS form
  const std::pair<const char*, const char*> cases[] = {
      {"--unpack short.OLS out", "orvex-pack: short.OLS: not an Orvex container"},
      {"--unpack cut.OLS out", "orvex-pack: cut.OLS: the compressed data is damaged or cut short"},
      {"--unpack none.OLS out", "orvex-pack: none.OLS: No such file or directory"},
      {"--from-utf8 bad.utf8 out", "orvex-pack: bad.utf8:2: not valid UTF-8"},
      {"--from-utf8 nosjis.utf8 out", "orvex-pack: nosjis.utf8:1: not valid UTF-8"},
  };
  for (const auto& [arguments, message] : cases) {
    std::string errors;
    EXPECT_EQ(Run(arguments, &errors), 1) << arguments;
    // Compares the beginning of the message, so details after it may vary. For text input the
    // number after the file name is the line: the bad byte is in the second line, hence
    // bad.utf8:2.
    EXPECT_EQ(errors.rfind(message, 0), 0u) << arguments << ": " << errors;
    EXPECT_FALSE(game.folder.Exists("out")) << arguments;
  }
  // Wrong usage, a missing argument or an unknown option, exits with 2; a file that cannot be
  // processed exits with 1.
  EXPECT_EQ(Run("only-one"), 2);
  EXPECT_EQ(Run("--bogus a b"), 2);
  // Nothing but the inputs, the program and its errors is left in the folder.
  std::vector<platform::FolderEntry> entries = platform::ListFolder(game.Path(""));
  // The loop above looked for out itself; this finds leftovers whose names extend it, such as a
  // partly written out.something.
  for (const auto& entry : entries) EXPECT_EQ(entry.name.find("out."), std::string::npos) << entry.name;
}

}  // namespace
