// A CG room page of 12 thumbnails (each 640x480 event picture loaded, scaled to 133x100 and drawn,
// the window updated after each) against loading those 12 pictures alone, interleaved in the same
// run, with the display's picture cache off so every page decodes its files again. One path: the
// scaling and drawing are plain C++ and the decoding is libpng's (with whatever filters it
// vectorises itself); the processor offers no other path to these loops.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "display/imagefiles.h"
#include "display/videocontroller.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "scenario/namelist.h"
#include "scenario/silentdisplay.h"
#include "screens/screendispatcher.h"

#include "benchstats.h"

namespace {

constexpr int kPictures = 12;
constexpr double kLimit = 1.5;

// A picture with fine noise over gradients, so it compresses and decodes as a drawn scene does.
CDib EventPicture(unsigned seed) {
  CDib dib;
  dib.Create(640, 480, 24);
  std::minstd_rand random(seed);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
      const int n = static_cast<int>(random() % 7);
      p[0] = static_cast<std::uint8_t>((x + n) / 3);
      p[1] = static_cast<std::uint8_t>((y * 2 + n) / 4);
      p[2] = static_cast<std::uint8_t>((x * y / 700 + n) & 0xFF);
    }
  }
  return dib;
}

// A game folder with twelve seen event pictures of one heroine and a display on the null backend.
class Room {
 public:
  Room() {
    std::filesystem::create_directories(folder_ / "graphics" / "other");
    std::ofstream(folder_ / "Orvex.cfg") << "[Graphics]\r\nDir=graphics\r\n";
    const std::string root = platform::EnginePath(folder_.string()) + "\\";
    settings_ = std::make_unique<GameSettings>(root);
    settings_->ReadConfiguration();
    settings_->author.PictureCacheSize = 0;
    context_ = std::make_unique<EngineContext>(MakeEngineContext(*settings_, backend_));
    vc_ = std::make_unique<CVideoController>(*context_);
    screens_ = std::make_unique<CScreenDispatcher>(*context_, *vc_, processor_, userData_);
    WritePictureFile(EventPicture(1), root + "graphics\\other\\name_input.ogf", PictureFileFormat::Ogf);
    for (int i = 1; i <= kPictures; ++i) {
      WritePictureFile(EventPicture(static_cast<unsigned>(i) + 10), root + "graphics\\AMRI" + std::to_string(i) + ".ogf",
                       PictureFileFormat::Ogf);
      seen_.Add("AMRI" + std::to_string(i));
    }
    vc_->Create(processor_);
    screens_->SetSeenCGList(&seen_);
    vc_->SendMessage(WM_VC_SET_PHASE, SP_PHASE_ALBUM_CGMODE);
    vc_->PostMessage(platform::WM_COMMAND, CScreenDispatcher::CMD_CG_HEROINE_FIRST);
    backend_.queue().PumpPending();
  }
  ~Room() {
    vc_->DestroyWindow();
    std::filesystem::remove_all(folder_);
  }
  void DrawPage() { screens_->ShowCgPage(0, 0); }
  void LoadAlone() {
    CDib picture;
    for (const std::string& name : seen_.names) {
      vc_->LoadPicture(picture, vc_->FindPictureFile(name, CVideoController::PICTURE_EVENT));
      benchmark::DoNotOptimize(picture.pixels());
    }
  }
  std::size_t listed() const { return screens_->cgList().size(); }

 private:
  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "orvex-bench-album";
  platform::NullBackend backend_;
  std::unique_ptr<GameSettings> settings_;
  std::unique_ptr<EngineContext> context_;
  platform::Window processor_{backend_.queue()};
  std::unique_ptr<CVideoController> vc_;
  CSilentUserData userData_;
  std::unique_ptr<CScreenDispatcher> screens_;
  CNameList seen_{true};
};

Room& TheRoom() {
  static Room room;
  return room;
}

void BM_CgPage(benchmark::State& state) {
  Room& room = TheRoom();
  if (room.listed() != kPictures) state.SkipWithError("the heroine's list is not the twelve pictures");
  room.DrawPage();  // warm: the files in the system's cache
  for (auto _ : state) room.DrawPage();
}

void BM_LoadTwelve(benchmark::State& state) {
  Room& room = TheRoom();
  room.LoadAlone();
  for (auto _ : state) room.LoadAlone();
}

}  // namespace

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_CgPage)->Apply(Configure);
BENCHMARK(BM_LoadTwelve)->Apply(Configure);

int main(int argc, char** argv) {
  bench::RatioReporter reporter({{"BM_CgPage", "BM_LoadTwelve", kLimit}});
  return bench::RunInterleaved(argc, argv, &reporter);
}
