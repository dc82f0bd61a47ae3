// The version box's content.
#include "display/versiondialog.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/sjis.h"

namespace {

#if defined(__clang__)
// Gathers the program, build, game and library versions into one newline-separated text and wraps
// it in a dialog description with a single OK button.
constexpr const char* kCompiler = "clang " __clang_version__;
#elif defined(__GNUC__)
constexpr const char* kCompiler = "GCC " __VERSION__;
#else
constexpr const char* kCompiler = "an unknown compiler";
#endif

// The compiler's "Mmm dd yyyy" as yyyy-mm-dd, which reads the same everywhere.
std::string IsoDate(std::string_view date) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::size_t month = kMonths.find(date.substr(0, 3));
  if (date.size() != 11 || month == std::string_view::npos) return std::string(date);
  const int day = std::atoi(std::string(date.substr(4, 2)).c_str());
  char iso[32];
  std::snprintf(iso, sizeof iso, "%s-%02zu-%02d", std::string(date.substr(7, 4)).c_str(), month / 3 + 1, day);
  return iso;
}

}  // namespace

platform::DialogContent VersionDialogContent(std::string_view gameName, const platform::Backend& backend) {
  std::string text = std::string("ORVEX ") + ORVEX_VERSION;
  if (!gameName.empty()) text += "\n" + std::string(gameName);
  text += std::string("\nBuild: ") + ORVEX_BUILD_TYPE + ", " + kCompiler + ", " + IsoDate(__DATE__);
  text += std::string("\nzlib ") + zlibVersion() + ", libpng " + png_get_libpng_ver(nullptr);
  const std::string libraries = backend.LibraryVersions();
  if (!libraries.empty()) text += "\n" + libraries;
  platform::DialogContent content;
  content.caption = SJIS("バージョン情報");
  content.text = text;
  content.buttons = {{"OK", platform::IDOK}};
  content.escape = platform::IDOK;
  return content;
}
