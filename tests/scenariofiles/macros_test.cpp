// The macro file loader's syntax checks and records, the expansion pass and its bounds, aliases.
#include "scenario/macros.h"

#include <gtest/gtest.h>

#include "scenario/labelindex.h"
#include "scenario/scenariofiles.h"
#include "scenario/zstream.h"
#include "scenariotestgame.h"

namespace {

using scenario_test::ScenarioTestGame;
using scenario_test::Sjis;

class Macros : public ::testing::Test {
 protected:
  // Loads `text` (UTF-8, stored as Shift-JIS) as the macro file "macro.txt".
  int Load(std::string_view text, const char* name = "macro.txt") {
    game.folder.Write(name, Sjis(text));
    return macros.LoadMacroFile(game.Path(name), temp);
  }
  // The copy of a script (UTF-8 in and out) after the expansion pass; the file written holds
  // what the pass returns.
  std::string Expand(std::string_view script) {
    platform::FilePtr copy = platform::OpenFile(game.Path("copy.tmp"), "w+b");
    std::string expanded;
    EXPECT_EQ(macros.ExpandMacros(Sjis(script), game.Path("script.txt"), copy.get(), game.Path("copy.tmp"), expanded), 0);
    copy.reset();
    EXPECT_EQ(game.folder.Read("copy.tmp"), expanded);
    return platform::cp932::ToUtf8(expanded);
  }
  std::string U(const std::string& sjis) const { return platform::cp932::ToUtf8(sjis); }

  // Must stay above macros, whose initialiser takes the name table out of it: members are built in
  // order of declaration. Names that a test changes afterwards still reach the expansion.
  ScenarioTestGame game;
  CMacroDefinitions macros{game.settings.author.Names};
  CTempFileList temp;
};

TEST_F(Macros, TheIndexOfTheCopyInMemoryIsTheIndexOfTheCopyReadBack) {
  ASSERT_EQ(Load("MACRO LBL = LATER:\nMACRO CMD = &FI\n"), 0);
  // Names can hold line ends of their own, which split a line of the copy.
  game.settings.author.Names[2] = "&a\nB: ";
  game.settings.author.Names[4] = "\r\nC:\r";
  std::string script = Sjis("S:\r\ntext $2 tail\r\nx$4 y\nヂab:\r\n$LBL\n$CMD x:\n\r\r\n");
  // Past one write block, so the index runs across block boundaries.
  for (int i = 0; script.size() < (3u << 20) / 2; ++i) script += "L" + std::to_string(i) + Sjis(":\r\n本文です\r\n");
  script += "END:\r";  // no line end at the very end

  CLabelIndex written;
  platform::FilePtr copy = platform::OpenFile(game.Path("copy.tmp"), "w+b");
  std::string expanded;
  ASSERT_EQ(macros.ExpandMacros(script, "script.txt", copy.get(), "copy.tmp", expanded), 0);
  copy.reset();
  written.AddText(expanded);

  CLabelIndex readBack;
  platform::FilePtr file = platform::OpenFile(game.Path("copy.tmp"), "rb");
  readBack.BuildLabelIndex(file.get(), "copy.tmp");
  ASSERT_EQ(written.entries().size(), readBack.entries().size());
  for (std::size_t i = 0; i < readBack.entries().size(); ++i) {
    EXPECT_EQ(written.entries()[i].position, readBack.entries()[i].position) << i;
    EXPECT_EQ(written.entries()[i].name, readBack.entries()[i].name) << i;
  }
  std::vector<std::string> first;
  for (std::size_t i = 0; i < 6; ++i) first.push_back(readBack.entries()[i].name);
  EXPECT_EQ(first, (std::vector<std::string>{"S", "B", "C", "AB", "LATER", "L0"}));
  EXPECT_EQ(readBack.entries().back().name, "END");
}

TEST_F(Macros, LoaderChecksEveryLineAndRecordsRejections) {
  const std::string file = U(game.Path("macro.txt"));
  const int records = Load(
      "; comment\r\n"
      "\r\n"
      "MACRO A = &SOUND(bgm01)\r\n"
      "  macro b = text  \r\n"
      "ALIAS PIC = bg01 bg02\r\n"
      "MACRO A = other\r\n"
      "ALIAS PIC = x\r\n"
      "HELLO\r\n"
      "MACRO X =\r\n"
      "MACRO = Y\r\n"
      "OTHER N = V\r\n"
      "MACRO\tC = a = b\n"
      "MACRO ｄ = ｘ\r\n"
      "ALIAS Q = \t\r\n"
      "MACRO TRAIL = ヂa\r\n"  // ヂ is 83 61: its trail byte is an 'a' that must stay
      "MACRO LAST = end");
  const std::vector<std::pair<int, std::string>> expected = {
      {6, "マクロ 'A' が２回以上設定されています。"},   {7, "エイリアス 'PIC' が２回以上設定されています。"},
      {8, "マクロ／エイリアスの書式が違います。"},      {9, "'=' の右側に文字列が定義されていません。"},
      {10, "'=' の左側に文字列が定義されていません。"}, {14, "'=' の右側に文字列が定義されていません。"},
  };
  ASSERT_EQ(records, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(macros.errors()[i].file, game.Path("macro.txt"));
    EXPECT_EQ(macros.errors()[i].line, expected[i].first);
    EXPECT_EQ(U(macros.errors()[i].message), expected[i].second);
  }
  using Pairs = std::vector<CMacroDefinitions::Pair>;
  // Order of definition is kept and the first definition wins, so A does not become OTHER. An
  // alias takes just the first word of its value: BG01 out of "bg01 bg02".
  EXPECT_EQ(macros.macros(), (Pairs{{"A", "&SOUND(BGM01)"},
                                    {"B", "TEXT"},
                                    {"C", "A = B"},
                                    {Sjis("ｄ"), Sjis("ｘ")},  // double-byte letters stay as written
                                    {"TRAIL", Sjis("ヂA")},
                                    {"LAST", "END"}}));
  EXPECT_EQ(macros.aliases(), (Pairs{{"PIC", "BG01"}}));
  EXPECT_EQ(game.TakeLog(), "\nマクロファイルのロード File='" + file +
                                "'...\n"
                                "Macro:'A' -> '&SOUND(BGM01)'\n"
                                "Macro:'B' -> 'TEXT'\n"
                                "Alias:'PIC' -> 'BG01'\n"
                                "Macro:'C' -> 'A = B'\n"
                                "Macro:'ｄ' -> 'ｘ'\n"
                                "Macro:'TRAIL' -> 'ヂA'\n"
                                "Macro:'LAST' -> 'END'\n"
                                "マクロロード終了\n");
  // A second load replaces the tables, and its records add to the first load's.
  EXPECT_EQ(Load("MACRO Z = 1\r\nbad\r\n"), 7);
  // The 7 above is the six earlier records plus one for "bad"; the table, in contrast, holds Z
  // alone.
  EXPECT_EQ(macros.macros().size(), 1u);
  EXPECT_TRUE(macros.aliases().empty());
  macros.ClearErrors();
  EXPECT_TRUE(macros.errors().empty());
  EXPECT_EQ(macros.macros().size(), 1u);
}

// An empty name is no error: it returns 0 and logs nothing. A missing file gives -1, a container
// without the magic -2, and after both the macro KEEP is still there.
TEST_F(Macros, ResultCodesForMissingAndContainerFiles) {
  EXPECT_EQ(macros.LoadMacroFile("", temp), 0);
  EXPECT_EQ(game.TakeLog(), "");

  ASSERT_EQ(Load("MACRO KEEP = 1\r\n"), 0);
  game.TakeLog();
  const std::string missing = game.Path("none.txt");
  EXPECT_EQ(macros.LoadMacroFile(missing, temp), -1);
  EXPECT_EQ(game.TakeLog(), "\nマクロファイルのロード File='" + U(missing) + "'...\n指定のマクロファイル'" +
                                U(missing) + "'は存在しません\n");
  game.folder.Write("fake.OLS", "MACRO X = 1\r\n");
  EXPECT_EQ(macros.LoadMacroFile(game.Path("fake.OLS"), temp), -2);
  EXPECT_EQ(macros.macros().size(), 1u);  // failures before the tables are emptied keep them

  // macro.txt is missing, so its container macro.OLS is read through the temporary copy.
  std::string packed;
  ASSERT_EQ(CZStream().CompressBytes("MACRO P = packed\r\nbad\r\n", packed), 0);
  game.folder.Write("game.OLS", std::string(kContainerMagic) + packed);
  game.TakeLog();
  // game.txt does not exist, so the loader turns to game.OLS beside it. The 1 is the record for
  // the line "bad", and that record names the unpacked temporary copy, not the container.
  EXPECT_EQ(macros.LoadMacroFile(game.Path("game.txt"), temp), 1);
  EXPECT_EQ(*macros.FindMacro("P"), "PACKED");
  EXPECT_EQ(macros.errors().back().file, game.RunTemp("~orvex_mc.tmp"));
  // The container without the magic had its temporary name recorded too.
  EXPECT_EQ(temp.paths(), std::vector<std::string>(2, game.RunTemp("~orvex_mc.tmp")));
}

TEST_F(Macros, ExpansionCases) {
  game.settings.author.Names[3] = Sjis("花子");
  ASSERT_EQ(Load("MACRO A = &SOUND(bgm01)\r\n"
                 "MACRO N1 = <$N2>\r\n"
                 "MACRO N2 = text\r\n"
                 "MACRO A2 = two\r\n"
                 "MACRO Y = why\r\n"),
            0);
  // A name runs on over digits and ignores case, so $a2 finds A2 and not A followed by "2"; '(' or
  // a double-byte character ends it. Inserted text is searched again: $N1 gives "<$N2>" and then
  // "<TEXT>". A digit picks an entry of Names, and the empty entry 0 leaves nothing behind.
  const std::pair<const char*, const char*> cases[] = {
      {"$A", "&SOUND(BGM01)"},
      {"x $A( y", "x &SOUND(BGM01)( y"},
      {"$a2$A", "TWO&SOUND(BGM01)"},
      {"[$N1]", "[<TEXT>]"},
      {"#$3 $0.", "#花子 ."},
      {"あ$Aい", "あ&SOUND(BGM01)い"},
      {"$X then $Y", "$X then $Y"},  // an undefined name stops the line
      {"$Y then $X", "WHY then $X"},
      {"cost $ 5 $", "cost $ 5 $"},  // a bare "$" stays and the search goes on after it
      {"$$A", "$&SOUND(BGM01)"},
      {"$_Y", "$_Y"},
      {"no references", "no references"},
  };
  std::string in, out;
  for (const auto& [line, expanded] : cases) {
    in += std::string(line) + "\r\n";
    out += std::string(expanded) + "\n";
  }
  game.TakeLog();
  // CRLF comes out as a bare LF, and the last line gains an LF that the script did not have.
  EXPECT_EQ(Expand(in + "last line without end"), out + "last line without end\n");
  const std::string src = U(game.Path("script.txt"));
  EXPECT_EQ(game.TakeLog(), "MacroReplace : Src(" + src + ") -> Dist(" + U(game.Path("copy.tmp")) + ")\n" + src +
                                "(7) : 未定義のマクロ 'X' が使用されています。\n" + src +
                                "(8) : 未定義のマクロ 'X' が使用されています。\n" + src +
                                "(11) : 未定義のマクロ '_Y' が使用されています。\n");
}

// A macro that leads back to itself would never finish, so a line stops at a number of
// replacements or at an amount of growth, whichever it meets first. The text reached by then is
// written with its open reference left in.
TEST_F(Macros, SelfReferenceAndGrowthAreBounded) {
  const std::string big(2000, 'b');  // reaches the growth bound before the count
  ASSERT_EQ(Load("MACRO LOOP = x$LOOP\r\n"
                 "MACRO PING = $PONG\r\n"
                 "MACRO PONG = $PING\r\n"
                 "MACRO BOMB = " +
                 big + "$BOMB$BOMB\r\n"),
            0);
  game.TakeLog();
  const std::string copy = Expand("$LOOP\n$PING\n$BOMB\nafter $LOOP\n");
  const std::string src = U(game.Path("script.txt"));
  const std::string x(CMacroDefinitions::kMaxReplacementsPerLine, 'X');
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = copy.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(copy.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 4u);
  // Each round turns $LOOP into X$LOOP, so the number of X equals the number of replacements made.
  EXPECT_EQ(lines[0], x + "$LOOP");
  EXPECT_EQ(lines[1], "$PING");  // an even number of swaps brings it back
  // One round swaps the 5 bytes of $BOMB for 2010, a gain of 2005. The 5 allows for the line's own
  // text, and as a round that would pass the bound is not made, the line ends within one round of
  // it.
  EXPECT_LE(lines[2].size(), CMacroDefinitions::kMaxLineGrowthBytes + 5);
  EXPECT_GT(lines[2].size(), CMacroDefinitions::kMaxLineGrowthBytes - 2100);
  EXPECT_EQ(lines[3], "after " + x + "$LOOP");
  const std::string cut = " : マクロの展開が多すぎるため、この行の展開を打ち切りました。\n";
  EXPECT_EQ(game.TakeLog(), "MacroReplace : Src(" + src + ") -> Dist(" + U(game.Path("copy.tmp")) + ")\n" + src +
                                "(1)" + cut + src + "(2)" + cut + src + "(3)" + cut + src + "(4)" + cut);
}

// A 64 KiB script of "$BOMB" lines used to grow its copy to gigabytes, one line's bound
// at a time.
TEST_F(Macros, TheWholeCopyHasAGrowthBound) {
  ASSERT_EQ(Load("MACRO BOMB = " + std::string(2000, 'b') + "$BOMB\r\n"), 0);
  const int lines = 100;
  std::string script;
  for (int i = 0; i < lines; ++i) script += "$BOMB\n";
  game.TakeLog();
  const std::string copy = Expand(script);
  // The line that crosses the copy's bound may still grow up to its own bound, hence the second
  // term; the script's 600 bytes are not growth.
  EXPECT_LE(copy.size(), CMacroDefinitions::kMaxCopyGrowthBytes + CMacroDefinitions::kMaxLineGrowthBytes + script.size());
  EXPECT_GT(copy.size(), CMacroDefinitions::kMaxCopyGrowthBytes);
  EXPECT_EQ(copy.substr(copy.size() - 12), "$BOMB\n$BOMB\n");  // the last lines stay as written
  const std::string log = game.TakeLog();
  const std::string stop = " : マクロの展開が多すぎるため、これ以降の展開を打ち切りました。\n";
  const std::size_t at = log.find(stop);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.find(stop, at + 1), std::string::npos);  // logged once
}

TEST_F(Macros, LongLinesAndBinaryGarbagePassThrough) {
  const std::string longValue(100000, 'v');
  ASSERT_EQ(Load("MACRO LONG = " + longValue + "\r\n"), 0);
  EXPECT_EQ(macros.FindMacro("LONG")->size(), 100000u);
  const std::string log = game.TakeLog();
  EXPECT_LT(log.size(), 1200u);  // the log line is cut, the definition is not
  EXPECT_NE(log.find("Macro:'LONG' -> 'VVVV"), std::string::npos);

  const std::string longLine(100000, 'a');
  EXPECT_EQ(Expand(longLine + "$LONG\n"), longLine + std::string(100000, 'V') + "\n");

  std::string garbage;
  for (int i = 0; i < 70000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  game.folder.Write("garbage.txt", garbage);
  EXPECT_GE(macros.LoadMacroFile(game.Path("garbage.txt"), temp), 0);
  std::string expanded;
  EXPECT_EQ(macros.ExpandMacros(garbage, "garbage.txt", nullptr, "copy.tmp", expanded), 0);
}

TEST_F(Macros, AliasesResolveOneLevelAndClearEmptiesAll) {
  ASSERT_EQ(Load("ALIAS PIC = bg01\r\nALIAS BG01 = other\r\nMACRO M = 1\r\nx\r\n"), 1);
  EXPECT_EQ(macros.ResolveAlias("PIC"), "BG01");
  // Names are stored in capitals but looked up exactly, so a caller has to raise the case first or
  // gets its own text back.
  EXPECT_EQ(macros.ResolveAlias("pic"), "pic");
  EXPECT_EQ(macros.ResolveAlias("NONE"), "NONE");
  macros.Clear();
  EXPECT_TRUE(macros.macros().empty());
  EXPECT_TRUE(macros.aliases().empty());
  EXPECT_TRUE(macros.errors().empty());
  EXPECT_EQ(macros.ResolveAlias("PIC"), "PIC");
}

}  // namespace
