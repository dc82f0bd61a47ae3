// orvex-ogf: PNG to OGF with a placement and back, --info, and damaged input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "display/dib.h"
#include "display/imagefiles.h"
#include "displaytest.h"
#include "platform/filesystem.h"
#include "support/testgame.h"

namespace {

// Runs the orvex-ogf program as a separate process and judges it by exit status, printed text and
// the files it leaves. Tool carries a command line through the shell and returns status and text
// together, and the fixture supplies the folder whose paths go into those commands. One test takes
// a picture to OGF and back to PNG; the other feeds bad input and then looks for leftover output.
struct ToolRun {
  int status;
  std::string output;
};

// Runs the tool with a shell command line; stderr is folded into the output.
ToolRun Tool(const std::string& arguments) {
  const std::string command = std::string(ORVEX_BINARY_DIR) + "/orvex-ogf " + arguments + " 2>&1";
  // A failed popen returns this -1, which no exit code (0 to 255) can equal.
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  // pclose returns a wait status, so the exit code must be unpacked; a child that did not exit
  // normally gives -1.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class OrvexOgf : public ::testing::Test {
 protected:
  std::string Native(std::string_view name) const { return folder.native() + "/" + std::string(name); }
  testing_support::TempFolder folder;
};

}  // namespace

TEST_F(OrvexOgf, RoundTripKeepsPixelsAndPlacement) {
  // The largest values are 36 * 5 = 180 and 10 * 9 = 90, so nothing wraps and a shifted or flipped
  // copy cannot compare equal.
  const CDib picture = display_test::MakePicture(37, 11, [](int x, int y) {
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 9), 77};
  });
  ASSERT_EQ(WritePictureFile(picture, platform::EnginePath(Native("in.png")), PictureFileFormat::Png), 0);
  ToolRun run = Tool("--pos 12,345 " + Native("in.png") + " " + Native("CHR.OGF"));
  ASSERT_EQ(run.status, 0) << run.output;
  CDib ogf;
  ASSERT_EQ(ogf.LoadOgf(platform::EnginePath(Native("CHR.OGF"))), 0);
  EXPECT_EQ(ogf.offsetX(), 12);
  EXPECT_EQ(ogf.offsetY(), 345);
  // Sizes must agree first, because memcmp reads this many bytes from both.
  ASSERT_EQ(ogf.pixelSize(), picture.pixelSize());
  EXPECT_EQ(std::memcmp(ogf.pixels(), picture.pixels(), picture.pixelSize()), 0);

  run = Tool("--info " + Native("CHR.OGF"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("width=37 height=11 bpp=24 offset=12,345"), std::string::npos) << run.output;

  run = Tool("--to-png " + Native("CHR.OGF") + " " + Native("back.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  CDib back;
  ASSERT_EQ(back.LoadPng(platform::EnginePath(Native("back.png"))), 0);
  EXPECT_EQ(back.offsetX(), 12);
  EXPECT_EQ(back.offsetY(), 345);
  EXPECT_EQ(std::memcmp(back.pixels(), picture.pixels(), picture.pixelSize()), 0);
}

TEST_F(OrvexOgf, DamagedInputLeavesNoOutput) {
  const std::string png = std::string(display_test::kPngSignature) + display_test::SmallRgbStream();
  folder.Write("broken.png", png.substr(0, png.size() - 30));
  // The hex escape ends at the g, which is no hex digit, so it yields the single byte 1.
  folder.Write("broken.OGF", "OrvexGF\x01garbage");
  folder.Write("broken.bmp", "BM");
  struct Case {
    std::string arguments;
    int status;
    const char* output;
  };
  // Status 1 stands for bad files and 2 for bad arguments. The quotes keep the shell from
  // splitting the command at the semicolon.
  for (const Case& c : {Case{Native("broken.png") + " " + Native("out.OGF"), 1, "broken.png is damaged"},
                        Case{"--to-png " + Native("broken.OGF") + " " + Native("out.png"), 1, "broken.OGF is damaged"},
                        Case{"--info " + Native("broken.bmp"), 1, "broken.bmp is cut short"},
                        Case{Native("absent.png") + " " + Native("out.OGF"), 1, "cannot be opened"},
                        Case{"--pos '1;2' " + Native("broken.png") + " " + Native("out.OGF"), 2, "--pos wants X,Y"},
                        Case{"", 2, "usage:"}}) {
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
  }
  EXPECT_FALSE(folder.Exists("out.OGF"));
  EXPECT_FALSE(folder.Exists("out.png"));
  EXPECT_FALSE(folder.Exists("out.OGF~"));
}
