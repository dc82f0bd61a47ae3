// orvex-demo-generate OUT_DIR SRC_DIR: paints, synthesises and converts the bundled demo game.
//
// Writes every picture, the opening movie and every piece of music into OUT_DIR, the track list and the another stories'
// files converted to Shift-JIS, and Orvex.cfg (converted likewise) when OUT_DIR has none or its
// source changed, so a player's preferences survive a rebuild. The scripts are packed by orvex-pack afterwards.
#include <cstdio>
#include <filesystem>
#include <string>

#include "artwork.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "gamefiles.h"
#include "movie.h"
#include "music.h"
#include "platform/filesystem.h"

namespace fs = std::filesystem;

namespace {

// A UTF-8 source file of ours as the Shift-JIS bytes the engine reads.
bool ConvertText(const fs::path& from, const fs::path& to) {
  const std::optional<std::string> sjis = ReadAsShiftJis(from, "orvex-demo-generate");
  return sjis && WriteBytes(to, *sjis);
}

// A game folder's Orvex.cfg written after its source holds the player's preferences; a source
// edited since then is the demo changing, and replaces it.
bool ConfigurationIsCurrent(const fs::path& source, const fs::path& game) {
  std::error_code ec;
  const auto gameTime = fs::last_write_time(game, ec);
  return !ec && gameTime >= fs::last_write_time(source, ec) && !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: orvex-demo-generate OUT_DIR SRC_DIR\n", stderr);
    return 2;
  }
  const fs::path out = argv[1], src = argv[2];
  for (Artwork& art : DemoArtwork()) {
    const fs::path path = out / art.path;
    fs::create_directories(path.parent_path());
    CDib dib;
    art.canvas.ToDib(dib, art.bitsPerPixel);
    const int result = WritePictureFile(dib, platform::EnginePath(path.string()),
                                        art.ogf ? PictureFileFormat::Ogf : PictureFileFormat::Png);
    if (result != 0) {
      std::fprintf(stderr, "orvex-demo-generate: cannot write %s (%d)\n", path.c_str(), result);
      return 1;
    }
  }
  std::string why;
  if (!WriteOpeningMovie((out / "graphics/open.mpg").string(), &why)) {
    std::fprintf(stderr, "orvex-demo-generate: cannot write the opening movie: %s\n", why.c_str());
    return 1;
  }
  fs::create_directories(out / "scenario");
  bool ok = WriteBytes(out / "sound/bgm01.wav", MorningWave()) && WriteBytes(out / "sound/bgm02.mid", EveningMidi()) &&
            (ConfigurationIsCurrent(src / "Orvex.cfg", out / "Orvex.cfg") ||
             ConvertText(src / "Orvex.cfg", out / "Orvex.cfg"));
  ok = ok && ConvertText(src / "tracks.txt", out / "sound/tracks.txt");
  // Each another story's catalogue file and comment, beside the scripts orvex-pack writes there.
  std::error_code ec;
  for (const fs::directory_entry& story : fs::directory_iterator(src / "another", ec)) {
    if (!story.is_directory()) continue;
    const fs::path folder = fs::path("another") / story.path().filename();
    fs::create_directories(out / folder / "scenario");
    for (const char* name : {"Another.cfg", "comment.txt"}) {
      if (fs::exists(src / folder / name)) ok = ok && ConvertText(src / folder / name, out / folder / name);
    }
  }
  ok = ok && !ec;
  if (!ok) {
    std::fprintf(stderr, "orvex-demo-generate: cannot write the game folder %s\n", out.c_str());
    return 1;
  }
  return 0;
}
