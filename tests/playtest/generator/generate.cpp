// orvex-playtest-generate OUT_DIR SRC_DIR DEMO_DIR: makes the play-test game folder.
//
// The play-test game is a second small game written from the description of the script
// language alone. Its scripts and settings (UTF-8 in SRC_DIR) are written in Shift-JIS, the first
// scenario packed into a container and the others left as plain text; its pictures are painted
// here, labelled so that a screenshot says what is shown; the system screens' pictures are the
// demo game's (DEMO_DIR), and so is its music.
#include <cstdio>
#include <filesystem>
#include <string>

#include "canvas.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "gamefiles.h"
#include "music.h"
#include "platform/filesystem.h"
#include "scenario/scenariofiles.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
  const char* path;  // relative to the game folder
  int width, height, bitsPerPixel;
  std::uint32_t colour;
  const char* label;
};

// Backgrounds and event pictures: a gradient with the picture's name on it. BREL02 is smaller
// than the screen, so showing it takes the size conversion.
const Picture kScenes[] = {
    {"graphics/bg/bg_classroom.png", 640, 480, 24, 0x8FB8DE, "CLASSROOM"},
    {"graphics/bg/BG_HALLWAY.ogf", 640, 480, 24, 0xC8B89A, "HALLWAY"},
    {"graphics/bg/bg_roof.png", 640, 480, 24, 0xF2A65A, "ROOF"},
    {"graphics/event/amri01_a.png", 640, 480, 24, 0xE8707A, "AMRI01 A"},
    {"graphics/event/amri01_b.png", 640, 480, 24, 0xD05080, "AMRI01 B"},
    {"graphics/event/amri01.png", 640, 480, 24, 0xB04070, "AMRI01"},
    {"graphics/event/AMRI02.ogf", 640, 480, 24, 0xF08040, "AMRI02"},
    {"graphics/event/f4.png", 640, 480, 24, 0x6040A0, "F4"},
    {"graphics/event/brel01.png", 640, 480, 24, 0x305070, "BREL01"},
    {"graphics/event/brel02.png", 320, 240, 24, 0x407050, "BREL02"},
    {"another/yuki/graphics/bg_snow.png", 640, 480, 24, 0xE0E8F0, "SNOW"},
    {"another/yuki/graphics/amri03.png", 640, 480, 24, 0xA0B0D0, "AMRI03"},
};

// Characters: a figure on a clear ground. The 32-bit ones are cut out by alpha; the 24-bit ones
// stand on pure green, the colour key.
const Picture kCharacters[] = {
    {"graphics/chara/misaki/uniform/normal.png", 300, 420, 32, 0x2050C0, "M NORMAL"},
    {"graphics/chara/misaki/uniform/smile.png", 300, 420, 32, 0x2050C0, "M SMILE"},
    {"graphics/chara/misaki/casual/normal.png", 300, 420, 32, 0xE06090, "M CASUAL"},
    {"graphics/chara/misaki/casual/smile.png", 300, 420, 32, 0xE06090, "M CASUAL SMILE"},
    {"graphics/chara/hinata/uniform/normal.png", 280, 440, 24, 0x203040, "H NORMAL"},
    {"graphics/chara/hinata/uniform/angry.png", 280, 440, 24, 0x802020, "H ANGRY"},
    {"graphics/chara/SENSEI/SUIT/NORMAL.ogf", 260, 460, 24, 0x505050, "SENSEI"},
};

Canvas Scene(const Picture& p) {
  Canvas c(p.width, p.height);
  c.VerticalGradient(Hex(p.colour), Mix(Hex(p.colour), Hex(0x000000), 0.5f));
  const float scale = p.width >= 640 ? 8 : 4;
  c.Text(p.label, (p.width - Canvas::TextWidth(p.label, scale)) / 2, p.height / 6.0f, scale, Hex(0xFFFFFF));
  return c;
}

Canvas Character(const Picture& p) {
  Canvas c(p.width, p.height);
  if (p.bitsPerPixel == 24) c.FillRect(0, 0, static_cast<float>(p.width), static_cast<float>(p.height), Hex(0x00FF00));
  const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
  c.FillEllipse(w / 2, h * 0.18f, w * 0.22f, h * 0.14f, Hex(0xF5D0B0));
  c.FillRect(w * 0.2f, h * 0.32f, w * 0.8f, h, Hex(p.colour), 1, 20);
  c.Text(p.label, (w - Canvas::TextWidth(p.label, 3)) / 2, h * 0.6f, 3, Hex(0xFFFFFF));
  return c;
}

bool WritePicture(const fs::path& out, const Picture& p, const Canvas& canvas) {
  const fs::path path = out / p.path;
  fs::create_directories(path.parent_path());
  CDib dib;
  canvas.ToDib(dib, p.bitsPerPixel);
  const PictureFileFormat format = path.extension() == ".ogf" ? PictureFileFormat::Ogf : PictureFileFormat::Png;
  if (WritePictureFile(dib, platform::EnginePath(path.string()), format) == 0) return true;
  std::fprintf(stderr, "orvex-playtest-generate: cannot write %s\n", path.c_str());
  return false;
}

// A UTF-8 source as the Shift-JIS bytes the engine reads: packed into a container when `to`
// names a .OLS file, else as plain text.
bool WriteText(const fs::path& from, const fs::path& to) {
  const std::optional<std::string> sjis = ReadAsShiftJis(from, "orvex-playtest-generate");
  if (!sjis) return false;
  if (to.extension() != ".OLS") return WriteBytes(to, *sjis);
  platform::FilePtr text(std::tmpfile());
  platform::FilePtr container(std::fopen(to.c_str(), "wb"));
  if (!text || !container || std::fwrite(sjis->data(), 1, sjis->size(), text.get()) != sjis->size()) return false;
  std::rewind(text.get());
  return WriteContainer(text.get(), container.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: orvex-playtest-generate OUT_DIR SRC_DIR DEMO_DIR\n", stderr);
    return 2;
  }
  const fs::path out = argv[1], src = argv[2], demo = argv[3];
  fs::remove_all(out);
  for (const Picture& p : kScenes) {
    if (!WritePicture(out, p, Scene(p))) return 1;
  }
  for (const Picture& p : kCharacters) {
    if (!WritePicture(out, p, Character(p))) return 1;
  }
  std::error_code ec;
  fs::copy(demo / "graphics/other", out / "graphics/other", fs::copy_options::recursive, ec);
  for (const char* plain : {"graphics/black.ogf", "graphics/white.ogf"}) {
    if (!ec) fs::copy_file(demo / plain, out / plain, ec);
  }
  if (ec) {
    std::fprintf(stderr, "orvex-playtest-generate: cannot copy the demo's system pictures: %s\n", ec.message().c_str());
    return 1;
  }
  bool ok = WriteBytes(out / "sound/bgm_morning.wav", MorningWave()) &&
            WriteBytes(out / "sound/bgm_evening.mid", EveningMidi());
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!ok) break;
    if (!entry.is_regular_file()) continue;
    fs::path to = out / fs::relative(entry.path(), src);
    if (to.filename() == "tracks.txt") to = out / "sound/tracks.txt";
    if (to.filename() == "opening.txt") to.replace_filename("OPENING.OLS");
    fs::create_directories(to.parent_path());
    ok = WriteText(entry.path(), to);
  }
  if (!ok) std::fputs("orvex-playtest-generate: cannot write the game's texts\n", stderr);
  return ok ? 0 : 1;
}
