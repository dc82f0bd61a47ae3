// orvex-odt on files the engine wrote, and its refusals.
#include <tuple>

#include "platform/filesystem.h"
#include "savedatatest.h"

namespace savedata_test {
namespace {

// The tool runs as a separate process on files that the fixture's CUserData wrote, so these tests
// cover its exit code and printed text together.
class OdtToolTest : public SaveDataTest {
 protected:
  // Runs the tool on a file of the game folder; stdout and stderr together.
  int Run(const std::string& relative, std::string& output) {
    int code;
    // Both results are assigned through std::tie because output belongs to the caller, and a
    // structured binding would declare new variables.
    std::tie(code, output) = Shell(std::string(ORVEX_BINARY_DIR) + "/orvex-odt '" + relative + "'");
    return code;
  }
  static void ExpectLines(const std::string& output, std::initializer_list<const char*> lines) {
    // The added line break pins the end of the line, so "endings: 1" does not match "endings: 12".
    // The start and the order of the lines are left open.
    for (const char* line : lines) EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line;
  }
};

TEST_F(OdtToolTest, PrintsSlotSnapshotAndSystemData) {
  FillStory();
  host.passedLabels.push_back(Sjis("終章.OLS/夜"));
  // Taken after the third label is added, because SaveGame writes the snapshot rather than the
  // running state. That is also why the slot file carries the second scene copy expected of both
  // files.
  data.TakeSnapshot();
  ASSERT_EQ(data.SaveGame("Save07"), 0);
  std::string out;
  for (const std::string& file : {std::string("save/Save07.ODT"), platform::NativePath(game.RunTemp("~odt_snap.tmp"))}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Run(file, out), 0) << out;
    ExpectLines(out, {"label history: 3", "  3. \"終章.OLS/夜\"", "event picture: \"EV03\"", "  \"LOVE\" = 7",
                      "  \"FLAG\" = -1", "  kind: 3 (background)", "    \"YUKI\" pose \"EGAO\" costume \"SEIFUKU\" at x 320",
                      "  speaker: \"雪\"", "music track: 4", "snapshot's second scene copy (not read by the engine):"});
  }
  // Still the output of the loop's last file, the snapshot; the slot file has to be run again for
  // its header lines.
  ExpectLines(out, {"snapshot (no header)"});
  ASSERT_EQ(Run("save/Save07.ODT", out), 0);
  ExpectLines(out, {"slot file, version 100", "compressed: yes", "another story: no"});

  // Names are stored in Shift-JIS, and the tool is expected to print them as UTF-8.
  host.seenCG.names = {"EV01", Sjis("絵")};
  host.endings.names = {"END1"};
  ASSERT_EQ(data.SaveSystemData(), 0);
  ASSERT_EQ(Run("save/System.ODT", out), 0) << out;
  ExpectLines(out, {"system data, version 100", "endings: 1", "  \"END1\"", "seen pictures: 2", "  \"絵\""});
}

TEST_F(OdtToolTest, SaysWhyAFileIsRefused) {
  // Uncompressed, so that the byte changed below is the archive's own first length byte and not
  // part of a zlib stream.
  SetCompression(0);
  FillStory();
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  const std::string good = game.folder.Read("save/Save01.ODT");
  std::string malformed = good;
  malformed[kSlotDataOffset] = static_cast<char>(200);  // the first setting now runs past the end
  // In order: one byte more than the header announces, a cut 7 bytes after the magic, a cut after
  // a single byte, and an archive whose length matches but whose content does not.
  const std::pair<std::string, const char*> cases[] = {
      {good + "x", "refused: the data part holds "},
      {good.substr(0, 20), "refused: the file ends inside its 12-byte header"},
      {"OrvexUserData\x0C", "refused: the file ends inside its 12-byte header"},
      {malformed, "refused: the archive is malformed: string at offset 0 of 200 bytes runs past the end"},
  };
  for (const auto& [bytes, reason] : cases) {
    game.folder.Write("bad.ODT", bytes);
    std::string out;
    EXPECT_EQ(Run("bad.ODT", out), 1);
    EXPECT_NE(out.find(reason), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(Run("missing.ODT", out), 1);
  EXPECT_NE(out.find("No such file or directory"), std::string::npos) << out;
}

}  // namespace
}  // namespace savedata_test
