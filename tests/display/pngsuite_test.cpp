// The PngSuite conformance set: every valid picture loads with the depth its kind gives, as PNG,
// as OGF and (the BMP copies) as BMP; every damaged one is refused without a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/dib.h"
#include "displaytest.h"
#include "platform/filesystem.h"
#include "support/testgame.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(ORVEX_TESTDATA) / "pngsuite";

std::vector<fs::path> Files(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// PngSuite names say the colour type (5th character) and bit depth (7th and 8th).
int ExpectedBpp(const std::string& name, bool ogf) {
  const int colorType = name[4] - '0';
  const int depth = std::stoi(name.substr(6, 2));
  switch (colorType) {
    case 2: return 24;
    case 4: return 16;
    case 6: return 32;
    default: return depth == 16 ? (ogf && colorType == 0 ? 16 : 8) : depth;
  }
}

bool Damaged(const std::string& name) { return name[0] == 'x'; }
// Damaged only in the signature, which an OGF reader skips unread (xcrn turns its line feeds into
// carriage returns, and only the signature has any).
bool DamagedSignatureOnly(const std::string& name) { return name.rfind("xs", 0) == 0 || name == "xcrn0g04.png"; }

class PngSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSuite / "png")) GTEST_SKIP() << "PngSuite not found under " << kSuite;
  }
};

}  // namespace

TEST_F(PngSuite, PngFiles) {
  const auto files = Files(kSuite / "png", ".png");
  ASSERT_GT(files.size(), 150u);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    CDib dib;
    const int result = dib.LoadPng(platform::EnginePath(file.string()));
    if (Damaged(name)) {
      EXPECT_EQ(result, -2) << name;
      EXPECT_TRUE(dib.IsEmpty()) << name;
      continue;
    }
    ASSERT_EQ(result, 0) << name;
    EXPECT_EQ(dib.bitsPerPixel(), ExpectedBpp(name, false)) << name;
    EXPECT_TRUE(dib.HasWholeRows()) << name;
  }
}

TEST_F(PngSuite, TheSameStreamsAsOgfFiles) {
  testing_support::TempFolder folder;
  for (const fs::path& file : Files(kSuite / "png", ".png")) {
    const std::string name = file.filename().string();
    std::string bytes = ReadBytes(file);
    if (bytes.size() < 8) continue;
    bytes.replace(0, 8, display_test::kOgfSignatureText);
    folder.Write(name + ".OGF", bytes);
    CDib dib;
    const int result = dib.LoadOgf(folder.engine() + name + ".OGF");
    if (Damaged(name) && !DamagedSignatureOnly(name)) {
      EXPECT_EQ(result, -2) << name;
      continue;
    }
    ASSERT_EQ(result, 0) << name;
    EXPECT_EQ(dib.bitsPerPixel(), ExpectedBpp(name, true)) << name;
    EXPECT_EQ(dib.offsetX(), 0) << name;
  }
}

TEST_F(PngSuite, BmpCopiesLoadAndShowThePngColours) {
  const auto files = Files(kSuite / "bmp", ".bmp");
  if (files.empty()) GTEST_SKIP() << "no BMP copies under " << kSuite / "bmp";
  int compared = 0;
  for (const fs::path& file : files) {
    const std::string name = file.stem().string();
    CDib bmp;
    ASSERT_EQ(bmp.LoadBmp(platform::EnginePath(file.string())), 0) << name;
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bmp.bitsPerPixel(), static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8) << name;
    // Opaque 8-bit colour pictures are the same pixels in both files, whatever the BMP depth.
    if (name.size() != 8 || name.substr(4) != "2c08" || name[0] == 'g') continue;
    CDib png;
    ASSERT_EQ(png.LoadPng(platform::EnginePath((kSuite / "png" / (name + ".png")).string())), 0) << name;
    ASSERT_EQ(bmp.width(), png.width());
    for (int y = 0; y < png.height(); ++y) {
      for (int x = 0; x < png.width(); ++x) {
        const std::uint8_t* p = png.pixels() + png.PixelOffset(x, y);
        const std::uint8_t* b = bmp.pixels() + bmp.PixelOffset(x, y);
        ASSERT_TRUE(std::equal(p, p + 3, b)) << name << " at " << x << "," << y;
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}
