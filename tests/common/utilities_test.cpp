// Path, string, token, profile-number and wait helpers.
#include "common/utilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/filesystem.h"
#include "platform/window.h"
#include "support/testgame.h"

namespace {

TEST(Paths, ExtensionPart) {
  // A leading dot starts no extension, and only the last dot counts, so "x.tar.gz" gives ".gz". A
  // trailing dot depends on length: "a." gives nothing, "ab." gives ".".
  const std::pair<const char*, const char*> cases[] = {
      {"a.b", ".b"}, {"ab", ""}, {".abc", ""}, {"x.tar.gz", ".gz"}, {"..x", ""}, {"abc", ""}, {"a.", ""}, {"ab.", "."}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ExtensionPart(in), out) << in;
}

TEST(Paths, PartsOfAPath) {
  EXPECT_EQ(FileTitle("dir\\name.OLS"), "name");
  EXPECT_EQ(FileTitle("logs\\trace.txt"), "trace");
  EXPECT_EQ(FileTitle("noext"), "noext");
  // The dot belongs to the folder, so there is nothing to strip; a plain search for the last dot
  // would cut the path to "dir".
  EXPECT_EQ(StripExtension("dir.d\\name"), "dir.d\\name");
  EXPECT_EQ(StripExtension("dir.d\\name.x.y"), "dir.d\\name.x");
  EXPECT_EQ(FileNamePart("a\\b\\c.txt"), "c.txt");
  EXPECT_EQ(FileNamePart("c.txt"), "c.txt");
  EXPECT_EQ(FolderPart("a\\b\\c.txt"), "a\\b\\");
  // FolderPart keeps the trailing backslash and is empty without a folder, so folder and name can
  // be joined again as they are.
  EXPECT_EQ(FolderPart("c.txt"), "");
  EXPECT_EQ(EnsureTrailingBackslash(""), "\\");
  EXPECT_EQ(EnsureTrailingBackslash("data"), "data\\");
  EXPECT_EQ(EnsureTrailingBackslash("data\\"), "data\\");
  EXPECT_FALSE(EndsWithBackslash(""));
}

// Names from scripts and saves are joined to a folder of the game; these are the ones that stay in it.
TEST(Paths, StaysInside) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},           {"BG01", true},          {"EV\\EV01.OGF", true},   {"A/..B/C..", true},
      {"\x95\\..", true},  // the backslash is the trail byte of a character, so ".." is no step
      {"..", false},        {"..\\etc\\passwd", false}, {"EV\\..\\..\\X", false}, {"EV/ .. /X", false},
      {"\\etc\\passwd", false}, {"/etc/passwd", false},  {"C:\\Windows", false},  {"EV01:stream", false}};
  for (const auto& [name, stays] : cases) EXPECT_EQ(StaysInside(name), stays) << name;
}

TEST(Paths, IsFullPath) {
  EXPECT_TRUE(IsFullPath("C:\\x"));
  EXPECT_TRUE(IsFullPath("\\\\srv"));
  EXPECT_FALSE(IsFullPath("abc"));
  // The backslash must come directly after the colon; one later in the text does not count.
  EXPECT_FALSE(IsFullPath("C:x\\"));
  EXPECT_FALSE(IsFullPath("C:\\"));  // shorter than 4 bytes
  // Four bytes long, so length is not the reason: a control character may not follow the two
  // leading backslashes.
  EXPECT_FALSE(IsFullPath("\\\\\x01x"));
}

TEST(Strings, TrimAndUpper) {
  EXPECT_EQ(TrimBothCopy(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(TrimBothCopy("   "), "");
  // Double-byte characters stay untouched, including a trail byte in a..z (0x8361).
  EXPECT_EQ(TrimUpperCopy(" ab\x83\x61\x82\x81z "), "AB\x83\x61\x82\x81Z");
  EXPECT_EQ(FormatLong(-5), "-5");
  EXPECT_EQ(FormatULong(4294967295UL), "4294967295");
}

TEST(Strings, Tokens) {
  // Indexes count from 0 and neighbouring delimiters produce no empty tokens, so "a, b,,c" holds
  // just a, b and c.
  EXPECT_EQ(GetToken("a, b,,c", " ,", 2), "c");
  EXPECT_EQ(GetToken("a, b,,c", " ,", 0), "a");
  EXPECT_EQ(GetToken("  a", " ", 0), "a");
  EXPECT_EQ(GetToken("a b", " ", 2), "");
  EXPECT_EQ(GetToken("", " ", 0), "");
  // With no delimiters the result is no token at all, not the whole text.
  EXPECT_EQ(GetToken("a b", "", 0), "");
  std::string out = "kept";
  // The form with an output argument reports a missing token by its result and leaves the argument
  // untouched.
  EXPECT_FALSE(GetToken("a", " ", 1, out));
  EXPECT_EQ(out, "kept");
  // The work buffer holds 1023 bytes: a token beyond it does not exist.
  const std::string longText = std::string(1022, 'x') + " y z";
  // The 1022 x's and the space fill the 1023 bytes, so "y" is already cut off.
  EXPECT_EQ(GetToken(longText, " ", 1), "");
  EXPECT_EQ(GetToken(std::string(5000, 'q'), " ", 0).size(), 1023u);

  std::vector<std::string> list = {"old"};
  // The limit stops the split after three of the four tokens, and the old content of the list is
  // replaced, not extended.
  EXPECT_EQ(SplitTokens("1, 6, 0, 1", " ,", list, 3), 3);
  EXPECT_EQ(list, (std::vector<std::string>{"1", "6", "0"}));
  EXPECT_EQ(SplitTokens("", " ,", list, 3), 0);
  EXPECT_TRUE(list.empty());

  // Splitting agrees with asking for each token in turn, the cut at 1023 bytes included.
  for (const std::string& text : {std::string(",,a,,b c,"), std::string("one"), std::string(" , "),
                                  std::string(1020, 'x') + " yy zz", std::string(",(x)\"y\" z")}) {
    // The text with 1020 x's is cut right after "yy" (1020 + 1 + 2 = 1023), so "zz" must be
    // missing from both results.
    for (int max : {0, 1, 2, 20}) {
      std::vector<std::string> expected;
      std::string token;
      // The count so far is the index to ask for next, so the loop ends at the limit or at the
      // first token that does not exist.
      while (static_cast<int>(expected.size()) < max && GetToken(text, " ,()\"", static_cast<int>(expected.size()), token)) {
        expected.push_back(token);
      }
      EXPECT_EQ(SplitTokens(text, " ,()\"", list, max), static_cast<int>(expected.size())) << text << " " << max;
      EXPECT_EQ(list, expected) << text << " " << max;
    }
  }
}

TEST(Profile, NumbersIntsAndTheTempFolder) {
  testing_support::TestGame game(
      "[System]\r\nA=\r\nB=abc\r\nC=-12x\r\nD=+7\r\n[Directory]\r\nTmp=D:\\tmp\r\n");
  // An empty value falls back to the default, but text without digits gives 0. Conversion stops at
  // the first character that does not fit, so "-12x" is -12.
  EXPECT_EQ(ProfileNumber("System", "A", 15), 15);
  EXPECT_EQ(ProfileNumber("System", "B", 15), 0);
  EXPECT_EQ(ProfileNumber("System", "C", 15), -12);
  EXPECT_EQ(ProfileNumber("System", "D", 15), 7);
  EXPECT_EQ(ProfileNumber("System", "missing", 15), 15);
  EXPECT_EQ(ProfileInt("System", "B", 4), 0);
  EXPECT_EQ(TempDirectory(), "D:\\tmp\\");
  EXPECT_EQ(ProfilePath(), game.folder.engine() + "Orvex.cfg");
  // Comes after the lookups because it replaces the profile path. 400 bytes are cut to 259.
  SetProfilePath(std::string(400, 'p'));
  EXPECT_EQ(ProfilePath().size(), 259u);
}

TEST(Machine, VersionAndCpu) {
  EXPECT_EQ(VersionNumber(2), "0.1");
  EXPECT_EQ(VersionNumber(3), ORVEX_VERSION);
  CpuInfo info;
  const int r = GetCpuInfo(&info);
#if defined(__x86_64__)
  // Every x86-64 processor has MMX, so these results can be fixed; on other machines only the size
  // field is checked.
  EXPECT_EQ(r, 0);
  EXPECT_GE(info.maxFunction, 1);
  EXPECT_EQ(info.mmx, 1);
  EXPECT_TRUE(HasMmx());
#else
  (void)r;
#endif
  EXPECT_EQ(info.size, 56);
}

// PumpWait dispatches paint messages and the activation and moves the system hands over, and
// drops the rest, for as long as the wait lasts.
TEST(Machine, PumpWaitPaintsAndDiscards) {
  testing_support::TestGame game;
  struct Counter : platform::Window {
    using platform::Window::Window;
    platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM, platform::LPARAM) override {
      (msg == platform::WM_LBUTTONDOWN || msg == platform::WM_KEYDOWN || msg == platform::WM_TIMER ? dropped : dispatched)
          .push_back(msg);
      return 0;
    }
    std::vector<std::uint32_t> dispatched, dropped;
  } w(game.backend.queue());
  for (const std::uint32_t msg : {platform::WM_PAINT, platform::WM_LBUTTONDOWN, platform::WM_ACTIVATEAPP,
                                  platform::WM_KEYDOWN, platform::WM_MOVE, platform::WM_PAINT})
    w.PostMessage(msg, 1);
  w.SetTimer(1, 10);
  const std::int64_t start = game.backend.clock().NowMicros();
  PumpWait(game.backend.queue(), 100);
  EXPECT_GT(game.backend.clock().NowMicros() - start, 100'000);
  EXPECT_EQ(w.dispatched, (std::vector<std::uint32_t>{platform::WM_PAINT, platform::WM_ACTIVATEAPP, platform::WM_MOVE,
                                                      platform::WM_PAINT}));
  EXPECT_EQ(w.dropped, std::vector<std::uint32_t>{});
  EXPECT_EQ(game.backend.queue().PumpPending(), 0u);
}

TEST(Machine, CopyFileDataCopiesFromTheCurrentPosition) {
  testing_support::TempFolder dir;
  dir.Write("src", std::string(3000, 'a') + "tail");
  platform::FilePtr in = platform::OpenFile(dir.engine() + "src", "rb");
  platform::FilePtr out = platform::OpenFile(dir.engine() + "dst", "wb");
  std::fseek(in.get(), 3000, SEEK_SET);
  EXPECT_TRUE(CopyFileData(in.get(), out.get()));
  // Closes the file so that buffered bytes are written before it is read back.
  out.reset();
  EXPECT_EQ(dir.Read("dst"), "tail");
}

}  // namespace
