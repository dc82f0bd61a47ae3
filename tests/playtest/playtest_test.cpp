// The play-test game (tests/playtest/game), written from the description of the script language
// alone, played by the orvex program headless to its end along every route, and checked by the
// authoring tools: what the player sees is what its scripts say.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "display/dib.h"
#include "platform/filesystem.h"
#include "support/runcommand.h"
#include "support/testgame.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempFolder;

const std::string kBin = std::string(ORVEX_BINARY_DIR) + "/";

// A fresh copy of the game; `debug` turns on the debug mode and the logging of every text block
// (the title then comes at once, without the logo).
class Game {
 public:
  explicit Game(bool debug) {
    folder.CopyGame(ORVEX_PLAYTEST_DIR);
    if (debug) {
      std::string cfg = folder.Read("Orvex.cfg");
      cfg.insert(cfg.find('\n', cfg.find("[Debug]")) + 1, "DebugMode=1\nProcTextOutput=1\n");
      folder.Write("Orvex.cfg", cfg);
    }
  }

  // Runs orvex on the copy with `options`; its exit status, its output in `out`.
  int Play(const std::string& options, std::string* out = nullptr) const {
    return RunCommand(kBin + "orvex --headless " + options + " " + folder.native(), out);
  }

  // The log the runs wrote (UTF-8, one line per entry without its CR LF).
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(folder.native())) {
      const std::string name = e.path().filename().string();
      if (!std::regex_match(name, std::regex(R"(play\d{8}_\d{6}\.log)"))) continue;
      const std::string text = folder.Read(name);
      for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
      }
    }
    return lines;
  }

  TempFolder folder;
};

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

// What the reader hands the message window (name line, text) along one route: the picks are the
// 1-based choices of the three menus. The second menu offers the apology only to a player who went
// to the roof at once.
std::vector<std::string> ExpectedTexts(int first, int second, int third) {
  std::vector<std::string> t = {
      "#0):朝の教室には、まだ誰もいなかった。窓の外では桜の花びらが風に舞い、校庭の向こうから運動部のかけ声が聞こえてく"
      "る。今日は何かが起こりそうな、そんな予感がした。",
      "#1):おはようございます。",  // a macro
      "#2):おう、おはよう。美咲は今日も早いな」",  // $1 is the configured Name1
      "#1):うん。だって今日は、陽太くんに話したいことがあるから。",
      "#1):ねえ、放課後、少しだけ時間ある？屋上で待ってるね」",  // a comment joins two lines
      "#03):おーい、ホームルームを始めるぞ。席に着けー。",
      "#担任):今日は転校生の話はないぞ。期待するなよ」",
      "#0放送):ピンポンパンポーン。本日の放課後は、部活動がありません。",
      "#0):ＡＢＣは全角、は半角、は半角カナ。全角だけが窓に出る。",  // single-byte text is dropped
      "#0):授業は長かった。美咲さんと陽太くんは、何度も目を合わせては、すぐにそらした。",  // a macro of macros
      "#0):チャイムが、ゆっくりと、鳴った。",
      "#0):そして、放課後。",
      "#0):教室に残っているのは、二人だけだった。どうしよう。",
  };
  if (first == 2) t.push_back("#2):……やっぱり、行かないとだめだよな」");
  for (const char* s : {"#0):階段を駆け上がると、夕日の中に美咲が立っていた。", "#1):来てくれたんだ」", "#0):風が、二人の間を吹き抜けた。"}) {
    t.push_back(s);
  }
  if (second == 2) t.push_back("#2):さっきは、ごめん」");
  if (third == 1) {
    t.push_back("#1):あのね、ずっと言いたかったことがあるの。");
  } else {
    t.push_back("#0):放課後の廊下は、しんと静まりかえっていた。");
    t.push_back("#1):ここなら誰にも聞かれないよね。");
  }
  for (const char* s : {"#0):美咲の頬が、夕焼けよりも赤く染まっていた。", "#0):いつの間にか、空は夕焼けに染まっていた。", "#2):……うん。聞かせて」"}) {
    t.push_back(s);
  }
  t.push_back(second == 2 ? "#1):また明日も、いっしょに帰ろうね」" : "#0):二人は並んで、暗くなるまで空を見ていた。");
  t.push_back("#0):おしまい");
  return t;
}

// Every complaint the engine writes about a script, a picture or the music.
const char* const kComplaints[] = {"コマンドエラー", "パラメータの不足", "パラメータ個数異常", "初期化されていない", "未変換",
                                   "未定義",         "処理不可能",       "ラベルエラー",       "無効な文字列",       "括弧",
                                   "指定されたラベル", "見つかりませんでした", "読み込みに失敗", "再生に失敗", "開始できません"};

TEST(PlaytestGame, EveryRoutePlaysToItsEndingAsItsScriptsSay) {
  std::set<std::vector<int>> routes;
  std::set<std::string> endings;
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Game game(true);
    std::string out;
    ASSERT_EQ(game.Play("--autoplay=" + std::to_string(seed), &out), 0) << out;
    const std::vector<std::string> log = game.Log();
    std::vector<int> picks;
    for (const std::string& p : LinesStartingWith(log, "ユーザー選択通知受信=")) picks.push_back(std::stoi(p));
    ASSERT_EQ(picks.size(), 3u);
    routes.insert(picks);
    EXPECT_EQ(LinesStartingWith(log, "text("), ExpectedTexts(picks[0], picks[1], picks[2]));
    // The parameter loop runs three times; the music's three numbers start in turn.
    EXPECT_EQ(LinesStartingWith(log, "パラメータ変化(KAISUU) '2' -> ").size(), 1u);
    EXPECT_EQ(LinesStartingWith(log, "音楽トラックNo."),
              (std::vector<std::string>{"1の再生を開始", "2の再生を開始", "3の再生を開始"}));
    // The one choice whose label is missing is left out and said; nothing else is complained of.
    EXPECT_EQ(LinesStartingWith(log, "存在しないラベル 'NO_SUCH_LABEL'").size(), 1u);
    for (const std::string& line : log) {
      for (const char* complaint : kComplaints) EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
    const std::vector<std::string> ending = LinesStartingWith(log, "エンディング登録=");
    EXPECT_EQ(ending, picks[1] == 2 ? (std::vector<std::string>{"0", "-1"}) : std::vector<std::string>{"0"});
    endings.insert(picks[1] == 2 ? "TRUE_END" : "NORMAL_END");
    EXPECT_EQ(LinesStartingWith(log, "ファイルの実行を最後まで行ったのでタイトルに戻ります。").size(), 1u);
    // The album's lists: the ending and every event picture of the route, variants included.
    ASSERT_EQ(RunCommand(kBin + "orvex-odt " + game.folder.native() + "/save/System.ODT", &out), 0) << out;
    EXPECT_NE(out.find(picks[1] == 2 ? "\"TRUE_END\"" : "\"NORMAL_END\""), std::string::npos) << out;
    for (const char* picture : {"\"AMRI01_A\"", "\"AMRI01_B\"", "\"AMRI01\"", "\"F4\""}) {
      EXPECT_NE(out.find(picture), std::string::npos) << picture << "\n" << out;
    }
    EXPECT_EQ(out.find("\"AMRI02\"") != std::string::npos, picks[2] == 1) << out;
    EXPECT_EQ(out.find("\"BREL02\"") != std::string::npos, picks[1] == 2) << out;
  }
  // Both first choices, both files' second halves and both endings were played.
  std::set<int> firsts, thirds;
  for (const std::vector<int>& r : routes) {
    firsts.insert(r[0]);
    thirds.insert(r[2]);
  }
  EXPECT_EQ(firsts, (std::set<int>{1, 2}));
  EXPECT_EQ(thirds, (std::set<int>{1, 2}));
  EXPECT_EQ(endings, (std::set<std::string>{"NORMAL_END", "TRUE_END"}));
}

// The screen in the third page: the first of two characters stands at the left, the second at the
// right, the classroom between them; the 32-bit one cut out by its alpha, the 24-bit one by its
// green colour key.
TEST(PlaytestGame, TwoCharactersStandLeftAndRight) {
  const Game game(false);
  std::string clicks;
  for (int i = 1; i <= 3; ++i) clicks += std::to_string(i * 5000) + " click 320 322\n";
  game.folder.Write("clicks.txt", clicks);
  const std::string shot = game.folder.native() + "/shot.png";
  std::string out;
  ASSERT_EQ(game.Play("--scenario OPENING --input " + game.folder.native() + "/clicks.txt --run-for 14 --screenshot " + shot, &out), 0)
      << out;
  CDib dib;
  ASSERT_EQ(dib.Load(platform::EnginePath(shot)), 0);
  struct Spot {
    int x, y;
    int r, g, b;  // what stands there
  };
  const Spot spots[] = {
      {160, 250, 0x20, 0x50, 0xC0},  // Misaki's uniform
      {480, 250, 0x20, 0x30, 0x40},  // Hinata's uniform
      {480, 30, 0x8F, 0xB8, 0xDE},   // above Hinata's head: the classroom, no green
      {600, 200, 0x71, 0x92, 0xB0},  // the classroom beside him
  };
  for (const Spot& s : spots) {
    const std::uint8_t* p = dib.pixels() + dib.PixelOffset(s.x, s.y);
    EXPECT_NEAR(p[2], s.r, 12) << s.x << "," << s.y;
    EXPECT_NEAR(p[1], s.g, 12) << s.x << "," << s.y;
    EXPECT_NEAR(p[0], s.b, 12) << s.x << "," << s.y;
  }
}

// Control held (an input script's keydown, as a player's) runs the text and turns every page by
// itself up to the first choice, which waits for its pick.
TEST(PlaytestGame, ControlHeldRunsTheStoryToItsFirstChoice) {
  const Game game(false);
  game.folder.Write("input.txt", "500 keydown control\n");
  std::string out;
  ASSERT_EQ(game.Play("--scenario OPENING --input " + game.folder.native() + "/input.txt --run-for 60", &out), 0) << out;
  const std::vector<std::string> log = game.Log();
  EXPECT_EQ(LinesStartingWith(log, "Command:&JUMP(すぐに屋上へ行く").size(), 1u);
  EXPECT_TRUE(LinesStartingWith(log, "ユーザー選択通知受信").empty());
}

// The another story: listed under its character on the catalogue screens, played with its own
// background, its macro file and the main game's characters; its event picture stays out of the
// album, its ending is recorded.
TEST(PlaytestGame, TheAnotherStoryIsChosenFromTheTitleAndPlayed) {
  const Game game(false);
  std::string input = "7000 click 320 328\n+1500 click 94 150\n+1500 click 240 134\n";
  for (int i = 1; i <= 12; ++i) input += "+4000 click 320 322\n";
  game.folder.Write("input.txt", input);
  std::string out;
  ASSERT_EQ(game.Play("--input " + game.folder.native() + "/input.txt --run-for 70", &out), 0) << out;
  const std::vector<std::string> log = game.Log();
  const std::vector<std::string> loads = LinesStartingWith(log, "画像ファイルロード=");
  EXPECT_NE(std::find(loads.begin(), loads.end(), "'.\\another\\yuki\\graphics\\BG_SNOW.png'"), loads.end());
  EXPECT_NE(std::find(loads.begin(), loads.end(), "'.\\graphics\\chara\\MISAKI\\CASUAL\\SMILE.png'"), loads.end());
  EXPECT_EQ(LinesStartingWith(log, "ファイルの実行を最後まで行ったのでタイトルに戻ります。").size(), 1u);
  for (const std::string& line : log) {
    for (const char* complaint : kComplaints) EXPECT_EQ(line.find(complaint), std::string::npos) << line;
  }
  ASSERT_EQ(RunCommand(kBin + "orvex-odt " + game.folder.native() + "/save/System.ODT", &out), 0) << out;
  EXPECT_NE(out.find("\"ANOTHER_YUKI\""), std::string::npos) << out;
  EXPECT_EQ(out.find("\"AMRI03\""), std::string::npos) << out;
}

// The linter finds exactly the game's four deliberate slips; the explorer every ending and no
// dead end.
TEST(PlaytestGame, TheToolsSeeTheWholeGame) {
  std::string out;
  EXPECT_EQ(RunCommand(kBin + "orvex-lint " + std::string(ORVEX_PLAYTEST_DIR), &out), 1);
  EXPECT_NE(out.find("scenario/OPENING.OLS:43: warning: single-byte characters 'abcｱｲｳ'"), std::string::npos) << out;
  EXPECT_NE(out.find("scenario/OPENING.OLS:75: error: &JUMP: label 'NO_SUCH_LABEL'"), std::string::npos) << out;
  EXPECT_NE(out.find("scenario/school.txt:27: warning: &CG takes OL here: 'FADE' is passed over"), std::string::npos) << out;
  EXPECT_NE(out.find("scenario/ending.txt:10: warning: event picture 'BREL02' is 320x240"), std::string::npos) << out;
  EXPECT_NE(out.find("1 error(s), 3 warning(s)"), std::string::npos) << out;
  EXPECT_NE(out.find("5 scenario files"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(kBin + "orvex-explore " + std::string(ORVEX_PLAYTEST_DIR), &out), 0);
  for (const char* found : {"NORMAL_END [main]", "TRUE_END [main]", "ANOTHER_YUKI [yuki]", "Labels no path reaches:\n  none",
                            "Paths that end in an error:\n  none", "shown in the another story yuki: AMRI03"}) {
    EXPECT_NE(out.find(found), std::string::npos) << found << "\n" << out;
  }
}

}  // namespace
