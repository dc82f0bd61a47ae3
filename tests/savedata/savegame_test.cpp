// Slot files: layout, round trips, result codes, the snapshot, the slot list and interrupted saves.
#include <signal.h>
#include <sys/resource.h>

#include "platform/filesystem.h"
#include "savedatatest.h"
#include "savedata/processorarchive.h"

namespace savedata_test {
namespace {

// Most tests here fill the story, save it, forget or change it, load and then compare. The
// expected values below are those of FillStory, so the two must be changed together.
class SaveGameTest : public SaveDataTest {
 protected:
  void ExpectStoryRestored() {
    EXPECT_EQ(host.passedLabels, (std::vector<std::string>{"START.OLS/S", "DAY2.OLS/MORNING"}));
    EXPECT_EQ(host.eventPicture, "EV03");
    // The count shows that a load replaces the parameters instead of adding to them. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(host.params.params().size(), 2u);
    EXPECT_EQ(host.params.GetParam("LOVE"), 7);
    EXPECT_EQ(host.params.GetParam("FLAG"), -1);
    EXPECT_EQ(host.musicTrack, 4);
    EXPECT_EQ(host.scene.scene.sceneName, "BG01");
    ASSERT_EQ(host.scene.scene.characters.size(), 1u);
    EXPECT_EQ(host.scene.scene.characters[0].pose, "EGAO");
    EXPECT_EQ(host.scene.scene.speakerName, Sjis("雪"));
  }
  // Forgets everything a load restores, as a fresh engine would start.
  void ForgetStory() {
    host.eventPicture.clear();
    host.scene.scene = SavedScene{};
    game.settings.another.AnotherStoryActive = 0;
  }
};

TEST_F(SaveGameTest, SlotHeaderAndEmptyStateByteForByte) {
  SetCompression(0);
  // Fixes the save time in the header: 0x5F000000 is stored as 00 00 00 5F.
  game.backend.virtualClock().SetUnixStart(0x5F000000);
  game.settings.another.AnotherStoryActive = 1;
  ASSERT_EQ(data.SaveGame("Save03"), 0);
  const std::string file = game.folder.Read("save/Save03.ODT");
  CArchiveWriter scene;
  // The scene's bytes come from its own writer, so this test pins where the scene stands in the
  // archive and not its inner layout.
  SavedScene{}.Write(scene);
  // Seven empty settings, no labels, no picture, a parameter count of 0, the scene, no music.
  const std::string archive = std::string(7, '\0') + std::string("\0\0", 2) + std::string(1, '\0') +
                              std::string("\0\0", 2) + scene.data() + "\xFF\xFF\xFF\xFF";
  // The lengths 18 and 8 are given because the literals contain zero bytes. After the magic come
  // the header length 12, version 100 and the compression flag, then the data length, the
  // another-story flag and the time. Just the low byte of the data length is computed, so the
  // archive must stay under 256 bytes.
  const std::string header = std::string("OrvexUserData\x0C\0\x64\0\0", 18) +
                             static_cast<char>(archive.size()) + std::string("\0\0\0\1\0\0\0\x5F", 8);
  EXPECT_EQ(file, header + archive);
}

TEST_F(SaveGameTest, AMusicTrackNoScriptCouldNameIsNotReplayed) {
  // 100 is the first number too high and -2 the first below -1, which stands for no music. Such a
  // track does not make the load fail; it is dropped.
  for (const std::int32_t track : {0x7FFFFFFF, 100, -2, INT32_MIN}) {
    SCOPED_TRACE(track);
    FillStory();
    host.musicTrack = track;
    host.tempFiles.DeleteTempFiles();  // the load's snapshot would be saved instead
    ASSERT_EQ(data.SaveGame("Save01"), 0);
    host.music.played.clear();
    // Differs from the saved track and from -1, so the -1 below is the work of the load.
    host.musicTrack = 5;
    ASSERT_EQ(data.LoadGame("SAVE01"), 0);
    EXPECT_TRUE(host.music.played.empty());
    EXPECT_EQ(host.musicTrack, -1);
  }
  FillStory();
  host.musicTrack = 99;
  host.tempFiles.DeleteTempFiles();
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  host.music.played.clear();
  ASSERT_EQ(data.LoadGame("SAVE01"), 0);
  EXPECT_EQ(host.music.played, (std::vector<std::pair<int, int>>{{99, 2}}));
}

TEST_F(SaveGameTest, RoundTripsWithCompressionEitherWay) {
  for (int written : {0, 1}) {
    for (int read : {0, 1}) {
      SCOPED_TRACE(std::to_string(written) + " -> " + std::to_string(read));
      // The setting governs writing. A load goes by the flag in the file, so all four pairings
      // must work.
      SetCompression(written);
      FillStory();
      game.settings.another.AnotherStoryActive = 1;
      ASSERT_EQ(data.SaveGame("Save01"), 0);
      SetCompression(read);
      ForgetStory();
      host.music.played.clear();
      ASSERT_EQ(data.LoadGame("SAVE01"), 0) << data.lastError();
      ExpectStoryRestored();
      EXPECT_EQ(host.music.played, (std::vector<std::pair<int, int>>{{4, 2}}));
      EXPECT_EQ(game.settings.another.AnotherStoryActive, 1);
      // The header read from the file, so it follows the setting at the time of saving, not the
      // current one.
      EXPECT_EQ(data.currentHeader().bCompressed, written);
      // One rebuild for each load so far: the passes run 0-0, 0-1, 1-0, 1-1 and expect 1, 2, 3 and
      // 4.
      EXPECT_EQ(host.scene.rebuilds, 2 * written + read + 1);
    }
  }
}

TEST_F(SaveGameTest, AMissingSaveFolderIsMadeAtTheFirstWrite) {
  game.settings.author.SaveDir = game.folder.engine() + "fresh\\";
  FillStory();
  ASSERT_EQ(data.SaveSlot(3), 0);
  EXPECT_TRUE(game.folder.Exists("fresh/Save03.ODT"));
  ForgetStory();
  ASSERT_EQ(data.LoadGame("SAVE03"), 0);
  ExpectStoryRestored();
  game.settings.author.SaveDir = game.folder.engine() + "other\\";
  EXPECT_EQ(data.SaveSystemData(), 0);
  EXPECT_TRUE(game.folder.Exists("other/System.ODT"));
  // A folder that cannot be made is a save that fails, told as before.
  game.folder.Write("file", "");
  // A plain file already has that name, so no folder can be made there.
  game.settings.author.SaveDir = game.folder.engine() + "file\\";
  EXPECT_EQ(data.SaveSlot(1), -2);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(SaveGameTest, HeaderAndLengthCodes) {
  FillStory();
  ASSERT_EQ(data.SaveGame("Save02"), 0);
  const std::string good = game.folder.Read("save/Save02.ODT");
  EXPECT_EQ(data.LoadGame("SAVE09"), -1);
  game.folder.Write("save/Save02.ODT", good + "x");
  // One byte more than the header's data length gives a code of its own, apart from the header
  // faults below.
  EXPECT_EQ(data.LoadGame("SAVE02"), -5);
  // Offset 0 is the magic, 13 the low byte of the header length (12 becomes 11) and 15 that of the
  // version (100 becomes 99). LoadGame folds all three into -2.
  struct Case {
    std::size_t offset;
    char byte;
    int code;
  } cases[] = {{0, 'X', -2}, {13, 11, -2}, {15, 99, -2}};
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.offset] = c.byte;
    game.folder.Write("save/Save02.ODT", bad);
    EXPECT_EQ(data.LoadGame("SAVE02"), c.code) << c.offset;
  }
  // Each file is refused before the story is reset.
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(SaveGameTest, ReadUserDataHeaderChecksInItsOrder) {
  const std::string magic = "OrvexUserData";
  // The first entry is also too short, yet is reported as bad magic; the fourth passes magic,
  // version and length and then lacks 9 of its 10 remaining bytes. The last announces 5 bytes of
  // data that are not there and still gives 0, because comparing the data length is left to the
  // load.
  const std::pair<std::string, int> cases[] = {
      {"OrvexUserDat", kHeaderBadMagic},
      {magic + std::string("\x0C\0\x65\0", 4) + std::string(10, '\0'), kHeaderBadVersion},
      {magic + std::string("\x07\0\x64\0", 4) + std::string(10, '\0'), kHeaderBadLength},
      {magic + std::string("\x0C\0\x64\0\0", 5), kHeaderShort},
      {magic + std::string("\x0C\0\x64\0\1\5\0\0\0\1\4\3\2\1", 14), 0},
  };
  for (const auto& [bytes, code] : cases) {
    SlotHeader h;
    EXPECT_EQ(ReadUserDataHeader(bytes, h), code) << bytes.size();
  }
  SlotHeader h;
  ASSERT_EQ(ReadUserDataHeader(cases[4].first, h), 0);
  EXPECT_EQ(h, (SlotHeader{100, 1, 5, 1, 0x01020304}));
}

TEST_F(SaveGameTest, SlotListWithOnlySlotThree) {
  ASSERT_EQ(data.SaveGame("Save03"), 0);
  // A file that exists but has no valid header is listed as an empty slot and does not fail the
  // list.
  game.folder.Write("save/SAVE05.ODT", "garbage");
  ASSERT_EQ(data.BuildSlotList(), 0);
  ASSERT_EQ(data.slots().size(), 10u);
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(data.slots()[static_cast<std::size_t>(n - 1)].IsOccupied(), n == 3) << n;
    if (n != 3) {
      // Compares the whole header, so nothing of slot 3 or of the garbage may leak into an empty
      // entry.
      EXPECT_EQ(data.slots()[static_cast<std::size_t>(n - 1)], SlotHeader{});
    }
  }
  EXPECT_EQ(data.slots()[2].dwSaveTime, 946684800u);
}

TEST_F(SaveGameTest, SaveUsesTheSnapshotOfTheLastLabel) {
  FillStory();
  data.TakeSnapshot();
  ASSERT_EQ(host.tempFiles.paths().size(), 1u);
  data.TakeSnapshot();
  EXPECT_EQ(host.tempFiles.paths().size(), 1u);  // recorded once however often it is taken
  // These changes come after the snapshot. Had the save used the running state, the load would
  // bring back LOVE 99 and a third label.
  host.params.SetParam("LOVE", 99);
  host.passedLabels.push_back("NOT/SAVED");
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  ForgetStory();
  ASSERT_EQ(data.LoadGame("SAVE01"), 0);
  ExpectStoryRestored();
}

TEST_F(SaveGameTest, StaleSnapshotOfAnEarlierRunIsNotSaved) {
  // A snapshot left by a run that crashed; this game has passed no label yet.
  platform::WriteFileReplacing(game.RunTemp("~odt_snap.tmp"), "stale");
  FillStory();
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  ForgetStory();
  ASSERT_EQ(data.LoadGame("SAVE01"), 0);
  ExpectStoryRestored();
}

TEST_F(SaveGameTest, SaveRightAfterALoadCarriesTheLoadedGame) {
  FillStory();
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  host.passedLabels = {"OTHER.OLS/X"};
  data.TakeSnapshot();  // the game that was running before the load
  ASSERT_EQ(data.LoadGame("SAVE01"), 0);
  // The load must have replaced the snapshot taken above, or this slot would hold OTHER.OLS/X.
  ASSERT_EQ(data.SaveGame("Save02"), 0);
  ForgetStory();
  ASSERT_EQ(data.LoadGame("SAVE02"), 0);
  ExpectStoryRestored();
}

TEST_F(SaveGameTest, InterruptedSaveLeavesThePreviousSaveLoadable) {
  FillStory();
  ASSERT_EQ(data.SaveGame("Save01"), 0);
  const std::string previous = game.folder.Read("save/Save01.ODT");
  host.params.SetParam("LOVE", 8);
  host.passedLabels.push_back("DAY3.OLS/NIGHT");
  // Writes past 40 bytes fail from here on, half-way through the slot file.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error the save can handle.
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Lowers just the soft limit, which the process may raise again. 40 bytes leave room for the 27
  // before the data and 13 of the archive.
  limit.rlim_cur = 40;
  setrlimit(RLIMIT_FSIZE, &limit);
  const int saved = data.SaveGame("Save01");
  const int slot = data.SaveSlot(1);
  // Restored before any check, so that no early return from a failed ASSERT leaves the limit on
  // the tests that follow.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(saved, -2);
  EXPECT_EQ(slot, -2);
  // Two saves failed but one box is shown: SaveGame just returns its code, and SaveSlot tells the
  // player.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            Sjis("セーブデータ 'Save01.ODT' を書き込めませんでした。以前のセーブデータはそのまま残っています。"));
  EXPECT_EQ(game.folder.Read("save/Save01.ODT"), previous);
  // The partly written file must be gone too, under either spelling of its name.
  EXPECT_FALSE(game.folder.Exists("save/SAVE01.ODT.new"));
  EXPECT_FALSE(game.folder.Exists("save/Save01.ODT.new"));
  ForgetStory();
  ASSERT_EQ(data.LoadGame("SAVE01"), 0);
  ExpectStoryRestored();
}

// Every prefix of a valid file, with its header as written and with the length made to fit, and
// a run of random byte flips: refused or loaded, never a crash, a hang or a wild allocation.
TEST_F(SaveGameTest, TruncationsAndByteFlipsAreRefusedOrLoaded) {
  for (int compress : {0, 1}) {
    SetCompression(compress);
    FillStory();
    // Needed on each pass: it puts the extra scene copy into the file and replaces the snapshot
    // left by the loads of the pass before.
    data.TakeSnapshot();
    ASSERT_EQ(data.SaveGame("Save04"), 0);
    const std::string good = game.folder.Read("save/Save04.ODT");
    for (std::size_t n = 0; n < good.size(); ++n) {
      std::string cut = good.substr(0, n);
      game.folder.Write("save/Save04.ODT", cut);
      EXPECT_NE(data.LoadGame("SAVE04"), 0) << n;
      // A shorter cut has no complete header, and the subtraction below would wrap around.
      if (n >= kSlotDataOffset) {
        const auto length = static_cast<std::uint32_t>(n - kSlotDataOffset);
        // The data length stands at offset 18, low byte first: a cut at 300 leaves 273 bytes,
        // written as 11 01 00 00. With the length made to fit, the load gets past that check to
        // the damaged data itself.
        for (int i = 0; i < 4; ++i) cut[18 + i] = static_cast<char>(length >> (8 * i));
        game.folder.Write("save/Save04.ODT", cut);
        const int r = data.LoadGame("SAVE04");
        // The snapshot's extra scene copy may be cut away without harm.
        if (r != 0) {
          EXPECT_EQ(r, kLoadDamaged) << n;
        }
      }
    }
    // A fixed seed makes every run try the same flips, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int run = 0; run < 400; ++run) {
      std::string flipped = good;
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1103515245 + 12345;
        // Flips stay in the data part, so the header still fits and each file reaches the
        // decoding. The lowest bits are shifted out because they repeat quickly in this kind of
        // generator.
        const std::size_t at = kSlotDataOffset + (seed >> 8) % (good.size() - kSlotDataOffset);
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << ((seed >> 4) % 8)));
      }
      game.folder.Write("save/Save04.ODT", flipped);
      const int r = data.LoadGame("SAVE04");
      // A flip may go unnoticed, damage the data or turn a stored path into one outside the game;
      // the header codes -2 and -5 would be wrong here.
      EXPECT_TRUE(r == 0 || r == kLoadDamaged || r == kLoadOutside) << r;
    }
  }
}

}  // namespace
}  // namespace savedata_test
