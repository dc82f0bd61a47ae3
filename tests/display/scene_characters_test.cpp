// Scene operations: characters and their placement, costumes, backgrounds, event pictures, fades,
// and the scene record of the save files.
#include <cstring>

#include "common/sjis.h"
#include "display/imagefiles.h"
#include "displaytest.h"
#include "savedata/archive.h"
#include "videocontrollertest.h"

namespace {

using Px = std::array<std::uint8_t, 3>;

// Runs the scene operations of the controller vc on small pictures written into a game folder.
// SetUp writes one background and four character pictures and shows the background, so a test
// starts with the room composed in work picture 1 and nobody on screen. Tests then call the scene
// operations and compare return codes, the character list and single pixels of the work pictures
// or the screen. The record tests pass the scene through an archive writer and reader, into a
// second controller or back into the same one.
class SceneTest : public display_test::DisplayWindowTest {
 protected:
  // The chr, bg and ev folders named here are the ones the tests write their pictures into, so the
  // two must change together.
  SceneTest()
      : DisplayWindowTest("[Graphics]\r\nDir=data\r\nCharacterDir=chr\r\nBGDir=bg\r\nEventDir=ev\r\n[Debug]\r\nDebugMode=1\r\n") {}

  // The picture goes over the empty file made first, and over an earlier picture of the same name.
  // A failed ASSERT leaves only this helper; the calling test runs on.
  void Write(std::string_view relative, const CDib& dib) {
    game.folder.Write(relative, "");
    ASSERT_EQ(WritePictureFile(dib, game.folder.engine() + std::string(relative), PictureFileFormat::Png), 0);
  }
  // A 100x200 character: green key around a body of one colour.
  static CDib Body(std::uint8_t shade) {
    return display_test::MakePicture(100, 200, [shade](int x, int) { return x < 10 ? Px{0, 255, 0} : Px{shade, shade, shade}; });
  }
  void SetUp() override {
    DisplayWindowTest::SetUp();
    Write("bg/room.png", display_test::Solid(640, 480, 30, 40, 50));
    // Each picture has its own shade, so one pixel tells which character and pose was drawn.
    Write("chr/a/uniform/smile.png", Body(100));
    Write("chr/a/uniform/angry.png", Body(101));
    Write("chr/b/coat/smile.png", Body(110));
    Write("chr/c/coat/smile.png", Body(120));
    // Comes last because it loads the room.png written above.
    ASSERT_EQ(vc.ShowBackground("room", ""), 0);
  }
  // Keeps the list order, so one comparison checks who is shown, in which order and at which
  // centre.
  std::vector<std::pair<std::string, int>> OnScreen() const {
    std::vector<std::pair<std::string, int>> out;
    for (const CSceneCharacter& c : vc.characters()) out.emplace_back(c.name, c.centreX);
    return out;
  }
  using Layout = std::vector<std::pair<std::string, int>>;
};

}  // namespace

// One character stands at 320, the middle of 640; two stand at 160 and 480. A third pushes out the
// one that has been there longest, and the one that stays moves to the left place.
TEST_F(SceneTest, ThreeCharactersLeaveTheSecondAndThirdAndTheFirstsCostume) {
  EXPECT_EQ(vc.ShowCharacter("a", "smile", "uniform", ""), 0);
  EXPECT_EQ(OnScreen(), (Layout{{"A", 320}}));
  EXPECT_EQ(vc.ShowCharacter("b", "smile", "coat", ""), 0);
  EXPECT_EQ(OnScreen(), (Layout{{"A", 160}, {"B", 480}}));
  // Blanks around the name are dropped and it is stored in capitals, so this is C.
  EXPECT_EQ(vc.ShowCharacter(" c ", "smile", "coat", ""), 0);
  EXPECT_EQ(OnScreen(), (Layout{{"B", 160}, {"C", 480}}));
  // A is gone; the costume memory still dresses it.
  EXPECT_EQ(vc.ShowCharacter("a", "smile", "", ""), 0);
  EXPECT_EQ(OnScreen(), (Layout{{"C", 160}, {"A", 480}}));
  EXPECT_EQ(vc.characters()[1].costume, "UNIFORM");
  // One entry for each character: showing A again adds none, and leaving the screen removes none.
  EXPECT_EQ(vc.costumeMemory().size(), 3u);
  // Work picture 1 is the background with both bodies on the bottom edge.
  const CDib& work1 = vc.Picture(CVideoController::SLOT_WORK1);
  EXPECT_EQ(display_test::PixelAt(work1, 160, 479), (Px{120, 120, 120}));
  // A body 200 high on a 480 high picture starts at row 480 - 200 = 280, so row 279 below still
  // shows the room.
  EXPECT_EQ(display_test::PixelAt(work1, 480, 280), (Px{100, 100, 100}));
  EXPECT_EQ(display_test::PixelAt(work1, 480, 279), (Px{30, 40, 50}));
  // A picture 100 wide centred at 160 starts at 160 - 50 = 110, so its ten key columns cover 110
  // to 119.
  EXPECT_EQ(display_test::PixelAt(work1, 115, 479), (Px{30, 40, 50}));  // the key column
}

TEST_F(SceneTest, NewPoseKeepsCostumeAndPlace) {
  vc.ShowCharacter("a", "smile", "uniform", "");
  vc.ShowCharacter("b", "smile", "coat", "");
  // The empty costume is filled from memory, and a character already on screen is replaced in its
  // place instead of being added at the end.
  EXPECT_EQ(vc.ShowCharacter("a", "angry", "", ""), 0);
  EXPECT_EQ(OnScreen(), (Layout{{"A", 160}, {"B", 480}}));
  EXPECT_EQ(vc.characters()[0].pose, "ANGRY");
  EXPECT_EQ(vc.characters()[0].costume, "UNIFORM");
  EXPECT_EQ(display_test::PixelAt(vc.Picture(CVideoController::SLOT_WORK1), 160, 479), (Px{101, 101, 101}));
}

TEST_F(SceneTest, RefusedAndMissingCharacters) {
  // No costume is passed and none is remembered for this name, which gives -10 rather than the -1
  // of a picture that fails to load.
  EXPECT_EQ(vc.ShowCharacter("a", "smile", "", ""), -10);
  EXPECT_TRUE(vc.characters().empty());
  vc.ShowCharacter("a", "smile", "uniform", "");
  // The failed newcomer takes no place: A stays at 320 instead of moving aside to 160.
  EXPECT_EQ(vc.ShowCharacter("b", "cry", "coat", ""), -1);
  EXPECT_EQ(OnScreen(), (Layout{{"A", 320}}));
  // A picture that cannot be loaded drops the character that was on screen too.
  EXPECT_EQ(vc.ShowCharacter("a", "cry", "", ""), -1);
  EXPECT_TRUE(vc.characters().empty());
  // The coat of b adds no entry, since its picture never loaded, while dropping a leaves the
  // uniform remembered.
  EXPECT_EQ(vc.costumeMemory().size(), 1u);
}

TEST_F(SceneTest, ClearingCharacters) {
  vc.ShowCharacter("a", "smile", "uniform", "");
  vc.ShowCharacter("b", "smile", "coat", "");
  // Unlike in ShowCharacter the blank is not trimmed, so this name matches nobody.
  EXPECT_EQ(vc.ClearCharacter("b ", ""), -1);  // compared as passed
  EXPECT_EQ(vc.ClearCharacter("A", ""), 0);
  // The one left moves back to the middle, and the work picture is composed anew, so the room
  // shows again where A and B stood.
  EXPECT_EQ(OnScreen(), (Layout{{"B", 320}}));
  EXPECT_EQ(display_test::PixelAt(vc.Picture(CVideoController::SLOT_WORK1), 160, 479), (Px{30, 40, 50}));
  EXPECT_EQ(vc.ClearAllCharacters(""), 0);
  EXPECT_TRUE(vc.characters().empty());
  EXPECT_EQ(display_test::PixelAt(vc.Picture(CVideoController::SLOT_WORK1), 320, 479), (Px{30, 40, 50}));
}

TEST_F(SceneTest, TransitionOnlyWithARegisteredEffect) {
  // An unknown effect name is no error, but the new scene is not brought to the screen, which
  // stays black.
  vc.ShowCharacter("a", "smile", "uniform", "NO_SUCH_EFFECT");
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 320, 479), (Px{0, 0, 0}));
  vc.ShowCharacter("a", "smile", "uniform", "orvex_def_wipe_stripe");
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 320, 479), (Px{100, 100, 100}));
  // The transition must reach the window surface as well as the controller's own screen picture.
  EXPECT_EQ(display_test::PixelAt(surface().Pixels(), 320, 479), (Px{100, 100, 100}));
  EXPECT_EQ(vc.sceneName(), "ROOM");
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_BACKGROUND);
}

TEST_F(SceneTest, EventPictureIsConvertedToTheScreensFormat) {
  CDib small;
  ASSERT_EQ(small.Create(320, 240, 8), 0);
  // The pixels are left as Create made them; the colour checks below rely on their being index 0.
  small.colorTable()[0] = {9, 8, 7, 0};
  Write("ev/ev01.png", small);
  vc.ShowCharacter("a", "smile", "uniform", "");
  EXPECT_EQ(vc.ShowEventCG(" ev01", ""), 0);
  const CDib& work2 = vc.Picture(CVideoController::SLOT_WORK2);
  // The event picture came in as 320x240 with 8 bits; work picture 2 keeps the screen's size and
  // depth.
  EXPECT_EQ(work2.width(), 640);
  EXPECT_EQ(work2.height(), 480);
  EXPECT_EQ(work2.bitsPerPixel(), 24);
  EXPECT_EQ(display_test::PixelAt(work2, 10, 10), (Px{9, 8, 7}));
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 10, 10), (Px{9, 8, 7}));
  // An event picture takes the whole scene, so the characters leave the list.
  EXPECT_TRUE(vc.characters().empty());
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_EVENT);
  EXPECT_EQ(vc.sceneName(), "EV01");
  // The log text is Shift-JIS, so the UTF-8 literal has to be converted before the search.
  EXPECT_NE(LogText().find(SjisFromUtf8("のDIBオブジェクトを変換")), std::string::npos);
  EXPECT_EQ(vc.ShowEventCG("missing", ""), -1);
  // A failed load leaves the name of the picture shown before.
  EXPECT_EQ(vc.sceneName(), "EV01");
}

// A w x h picture of `bpp` bits filled with one index (palette depths, entry 1 = `colour`) or
// one pixel value (16: grey 0x90 with alpha 0xFF; 32: `colour` opaque); a key column on the left.
CDib OfDepth(int w, int h, int bpp, Px colour) {
  CDib dib;
  EXPECT_EQ(dib.Create(w, h, bpp), 0);
  if (bpp <= 8) {
    dib.colorTable()[0] = {0, 255, 0, 0};
    dib.colorTable()[1] = {colour[0], colour[1], colour[2], 0};
    // Marks the whole colour table as used, not just the two entries set above.
    dib.header()->biClrUsed = dib.colorTableEntries();
  }
  for (int y = 0; y < h; ++y) {
    // Starting at 10 leaves columns 0 to 9 as Create made them; they hold the top-left pixel and
    // so become the key.
    for (int x = 10; x < w; ++x) {
      // Rows are stored bottom up: with h = 480, row 0 of the picture is row 479 in memory.
      std::uint8_t* row = dib.pixels() + dib.stride() * static_cast<std::uint32_t>(h - 1 - y);
      if (bpp <= 8) {
        // Pixels are packed from the high bits down, and index 1 is the lowest bit of a pixel's
        // field. For 2 bits and x = 10, bit is 20, so byte 2 is shifted by 8 - 2 - 4 = 2 and gains
        // the value 4.
        const int bit = x * bpp;
        row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | 1 << (8 - bpp - bit % 8));
      } else if (bpp == 16) {
        row[2 * x] = 0x90, row[2 * x + 1] = 0xFF;
      } else {
        row[4 * x] = colour[0], row[4 * x + 1] = colour[1], row[4 * x + 2] = colour[2], row[4 * x + 3] = 0xFF;
      }
    }
  }
  return dib;
}

// Backgrounds and characters of every depth the picture files hold are composed in their colours
// (written as PNG: 16 bits is grey with alpha); event pictures of other depths stay black.
TEST_F(SceneTest, BackgroundsAndCharactersOfEveryDepthShowTheirColours) {
  const Px colour{40, 80, 120};
  const CDib& scene = vc.Picture(CVideoController::SLOT_WORK1);  // the scene with its characters
  for (const int bpp : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(bpp);
    const Px expected = bpp == 16 ? Px{0x90, 0x90, 0x90} : colour;
    Write("bg/deep.png", OfDepth(640, 480, bpp, colour));
    ASSERT_EQ(vc.ShowBackground("deep", ""), 0);
    EXPECT_EQ(display_test::PixelAt(scene, 320, 100), expected);
    Write("bg/room.png", display_test::Solid(640, 480, 30, 40, 50));
    // The room must be back before the character is drawn, or the key column could not be told
    // from the deep background.
    ASSERT_EQ(vc.ShowBackground("room", ""), 0);
    Write("chr/d/coat/smile.png", OfDepth(100, 200, bpp, colour));
    ASSERT_EQ(vc.ShowCharacter("d", "smile", "coat", ""), 0);
    // The character stands centred at the bottom; its key column leaves the room showing. Alpha
    // pictures are blended, so an opaque pixel comes out at 255/256 of its value.
    const auto blended = [&](int i) { return static_cast<std::uint8_t>(bpp >= 16 ? expected[i] * 255 >> 8 : expected[i]); };
    // For the 32-bit picture 40 becomes 40 * 255 >> 8 = 39, and 80 and 120 become 79 and 119;
    // palette pictures are copied unchanged.
    EXPECT_EQ(display_test::PixelAt(scene, 320, 400), (Px{blended(0), blended(1), blended(2)}));
    // The picture starts at 320 - 50 = 270, so 275 lies in its key column.
    EXPECT_EQ(display_test::PixelAt(scene, 275, 400), (Px{30, 40, 50}));
    vc.ClearAllCharacters("");
  }
  Write("ev/deep.png", OfDepth(640, 480, 32, colour));
  // The result is 0 even though the 32-bit picture leaves the scene black, so success here does
  // not prove that pixels were drawn.
  ASSERT_EQ(vc.ShowEventCG("deep", ""), 0);
  EXPECT_EQ(display_test::PixelAt(scene, 320, 100), (Px{0, 0, 0}));
}

TEST_F(SceneTest, FadeOutTwiceDoesNothingTheSecondTime) {
  // Brings the composed room to the screen first, so that the fade has something to darken.
  vc.Flip();
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 5, 5), (Px{30, 40, 50}));
  const std::uint64_t frames = surface().presentCount();
  vc.FadeOut();
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_NONE);
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 5, 5), (Px{0, 0, 0}));
  const std::uint64_t afterFirst = surface().presentCount();
  EXPECT_GT(afterFirst, frames);
  vc.FadeOut();
  // With the scene already at SCENE_NONE, the second call must not present a single frame. A fade
  // to white from that state still runs.
  EXPECT_EQ(surface().presentCount(), afterFirst);
  vc.FadeOutWhite();
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_WHITE);
  EXPECT_EQ(display_test::PixelAt(vc.screen(), 5, 5), (Px{255, 255, 255}));
}

TEST_F(SceneTest, ResetForgetsCharactersAndCostumesButKeepsPictures) {
  vc.ShowCharacter("a", "smile", "uniform", "");
  // Mode and speed are moved off their usual values so that the checks below can see the reset
  // undo them.
  vc.SetOutputMode(CVideoController::OUTPUT_SLOW);
  vc.SetSpeedOverride(5, true);
  vc.ResetScene();
  EXPECT_TRUE(vc.characters().empty());
  EXPECT_TRUE(vc.costumeMemory().empty());
  EXPECT_EQ(vc.sceneName(), "");
  EXPECT_EQ(vc.sceneKind(), CVideoController::SCENE_BACKGROUND);
  EXPECT_EQ(vc.outputMode(), CVideoController::OUTPUT_NORMAL);
  EXPECT_EQ(vc.TickPeriod(), 30u);
  // Only the list is emptied; the body stays in the composed picture until something composes it
  // again.
  EXPECT_EQ(display_test::PixelAt(vc.Picture(CVideoController::SLOT_WORK1), 320, 479), (Px{100, 100, 100}));
}

TEST_F(SceneTest, SceneRecordRoundTrip) {
  vc.ShowCharacter("a", "smile", "uniform", "");
  vc.ShowCharacter("b", "smile", "coat", "");
  vc.ShowCharacter("c", "smile", "coat", "");
  vc.StartText("x", "NAME", 0, 7);
  RevealAll();
  CArchiveWriter writer;
  vc.SerializeScene(writer);
  const CDib composed = vc.Picture(CVideoController::SLOT_WORK1);

  // A fresh controller has no scene of its own, so whatever it shows below comes from the record.
  CVideoController restored{game.context()};
  ASSERT_EQ(restored.Create(processor), 1);
  CArchiveReader reader(writer.data());
  restored.SerializeScene(reader);
  // Reading must consume exactly what writing produced; a field added on one side only would show
  // here.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(restored.sceneName(), "ROOM");
  EXPECT_EQ(restored.sceneKind(), CVideoController::SCENE_BACKGROUND);
  ASSERT_EQ(restored.characters().size(), 2u);
  EXPECT_EQ(restored.characters()[0].name, "B");
  EXPECT_EQ(restored.characters()[1].centreX, 480);
  // The path is in capitals while the file was written in lower case, so finding it must not
  // depend on case.
  EXPECT_EQ(restored.characters()[1].picturePath, "chr\\C\\COAT\\SMILE.png");
  EXPECT_EQ(restored.costumeMemory().size(), 3u);
  EXPECT_EQ(restored.speakerName(), "NAME");
  const CDib& work1 = restored.Picture(CVideoController::SLOT_WORK1);
  ASSERT_EQ(work1.pixelSize(), composed.pixelSize());
  EXPECT_EQ(std::memcmp(work1.pixels(), composed.pixels(), composed.pixelSize()), 0);
  // The restored scene is on the screen at once, without a call to Flip.
  EXPECT_EQ(std::memcmp(restored.screen().pixels(), composed.pixels(), composed.pixelSize()), 0);

  // The record the save file holds, field by field.
  CArchiveReader fields(writer.data());
  // The order of these reads is the file format, so a change here means that existing saves read
  // differently.
  EXPECT_EQ(fields.ReadInt32(), 3);
  EXPECT_EQ(fields.ReadInt32(), 0);
  EXPECT_EQ(fields.ReadString(), "ROOM");
  const std::string tail = writer.data().substr(writer.data().size() - 8);
  // Two little-endian integers; the first is the 7 given to StartText. The explicit length 8 keeps
  // the zero bytes, at which a plain literal would end.
  EXPECT_EQ(tail, std::string("\x07\0\0\0\x02\0\0\0", 8));
}

TEST_F(SceneTest, DamagedSceneRecordChangesNothing) {
  vc.ShowCharacter("a", "smile", "uniform", "");
  CArchiveWriter writer;
  vc.SerializeScene(writer);
  // The cut falls in the last two integers, so the names and characters before it are still whole.
  // The record must be read to its end before anything is applied.
  const std::string cut = writer.data().substr(0, writer.data().size() - 5);
  // Adding B after saving makes a partial restore visible, since the record knows only A at 320.
  vc.ShowCharacter("b", "smile", "coat", "");
  CArchiveReader reader(cut);
  EXPECT_THROW(vc.SerializeScene(reader), CArchiveError);
  EXPECT_EQ(OnScreen(), (Layout{{"A", 160}, {"B", 480}}));
}

TEST_F(SceneTest, SavedNamesLeavingTheGameFolderAreRefused) {
  game.folder.Write("outside.png", "");
  // A real picture lies one level above bg, so the black result below comes from the refusal and
  // not from a missing file.
  Write("outside.png", display_test::Solid(640, 480, 1, 2, 3));
  vc.ShowCharacter("a", "smile", "uniform", "");
  SavedScene record;
  record.sceneName = "..\\OUTSIDE";
  record.characters.push_back({"..", "X", "..\\..", 0, 320});
  record.characters.push_back({"A", "SMILE", "UNIFORM", 0, 160});
  CArchiveWriter writer;
  record.Write(writer);
  CArchiveReader reader(writer.data());
  vc.SerializeScene(reader);
  EXPECT_EQ(display_test::PixelAt(vc.Picture(CVideoController::SLOT_WORK2), 5, 5), (Px{0, 0, 0}));
  // A refused character keeps its entry with an empty picture, and the one after it is still
  // loaded.
  ASSERT_EQ(vc.characters().size(), 2u);
  EXPECT_TRUE(vc.characters()[0].picture.IsEmpty());
  EXPECT_FALSE(vc.characters()[1].picture.IsEmpty());
  EXPECT_NE(LogText().find("refused"), std::string::npos);
}
