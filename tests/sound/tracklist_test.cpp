// The track list: line rules, fields, quotes, and the first line for a number winning.
#include <gtest/gtest.h>

#include <filesystem>

#include "sound/tracklist.h"
#include "support/testgame.h"

namespace {

// Checks the track list reader at two levels: single lines through a table of cases, and whole
// files written to a temporary folder. Each case pairs a line with the verdict and the fields
// ParseMusicTrackLine should give, while the file tests cover lookup, duplicate numbers, a missing
// file and the read limits.
struct LineCase {
  const char* line;
  bool entry;
  int number;
  // Bit mask of the usable sources: 1 for a CD track, 2 for a wave file, 4 for a MIDI file.
  int sources;
  int cdTrack;
  const char* wave;
  const char* midi;
  const char* title;
};

class TrackListLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TrackListLine, Parses) {
  const LineCase& c = GetParam();
  MusicTrack track;
  ASSERT_EQ(ParseMusicTrackLine(c.line, track), c.entry) << c.line;
  // Rejected cases leave the later members zero or null, so the string comparisons below must not
  // be reached.
  if (!c.entry) return;
  EXPECT_EQ(track.number, c.number);
  EXPECT_EQ(track.sources, c.sources);
  EXPECT_EQ(track.cdTrack, c.cdTrack);
  EXPECT_EQ(track.waveFile, c.wave);
  EXPECT_EQ(track.midiFile, c.midi);
  EXPECT_EQ(track.title, c.title);
}

// Track numbers run from 1 to 99. A CD field of 100 is kept in cdTrack but sets no source bit,
// while a quoted empty field keeps its place: 3=2,"","f.mid" gives 1 + 4 = 5.
INSTANTIATE_TEST_SUITE_P(
    Lines, TrackListLine,
    ::testing::Values(
        LineCase{"7=8,\"a.wav\",\"a.mid\",Title", true, 7, 7, 8, "a.wav", "a.mid", "Title"},
        LineCase{"  12 = 3 , b.wav , b.mid ,  Opening theme  ", true, 12, 7, 3, "b.wav", "b.mid", "Opening theme"},
        LineCase{"5=0,c.wav", true, 5, 2, 0, "c.wav", "", ""},
        LineCase{"5=100", true, 5, 0, 100, "", "", ""},
        // Empty fields do not exist: after a leading comma the file name is field 1.
        LineCase{"9=,d.wav", true, 9, 0, 0, "", "", ""},
        LineCase{"9=4,,e.mid", true, 9, 3, 4, "e.mid", "", ""},
        LineCase{"3=2,\"\",\"f.mid\"", true, 3, 5, 2, "", "f.mid", ""},
        LineCase{"3=2,\"  \"", true, 3, 3, 2, "  ", "", ""},
        LineCase{"4x=6", true, 4, 1, 6, "", "", ""},
        LineCase{"1=1,a,b,c,d,e,f,g,h,i,j,k", true, 1, 7, 1, "a", "b", "c"},
        LineCase{"99=1", true, 99, 1, 1, "", "", ""},
        LineCase{"0=1", false},
        LineCase{"100=1", false},
        LineCase{"; 1=1", false},
        LineCase{"x1=1", false},
        LineCase{"7", false},
        LineCase{"7 8 9", false},
        LineCase{"7=", false},
        LineCase{"7=,,,", false},
        LineCase{"", false}));

TEST(TrackListFile, FirstLineForANumberWinsAndMissingFileFails) {
  testing_support::TempFolder folder;
  folder.Write("list.txt", "; music\r\n2=5,first.wav\r\n\r\n2=6,second.wav\n3=7\n");
  std::vector<MusicTrack> list;
  // The name differs in case from the file written, so the lookup must ignore case.
  ASSERT_TRUE(ReadMusicTrackList(folder.engine() + "LIST.TXT", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].cdTrack, 5);
  EXPECT_EQ(list[0].waveFile, "first.wav");
  EXPECT_EQ(FindMusicTrack(list, 3)->cdTrack, 7);
  EXPECT_EQ(FindMusicTrack(list, 4), nullptr);

  std::vector<MusicTrack> none;
  EXPECT_FALSE(ReadMusicTrackList(folder.engine() + "missing.txt", none));
}

TEST(TrackListFile, EndlessAndOverlongListsAreBounded) {
  testing_support::TempFolder folder;
  std::filesystem::create_symlink("/dev/zero", folder.native() + "/endless.txt");
  std::vector<MusicTrack> list;
  ASSERT_TRUE(ReadMusicTrackList(folder.engine() + "endless.txt", list));
  EXPECT_TRUE(list.empty());
  // An overlong line does not hide the entries after it; nothing past the first MiB is read.
  std::string text = std::string(300 * 1024, '=') + "\n2=5\n";
  text += std::string((1 << 20) - text.size(), ';') + "\n3=7\n";
  folder.Write("list.txt", text);
  ASSERT_TRUE(ReadMusicTrackList(folder.engine() + "list.txt", list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].number, 2);
}

}  // namespace
