// orvex-lint on small games of our own: each kind of finding at the file and line it belongs to,
// the demo game, damaged games and the program's exit status and output forms.
#include <gtest/gtest.h>

#include <string>

#include "display/dib.h"
#include "display/imagefiles.h"
#include "gamecheck/lint.h"
#include "tools/toolgame.h"

namespace {

using gamecheck::Diagnostic;
using gamecheck::Severity;
using tooltest::ScriptGame;

// Lints small games and checks that each finding has the right kind, file, line and severity. Each
// row of kCases gives a start script and a macro file, which the first test writes into a fresh
// ScriptGame, lints through LintOf and looks up with Has. The later tests build what a row cannot
// hold: containers, second scripts, stories with their own folders, raw bytes. The last one runs
// the built orvex-lint in a shell and checks its exit status and output.
struct Case {
  // Must equal the diagnostic's kind exactly; several rows may share one kind to cover different
  // commands.
  const char* kind;
  const char* script;  // scenario/start.txt, UTF-8
  const char* macros;  // scenario/macro.txt
  // Where the finding belongs, which is the macro file when the mistake stands there.
  const char* file;
  // Counted from 1 in that file, empty lines included.
  int line;
  // One kind can have both: an alias to nowhere is an error when the script uses it and a warning
  // when it does not.
  Severity severity;
};

const Case kCases[] = {
    {"missing-label", "S:\n&GOTO(NOWHERE)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-label", "S:\n\n&JUMP(はい,S,いいえ,NOPE)\n", "", "scenario/start.txt", 3, Severity::Error},
    {"missing-label", "S:\n&PARAMATER(X=1)\n&IF(PARAMATER,X,=,1,THEN,GOTO,GONE)\n", "", "scenario/start.txt", 3, Severity::Error},
    {"missing-label", "S:\n&GOTOTEXT(START:ELSEWHERE)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"duplicate-label", "S:\nA:\nテキスト\n\nA:\n", "", "scenario/start.txt", 5, Severity::Warning},
    {"undefined-macro", "S:\n\n$NOPE\n", "", "scenario/start.txt", 3, Severity::Error},
    {"undefined-macro", "S:\n&CG_BG($NOPE)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"macro-line", "S:\n", "; ok\nMACRO = text\n", "scenario/macro.txt", 2, Severity::Error},
    {"macro-line", "S:\n", "MACRO A = x\nMACRO A = y\n", "scenario/macro.txt", 2, Severity::Error},
    {"alias-nowhere", "S:\n&CG_BG(PIC)\n", "\nALIAS PIC = NOFILE\n", "scenario/macro.txt", 2, Severity::Error},
    {"alias-nowhere", "S:\n", "ALIAS UNUSED = NOFILE\n", "scenario/macro.txt", 1, Severity::Warning},
    {"unknown-command", "S:\n&FOO(1)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"parameter-count", "S:\n&CHAR(AOI)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"parameter-count", "S:\n&JUMP(はい,S,いいえ)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"parameter-count", "S:\n&WAIT\n", "", "scenario/start.txt", 2, Severity::Error},
    {"malformed-command", "S:\n&PARAMATER(X)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"malformed-command", "S:\n&PARAMATER(X=1)\n&IF(PARAMATER,X,>=,1,THEN,GOTO,S)\n", "", "scenario/start.txt", 3,
     Severity::Error},
    {"parenthesis", "S:\n&CG_BG(BG01\n", "", "scenario/start.txt", 2, Severity::Error},
    {"parenthesis", "S:\n&CG_BG(BG01))\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-picture", "S:\n&CG_BG(BG02)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-picture", "S:\n&CG(EV02)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-picture", "S:\n&CHAR(AOI,CRY,UNIFORM)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-picture", "S:\n&CG(EV01_A)\n&SABUN(C)\n", "", "scenario/start.txt", 3, Severity::Error},
    {"missing-picture", "S:\n&LD(graphics\\bg\\BG09.png)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"character-costume", "S:\n&CHAR(AOI,SMILE)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"sabun-without-cg", "S:\n&SABUN(B)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-music", "S:\n&SOUND(7)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"missing-music", "S:\n&SOUND(2)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"unset-parameter", "S:\n&IF(PARAMATER,NEVER,>,1,THEN,GOTO,S)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"hidden-text", "S:\nhello there\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"hidden-text", "S:\nこんにちは hello\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"second-command", "S:\n&FI&FO\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&SOUND(100)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&SOUND(ONE)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&TEXTSPEED(0)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&TEXTSPEED(FAST)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&WAIT(3S)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&PARAMATER(X=Y)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&PARAMATER(X=1)\n&IF(PARAMATER,X,=,ONE,THEN,GOTO,S)\n", "", "scenario/start.txt", 3,
     Severity::Warning},
    {"bad-parameter", "S:\n&CG(EV01_A,FADE)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&SOUND_CTRL(LOOP,YES)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"bad-parameter", "S:\n&SOUND_CTRL(STOP)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"unset-name", "S:\n#5\nいち\n\n;\n", "", "scenario/start.txt", 3, Severity::Warning},
    {"unset-name", "S:\n#05\nいち\n\n;\n", "", "scenario/start.txt", 3, Severity::Warning},
    {"text-too-long", "S:\n#長い長い長い長い長い長い長い長い長い長い長い長い長い長い長い長い\nいちにさんしごろく\n\n;\n", "",
     "scenario/start.txt", 3, Severity::Warning},  // the name leaves the text no room
    {"missing-name", "S:\n#1\nいち」\n\nに」\n\n;\n", "", "scenario/start.txt", 5, Severity::Warning},
    {"layer-picture", "S:\n&LD_2(graphics\\bg\\BG01.png)\n&OL\n&CHAR(AOI,SMILE,UNIFORM)\n", "", "scenario/start.txt", 4,
     Severity::Warning},
    {"no-click-wait", "S:\nいち\nに\n\n;\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"no-click-wait", "S:\nいち\n \nに\n\n;\n", "", "scenario/start.txt", 2, Severity::Warning},  // blanks on the line
    {"no-click-wait", "S:\nいち\n&FI\n\nに\n\n;\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"no-click-wait", "S:\nどうする？\n&JUMP(はい,S)\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"no-click-wait", "S:\nおしまい\n\n\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"empty-label", "S:\n:\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"comment-label", "S:\n; note: a comment\n", "", "scenario/start.txt", 2, Severity::Warning},
    {"missing-file", "S:\n&GOTOTEXT(NOFILE)\n", "", "scenario/start.txt", 2, Severity::Error},
    {"missing-file", "S:\n&JUMPTEXT(はい,NOFILE:S)\n", "", "scenario/start.txt", 2, Severity::Error},
};

// All four values must match in the same diagnostic. Other findings are ignored, so a test that
// allows no others also counts the errors or asks for an empty list.
bool Has(const gamecheck::LintReport& report, const std::string& kind, const std::string& file, int line, Severity severity) {
  for (const Diagnostic& d : report.diagnostics) {
    if (d.kind == kind && d.file == file && d.line == line && d.severity == severity) return true;
  }
  return false;
}

std::string All(const gamecheck::LintReport& report) { return gamecheck::FormatLintText(report); }

// Expects the game to open even when a script in it is damaged, because damage has to come out as
// a finding. The opened game is gone on return, so the report is read without it.
gamecheck::LintReport LintOf(const ScriptGame& game) {
  gamecheck::Game opened(game.path());
  EXPECT_EQ(opened.error(), "");
  return gamecheck::Lint(opened);
}

TEST(Lint, EachKindOfFindingPointsAtItsFileAndLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.script);
    // A new game for each row, so no file of the row before can hide or cause a finding.
    ScriptGame game;
    game.Script("scenario/start.txt", c.script);
    game.Script("scenario/macro.txt", c.macros);
    const gamecheck::LintReport report = LintOf(game);
    EXPECT_TRUE(Has(report, c.kind, c.file, c.line, c.severity)) << All(report);
  }
}

TEST(Lint, ACleanScriptHasNoFindings) {
  ScriptGame game;
  game.Script("scenario/start.txt",
              "S:\n&CG_BG(BG01)\n&CHAR(AOI,SMILE,UNIFORM)\n#1\n「こんにちは」\n\n&CHAR(AOI,SMILE)\n&SOUND(1)\n"
              "&PARAMATER(X=1)\n&IF(PARAMATER,X,=,1,THEN,GOTO,NEXT)\nNEXT:\n&CG(EV01_A)\n&SABUN(B)\n&ENDING(END_A)\n"
              "&PARAMATER(X,-,2)\n&PARAMATER(X=-5)\n&IF(PARAMATER,X,<,-1,THEN,GOTO,NEXT)\n&TEXTSPEED(80)\n"
              "&TEXTSPEED(NORMAL)\n&WAIT(0)\n&SOUND_CTRL(LOOP,OFF)\n&CG(EV01_A,OL)\n&SOUND(STOP)\n"
              "&LD_2(graphics\\bg\\BG01.png)\n&FLIP\n&CG_BG(BG01)\n&CHAR(AOI,SMILE)\n");
  const gamecheck::LintReport report = LintOf(game);
  EXPECT_TRUE(report.diagnostics.empty()) << All(report);
  EXPECT_EQ(report.statistics.labels, 2);
  EXPECT_EQ(report.statistics.endings.size(), 1u);
  EXPECT_EQ(report.statistics.speakers.at("葵").first, 7);  // 「こんにちは」, brackets counted
}

// Event pictures are shown as 640x480 24-bit screens: one of another depth shows black, one of
// another size is cut or padded; 8-bit ones convert through their colours.
TEST(Lint, EventPicturesTheEngineShowsBlackOrCut) {
  ScriptGame game;
  struct Picture {
    const char* name;
    int width, height, bits;
    int line;  // of its finding, 0 for none
  };
  const Picture pictures[] = {{"EV32", 640, 480, 32, 2}, {"EVSMALL", 320, 240, 24, 3}, {"EVPAL", 640, 480, 8, 0},
                              {"EVWIDE", 800, 480, 24, 5}};
  for (const Picture& p : pictures) {
    CDib dib;
    ASSERT_EQ(dib.Create(p.width, p.height, p.bits), 0);
    ASSERT_EQ(WritePictureFile(dib, game.folder.engine() + "graphics\\event\\" + p.name + ".png", PictureFileFormat::Png), 0);
  }
  game.Script("scenario/start.txt", "S:\n&CG(EV32)\n&CG(EVSMALL)\n&CG(EVPAL)\n&CG(EVWIDE)\n&CG(EV32)\n");
  const gamecheck::LintReport report = LintOf(game);
  for (const Picture& p : pictures) {
    if (p.line != 0) {
      EXPECT_TRUE(Has(report, "event-picture", "scenario/start.txt", p.line, Severity::Warning)) << p.name << All(report);
    }
  }
  EXPECT_EQ(report.Count(Severity::Warning), 3) << All(report);  // once a picture
}

// Music the track list lacks plays from the CD, one track on: music 7 is CD track 8.
TEST(Lint, MusicMissingFromTheTrackListNamesTheCdTrackItPlays) {
  ScriptGame game;
  game.Script("scenario/start.txt", "S:\n&SOUND(7)\n");
  const std::string all = All(LintOf(game));
  EXPECT_NE(all.find("music number 7 is not in the track list (the engine then tries CD track 8)"), std::string::npos) << all;
}

// A page is left for the click by an empty line after its text; a wait or a jump between two
// texts is the author's own pacing.
TEST(Lint, NoClickWaitOnlyWhereATextGoesUnread) {
  for (const char* script : {"S:\nいち\n\nに\n\n;\n", "S:\nいち\n&WAIT(5)\nに\n\n;\n", "S:\nいち\n\n&JUMP(はい,S)\n",
                             "S:\nいち\n&GOTO(B)\nB:\nに\n\n;\n", "S:\nいち\n\n&GOTOTEXT(START)\n"}) {
    SCOPED_TRACE(script);
    ScriptGame game;
    game.Script("scenario/start.txt", script);
    const gamecheck::LintReport report = LintOf(game);
    EXPECT_TRUE(report.diagnostics.empty()) << All(report);
  }
}

TEST(Lint, LinesAreThoseOfTheSourceWhereMacrosExpandAndInContainersAndOtherFiles) {
  ScriptGame game;
  game.Script("scenario/macro.txt", "MACRO TWO = &CG_BG(BG01)\n");
  // The macro is used on two lines and the script is packed, so neither expansion nor unpacking
  // may add a finding of its own.
  game.Packed("scenario/start.OLS", "S:\n$TWO\n$TWO\n&GOTOTEXT(EPILOGUE:S)\n");
  game.Script("scenario/epilogue.txt", "S:\nテキスト\n\n&GOTO(MISSING)\n");
  const gamecheck::LintReport report = LintOf(game);
  EXPECT_TRUE(Has(report, "missing-label", "scenario/epilogue.txt", 4, Severity::Error)) << All(report);
  EXPECT_EQ(report.Count(Severity::Error), 1) << All(report);
  // The start script and the epilogue; the macro file is not counted.
  EXPECT_EQ(report.statistics.files, 2);
}

TEST(Lint, AnotherStoriesAreCheckedWithTheirOwnFolders) {
  ScriptGame game;
  game.Script("scenario/start.txt", "S:\n");
  // The story gets its own script, macro and picture folders, separate from those of the main
  // game.
  game.Script("another/walk/another.cfg",
              "[Scenario]\nInitialFile=WALK\nDir=scenario\nMacroFile=macro.txt\n[Graphics]\nDir=graphics\nBGDir=graphics\\bg\n");
  game.Script("another/walk/scenario/macro.txt", "ALIAS NIGHT = BG_NIGHT\n");
  // An empty file is enough, as the check asks whether the picture is there and not what it holds.
  game.Script("another/walk/graphics/bg/BG_NIGHT.png", "");
  game.Script("another/walk/scenario/walk.txt", "S:\n&CG_BG(NIGHT)\n&CG_BG(BG01)\n&CG_BG(NOWHERE)\n");
  const gamecheck::LintReport report = LintOf(game);
  EXPECT_TRUE(Has(report, "missing-picture", "another/walk/scenario/walk.txt", 4, Severity::Error)) << All(report);
  EXPECT_EQ(report.Count(Severity::Error), 1) << All(report);
}

TEST(Lint, TextThatCannotBeShown) {
  ScriptGame game;
  std::string script = ScriptGame::Sjis("S:\n");
  script += "\x81\x20\n\n";                        // a lead byte without a trail byte
  script += "\xFD\x82\xA0\n\n";                    // a byte that is no character
  script += "\x85\x40\n\n";                        // a pair that code page 932 leaves empty
  // Six lines of 25 hold 150, so the last character starts a seventh.
  for (int i = 0; i < 151; ++i) script += "\x82\xA0";  // 151 characters: 7 lines of 25
  script += "\n";
  game.folder.Write("scenario/start.txt", script);
  const gamecheck::LintReport report = LintOf(game);
  EXPECT_TRUE(Has(report, "invalid-text", "scenario/start.txt", 2, Severity::Error)) << All(report);
  EXPECT_TRUE(Has(report, "invalid-text", "scenario/start.txt", 4, Severity::Error)) << All(report);
  EXPECT_TRUE(Has(report, "invalid-text", "scenario/start.txt", 6, Severity::Error)) << All(report);
  EXPECT_TRUE(Has(report, "text-too-long", "scenario/start.txt", 8, Severity::Warning)) << All(report);
}

TEST(Lint, ACommandOverTheInterpretersLimit) {
  ScriptGame game;
  // The label does not exist either, but only the finding about the length is asked for.
  game.Script("scenario/start.txt", "S:\n\n&GOTO(" + std::string(1100, 'A') + ")\n");
  const gamecheck::LintReport report = LintOf(game);
  EXPECT_TRUE(Has(report, "command-too-long", "scenario/start.txt", 3, Severity::Error)) << All(report);
}

TEST(Lint, DamagedGamesAreNamedAndNeverCrash) {
  {
    SCOPED_TRACE("truncated container");
    ScriptGame game;
    game.Packed("scenario/start.OLS", "S:\n" + std::string(4000, 'x') + "\n");
    std::string bytes = game.folder.Read("scenario/start.OLS");
    // Keeps the first half of the bytes, so the start is intact and the data breaks off.
    game.folder.Write("scenario/start.OLS", bytes.substr(0, bytes.size() / 2));
    const gamecheck::LintReport report = LintOf(game);
    EXPECT_TRUE(Has(report, "damaged-container", "scenario/start.OLS", 0, Severity::Error)) << All(report);
    // Damage is also flagged on the report itself, apart from the list of findings.
    EXPECT_TRUE(report.damaged);
  }
  {
    SCOPED_TRACE("binary script");
    ScriptGame game;
    game.folder.Write("scenario/start.txt", std::string("S:\nabc\n\x01\x02\x00\xFF\xFE", 12));
    const gamecheck::LintReport report = LintOf(game);
    EXPECT_TRUE(Has(report, "binary", "scenario/start.txt", 3, Severity::Error)) << All(report);
    EXPECT_TRUE(report.damaged);
  }
  {
    SCOPED_TRACE("macros that grow without bound");
    ScriptGame game;
    // Every round doubles the uses of A, so ten rounds already make 1024.
    game.Script("scenario/macro.txt", "MACRO A = $A$A\n");
    game.Script("scenario/start.txt", "S:\n$A\n");
    const gamecheck::LintReport report = LintOf(game);
    // The finding belongs to the script line that uses the macro, not to the line that defines it.
    EXPECT_TRUE(Has(report, "macro-runaway", "scenario/start.txt", 2, Severity::Error)) << All(report);
    EXPECT_TRUE(report.damaged);
  }
  {
    SCOPED_TRACE("a damaged macro container");
    ScriptGame game;
    game.Packed("scenario/macro.OLS", "MACRO A = x\n" + std::string(4000, ';') + "\n");
    std::string bytes = game.folder.Read("scenario/macro.OLS");
    // Only the first 20 bytes remain of the container.
    game.folder.Write("scenario/macro.OLS", bytes.substr(0, 20));
    std::string cfg = game.folder.Read("Orvex.cfg");
    // Points the configuration at the container instead of the text file. Both names have 9
    // characters, and replace() throws if the configuration does not name macro.txt.
    cfg.replace(cfg.find("macro.txt"), 9, "macro.OLS");
    game.folder.Write("Orvex.cfg", cfg);
    // The script uses no macro, yet the damaged macro file must still be reported.
    game.Script("scenario/start.txt", "S:\n");
    const gamecheck::LintReport report = LintOf(game);
    EXPECT_TRUE(Has(report, "damaged-container", "scenario/macro.OLS", 0, Severity::Error)) << All(report);
  }
}

TEST(LintProgram, TheDemoLintsCleanAndABrokenGameFails) {
  const std::string demo = std::string(ORVEX_BINARY_DIR) + "/demo-game";
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " " + demo + " > /dev/null"), 0);
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " --json " + demo + " | python3 -c 'import json,sys; d=json.load(sys.stdin); "
                                                       "sys.exit(0 if d[\"errors\"]==0 and d[\"statistics\"][\"files\"]==8 else 1)'"),
            0);
  ScriptGame game;
  game.Script("scenario/start.txt", "S:\n&GOTO(NOWHERE)\n");
  const std::string out = game.path() + "/out.txt";
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " " + game.path() + " > " + out), 1);
  EXPECT_NE(game.folder.Read("out.txt").find("scenario/start.txt:2: error: "), std::string::npos);
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " /nonexistent/folder 2> /dev/null"), 1);
  EXPECT_EQ(tooltest::Shell(tooltest::Tool("orvex-lint") + " --bogus 2> /dev/null"), 2);
}

}  // namespace
