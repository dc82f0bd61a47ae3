// The label index: which lines hold labels, their positions in the copy, jumps, and agreement
// with Python's cp932 codec on where double-byte characters end.
#include "scenario/labelindex.h"

#include <gtest/gtest.h>

#include <sstream>

#include "scenariotestgame.h"

namespace {

using scenario_test::ScenarioTestGame;
using scenario_test::Sjis;

class LabelIndex : public ::testing::Test {
 protected:
  // Writes the copy and indexes it; the file stays open for jumps.
  void Build(const std::string& bytes) {
    game.folder.Write("copy.tmp", bytes);
    file = platform::OpenFile(game.Path("copy.tmp"), "rb");
    ASSERT_TRUE(file);
    EXPECT_EQ(index.BuildLabelIndex(file.get(), game.Path("copy.tmp")), 0);
  }
  using Entries = std::vector<std::pair<std::int32_t, std::string>>;
  Entries entries() const {
    Entries out;
    for (const LabelEntry& e : index.entries()) out.emplace_back(e.position, e.name);
    return out;
  }
  std::string BytesAt(long position, std::size_t n) {
    std::string s(n, '\0');
    std::fseek(file.get(), position, SEEK_SET);
    s.resize(std::fread(s.data(), 1, n, file.get()));
    return s;
  }

  ScenarioTestGame game;
  CLabelIndex index;
  platform::FilePtr file;
};

TEST_F(LabelIndex, WhichLinesHoldLabelsAndWhere) {
  const std::string lines[] = {
      "start:",                    // 0: START at the letter s
      "&GOTO(A:B)",                // a command line never holds a label
      "text $X:",                  // nor a line with a macro reference
      Sjis("あいう") + "ab:",      // after double-byte text, at the letter a
      ":",                         // an empty name, at the ":"
      "x y-z_1:rest",              // the run of label bytes before the first ":"
      "\x83\x41:",                 // ア: its trail byte 'A' is no letter
      "\x83:",                     // a lead byte swallows the ":" as its trail
      std::string("\xB1") + "k:",  // a half-width katakana byte ends the name
      "Start:",                    // a second START
  };
  std::string copy;
  std::vector<long> starts;
  for (const std::string& line : lines) {
    starts.push_back(static_cast<long>(copy.size()));
    copy += line + "\r\n";
  }
  Build(copy);
  const Entries expected = {{starts[0], "START"}, {starts[3] + 6, "AB"}, {starts[4], ""},     {starts[5] + 2, "Y-Z_1"},
                            {starts[6] + 2, ""},  {starts[8] + 1, "K"},  {starts[9], "START"}};
  EXPECT_EQ(entries(), expected);
  std::ostringstream log;
  log << "\nラベルリストの作成 File='" << platform::cp932::ToUtf8(game.Path("copy.tmp")) << "'...\n";
  for (const auto& [position, name] : expected)
    log << "ラベル add LabelList (Index:" << position << ")=" << name << "\n";
  EXPECT_EQ(game.TakeLog(), log.str());
}

TEST_F(LabelIndex, JumpsLandOnTheFirstEntrysFirstByte) {
  Build("; top\r\nstart:\r\ntext\r\nlater:\r\nstart:\r\n");
  ASSERT_EQ(index.entries().size(), 3u);
  game.TakeLog();
  EXPECT_EQ(index.JumpToLabel(file.get(), "START"), 0);
  EXPECT_EQ(std::ftell(file.get()), 7);
  EXPECT_EQ(game.TakeLog(), "LabelJump(short)  Label='START'  Pos=7\nLabelJump Fixed\n");
  EXPECT_EQ(index.JumpToLabel(file.get(), "LATER"), 0);
  EXPECT_EQ(BytesAt(std::ftell(file.get()), 6), "later:");

  std::fseek(file.get(), 3, SEEK_SET);
  game.TakeLog();
  EXPECT_EQ(index.JumpToLabel(file.get(), "later"), -1);  // callers upper-case
  EXPECT_EQ(index.JumpToLabel(file.get(), ""), -1);
  EXPECT_EQ(index.JumpToLabel(nullptr, "NONE"), -1);
  EXPECT_EQ(std::ftell(file.get()), 3);
  EXPECT_EQ(game.TakeLog(), "指定されたラベル 'later' は存在しません。\n指定されたラベル 'NONE' は存在しません。\n");
  EXPECT_EQ(index.Find("LATER"), 21);
  index.Clear();
  EXPECT_EQ(index.JumpToLabel(file.get(), "START"), -1);
}

TEST_F(LabelIndex, LongLinesGarbageAndAStartPastZero) {
  const std::string longLine(100000, 'a');
  const std::string longName(100000, 'n');
  Build("header\n" + longLine + "\nafter:\n" + longName + ":\n\nend:");
  const Entries expected = {{100008, "AFTER"}, {100015, std::string(100000, 'N')}, {200018, "END"}};
  EXPECT_TRUE(entries() == expected);
  EXPECT_EQ(index.JumpToLabel(file.get(), "END"), 0);
  EXPECT_EQ(BytesAt(std::ftell(file.get()), 4), "end:");
  EXPECT_LT(game.TakeLog().size(), 1500u);  // the long label's log line is cut

  // Positions stay file offsets when indexing starts past the beginning.
  std::fseek(file.get(), 7, SEEK_SET);
  index.BuildLabelIndex(file.get(), "copy");
  EXPECT_TRUE(entries() == expected);

  std::string garbage;
  for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
  Build(garbage);
  for (const LabelEntry& e : index.entries()) {
    ASSERT_GE(e.position, 0);
    ASSERT_LT(e.position, 200000);
  }
}

// The positions and names must be those a cp932 decoder finds.
TEST_F(LabelIndex, AgreesWithPythonCp932) {
  SKIP_WITHOUT_PYTHON();
  const char* program = R"(import random
random.seed(11)
pieces = ["\u30a2", "\u30c1", "\u3042", "\u6f22", "\uff21", "\uff71", "a", "Z", "9", "_", "-", " ", ":", "(", "\u8868", "\u30bd", "&", "$"]
out_copy = bytearray()
expected = []
for n in range(3000):
    line = "".join(random.choice(pieces) for _ in range(random.randint(0, 12)))
    data = line.encode("cp932")
    if "&" not in line and "$" not in line and ":" in line:
        colon = line.index(":")
        start = colon
        while start > 0 and (line[start - 1].isascii() and (line[start - 1].isalnum() or line[start - 1] in "_-")):
            start -= 1
        expected.append("%d %s" % (len(out_copy) + len(line[:start].encode("cp932")), line[start:colon].upper()))
    out_copy += data + b"\r\n"
open("copy.tmp", "wb").write(bytes(out_copy))
print("\n".join(expected))
)";
  std::optional<std::string> expected = game.RunPython(program);
  ASSERT_TRUE(expected);
  file = platform::OpenFile(game.Path("copy.tmp"), "rb");
  ASSERT_TRUE(file);
  index.BuildLabelIndex(file.get(), "copy");
  std::string ours;
  for (const LabelEntry& e : index.entries()) ours += std::to_string(e.position) + " " + e.name + "\n";
  EXPECT_GT(index.entries().size(), 300u);
  EXPECT_EQ(ours, *expected);
}

}  // namespace
