// The read record: keys of the blocks seen, its file written safely, read back in a later run,
// and a damaged file ignored, said in the log and replaced.
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "scenario/readrecord.h"
#include "support/testgame.h"

namespace {

class ReadRecordTest : public ::testing::Test {
 protected:
  ReadRecordTest() {
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
  }
  ~ReadRecordTest() override {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }
  std::string Path() const { return game.folder.engine() + "read.dat"; }

  // In debug mode, so that the log pane holds what is logged.
  testing_support::GameFolder game{"[Debug]\r\nDebugMode=1\r\n"};
  testing_support::TempFolder& folder = game.folder;
};

}  // namespace

TEST_F(ReadRecordTest, KeysTellPlacesNamesAndTextsApart) {
  const std::uint64_t k = CReadRecord::Key("story\nstory/A", "#1", "text");
  EXPECT_EQ(k, CReadRecord::Key("story\nstory/A", "#1", "text"));
  EXPECT_NE(k, CReadRecord::Key("story\nstory/B", "#1", "text"));
  EXPECT_NE(k, CReadRecord::Key("story\nstory/A", "", "text"));
  EXPECT_NE(CReadRecord::Key("p", "ab", "c"), CReadRecord::Key("p", "a", "bc"));
}

TEST_F(ReadRecordTest, TheRecordSurvivesARestart) {
  CReadRecord missing;
  missing.Open(Path());
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_FALSE(missing.changed());
  EXPECT_EQ(CLogPane::Instance().text(), "");

  CReadRecord first;
  first.Open(Path());
  for (std::uint64_t k = 1; k <= 300; ++k) first.Add(k * 0x9E3779B97F4A7C15ull);
  first.Add(0x9E3779B97F4A7C15ull);
  EXPECT_TRUE(first.changed());
  ASSERT_TRUE(first.Save());
  EXPECT_FALSE(first.changed());

  CReadRecord next;
  next.Open(Path());
  EXPECT_EQ(next.size(), 300u);
  EXPECT_FALSE(next.changed());
  for (std::uint64_t k = 1; k <= 300; ++k) EXPECT_TRUE(next.Contains(k * 0x9E3779B97F4A7C15ull));
  EXPECT_FALSE(next.Contains(7));
  EXPECT_EQ(CLogPane::Instance().text(), "");
}

TEST_F(ReadRecordTest, ADamagedFileIsIgnoredWithALogLineAndRebuilt) {
  CReadRecord good;
  good.Open(Path());
  good.Add(1);
  good.Add(2);
  ASSERT_TRUE(good.Save());
  const std::string bytes = folder.Read("read.dat");
  ASSERT_EQ(bytes.size(), 8u + 4 + 2 * 8 + 4);
  std::string flipped = bytes;
  flipped[14] ^= 0x01;
  std::string counted = bytes;
  counted[8] = 3;
  const std::pair<const char*, std::string> cases[] = {
      {"not a read record", "hello, world: not ours at all"},
      {"not a read record", bytes.substr(0, 10)},
      {"length does not match", bytes.substr(0, bytes.size() - 1)},
      {"length does not match", counted},
      {"checksum does not match", flipped},
  };
  for (const auto& [why, damaged] : cases) {
    SCOPED_TRACE(why);
    folder.Write("read.dat", damaged);
    CLogPane::Instance().Clear();
    CReadRecord record;
    record.Open(Path());
    EXPECT_EQ(record.size(), 0u);
    EXPECT_NE(CLogPane::Instance().text().find("read record: "), std::string::npos);
    EXPECT_NE(CLogPane::Instance().text().find(why), std::string::npos) << CLogPane::Instance().text();
    // The damaged file is replaced at the next save, even with nothing new read.
    EXPECT_TRUE(record.changed());
    ASSERT_TRUE(record.Save());
    CReadRecord again;
    again.Open(Path());
    EXPECT_EQ(again.size(), 0u);
    EXPECT_FALSE(again.changed());
  }
}
