// The version box's content.
#include "display/versiondialog.h"

#include <png.h>
#include <zlib.h>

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

}  // namespace

platform::DialogContent VersionDialogContent(std::string_view gameName, const platform::Backend& backend) {
  std::string text = std::string("ORVEX ") + ORVEX_VERSION;
  // An empty game name adds no line, so the box shows no gap.
  if (!gameName.empty()) text += "\n" + std::string(gameName);
  text += std::string("\nBuild: ") + ORVEX_BUILD_TYPE + ", " + kCompiler + ", " + __DATE__;
  // zlib and libpng report the library loaded at run time; libpng ignores its argument, so null is
  // enough.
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
