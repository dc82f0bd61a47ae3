// The album: the choice of rooms, the CG room with its thumbnail pages and full view, and the
// music room.
#include <algorithm>

#include "common/log.h"
#include "common/sjis.h"
#include "display/videocontroller.h"
#include "scenario/namelist.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/processormessages.h"
#include "screens/cgroom.h"
#include "screens/screendispatcher.h"

namespace {

// Builds the album screens in the work pictures and wipes them in, then handles hovering, page
// turns and clicks in the CG room. Choosing a heroine fills cgList_ and resets page and selection;
// EnterCgPage then either draws the thumbnails or, after a full view, puts the saved page back.
// cgSelection_ decides between the two, so it has to be set before a request is posted. SLOT_WORK2
// keeps the page background without buttons, and the second buffer keeps the finished page while a
// picture covers it.
constexpr const char* kWipeGrid = "ORVEX_DEF_WIPE_GRID";
constexpr int kHeroineButtonY = 341;
constexpr int kHeroineButtonX[kCgCategories] = {5, 109, 213, 317, 421, 525};
constexpr int kHoverX = 170, kHoverY = 65;
constexpr int kThumbWidth = 133, kThumbHeight = 100;
// Cells repeat every 160 x 120 pixels but a thumbnail fills only 133 x 100 of that, which leaves
// gaps of 27 and 20 pixels. Drawing and click testing share these values and have to agree.
constexpr int kCellLeft = 10, kCellTop = 75, kCellStepX = 160, kCellStepY = 120;
constexpr int kColumns = 4, kRows = 3;

// File number and music number are separate fields because neither follows from the other: most
// pieces have number = nn - 1, but 26 and 27 have both the same.
struct MusicPiece {
  int nn;      // other\music_room\music_NN_off.ogf and _on.ogf
  int number;  // the music number it plays; the command is 1024 + number
  int x, y;
};
constexpr MusicPiece kMusicPieces[] = {
    {3, 2, 36, 145},   {4, 3, 181, 145},  {5, 4, 326, 145},  {6, 5, 471, 145},  {7, 6, 36, 185},   {8, 7, 181, 185},
    {9, 8, 326, 185},  {10, 9, 471, 185}, {11, 10, 36, 225}, {12, 11, 181, 225}, {13, 12, 326, 225}, {14, 13, 471, 225},
    {15, 14, 36, 265}, {18, 17, 181, 265}, {19, 18, 326, 265}, {20, 19, 471, 265}, {21, 20, 36, 305}, {22, 21, 181, 305},
    {23, 22, 326, 305}, {24, 23, 471, 305}, {25, 24, 36, 345}, {26, 26, 181, 345}, {27, 27, 326, 345}, {29, 28, 471, 345},
};

// The 133 x 100 nearest-neighbour thumbnail; pictures of other depths are made 24-bit first, as
// the scaling reads 24-bit pixels only.
bool Thumbnail(const CDib& picture, CDib& thumbnail) {
  if (picture.bitsPerPixel() == 24) return thumbnail.CreateScaled(picture, kThumbWidth, kThumbHeight) == 0;
  CDib converted;
  return converted.CreateAt24Bits(picture) == 0 && thumbnail.CreateScaled(converted, kThumbWidth, kThumbHeight) == 0;
}

}  // namespace

void CScreenDispatcher::LoadScreenPicture(int entry, const std::string& path) {
  CDib& picture = screenPictures_[static_cast<std::size_t>(entry)];
  // Emptied before loading and again on failure, so a failed load leaves an empty entry, which
  // ShowScreenPicture skips, and not the previous screen's picture.
  picture.Destroy();
  if (display_.LoadPicture(picture, path) != 0) picture.Destroy();
}

void CScreenDispatcher::ShowScreenPicture(int entry, int x, int y) {
  const CDib& picture = screenPictures_[static_cast<std::size_t>(entry)];
  if (picture.IsEmpty()) return;
  picture.Draw(display_.surface(), x, y);
  display_.surface().Present();
}

void CScreenDispatcher::OnButtonHilite(int id, bool lit) {
  if (display_.requestedPhase() == SP_PHASE_ANOTHER_SELECT) ShowAnotherStand(id, lit);
  if (display_.requestedPhase() == SP_PHASE_ALBUM_CGMODE && id >= CMD_CG_HEROINE_FIRST && id <= CMD_CG_HEROINE_LAST) {
    ShowScreenPicture(lit ? 1 + id - CMD_CG_HEROINE_FIRST : 0, kHoverX, kHoverY);
  }
}

void CScreenDispatcher::ShowAlbumChoice() {
  const std::string& dir = context_.author.GraphicsDir;
  buttons_.ClearButtons();
  LoadNextScreen(dir + "other\\name_input.ogf");
  // Copied before the buttons are baked in, so SLOT_WORK2 holds the bare background.
  display_.Picture(CVideoController::SLOT_WORK2).CopyFrom(display_.Picture(CVideoController::SLOT_WORK1));
  const std::string album = dir + "other\\album\\";
  buttons_.AddImageButton(CMD_ALBUM_CG, 0, 110, 150, album, "albumsel_cg_off.ogf", "albumsel_cg_on.ogf");
  buttons_.AddImageButton(CMD_ALBUM_MUSIC, 0, 110, 219, album, "albumsel_music_off.ogf", "albumsel_music_on.ogf");
  buttons_.BakeButtons(display_.Picture(CVideoController::SLOT_WORK1));
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}

void CScreenDispatcher::ShowCgRoom() {
  const std::string d = context_.author.GraphicsDir + "other\\cg_room\\";
  buttons_.ClearButtons();
  LoadScreenPicture(0, d + "cgmode_base.ogf");
  for (int c = 0; c < kCgCategories; ++c) {
    const std::string stem = CgHeroineStem(c);
    LoadScreenPicture(1 + c, d + "cgmode_" + stem + ".ogf");
    // FLAG_NOTIFY is set on these buttons only; OnButtonHilite handles exactly this range of ids
    // to swap the hover picture.
    buttons_.AddImageButton(CMD_CG_HEROINE_FIRST + c, ImageButton::FLAG_NOTIFY, kHeroineButtonX[c], kHeroineButtonY, d,
                            stem + "_off.ogf", stem + "_on.ogf");
  }
  LoadNextScreen(d + "cgroom_base.ogf");
  buttons_.BakeButtons(display_.Picture(CVideoController::SLOT_WORK1));
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}

// Bit 1 means there is a page before this one, bit 2 a page after it. With twelve to a page and 25
// pictures, page 0 gives 2, page 1 gives 3 and page 2 gives 1. Exactly twelve pictures give 0, as
// does an empty list.
int CScreenDispatcher::CgPageFlags() const {
  int flags = 0;
  if (cgPage_ > 0) flags |= 1;
  if (static_cast<std::size_t>(kCgPerPage) * static_cast<std::size_t>(cgPage_ + 1) < cgList_.size()) flags |= 2;
  return flags;
}

void CScreenDispatcher::ChooseHeroine(int category) {
  cgCategory_ = category;
  // Page and list must be set before CgPageFlags reads them below. The selection goes back to -1
  // so that EnterCgPage draws the new page instead of restoring an old one.
  cgPage_ = 0;
  cgSelection_ = -1;
  // Without a seen list the heroine's page still opens, just with no thumbnails.
  cgList_ = seenCGList_ ? BuildCgList(*seenCGList_, category) : std::vector<std::string>{};
  ShowCgPageFrame(category, CgPageFlags(), false);
  PostRequest(CMD_CG_HEROINE_FIRST + category);
}

void CScreenDispatcher::ShowCgPageFrame(int category, int flags, bool buttonsOnly) {
  const std::string d = context_.author.GraphicsDir + "other\\";
  buttons_.ClearButtons();
  if (flags & 1) buttons_.AddImageButton(CMD_CG_PAGE_BACK, 0, 350, 425, d, "back_off.ogf", "back_on.ogf");
  if (flags & 2) buttons_.AddImageButton(CMD_CG_PAGE_NEXT, 0, 480, 425, d, "next_off.ogf", "next_on.ogf");
  // With buttonsOnly the caller supplies the pixels itself: TurnCgPage redraws the page and
  // EnterCgPage has already restored it, so neither wants the background loaded or a wipe.
  if (buttonsOnly) return;
  CDib& next = display_.Picture(CVideoController::SLOT_WORK1);
  LoadNextScreen(d + "name_input.ogf");
  CDib banner;
  // A banner that cannot be loaded is left out and the page still appears.
  if (display_.LoadPicture(banner, d + "cg_room\\cgbanner_" + CgHeroineStem(category) + ".ogf") == 0) {
    next.DrawDib(banner, 113, 6);
  }
  // Taken after the banner but before the buttons: ShowCgPage starts each page from this copy and
  // bakes in whichever buttons that page has.
  display_.Picture(CVideoController::SLOT_WORK2).CopyFrom(next);
  buttons_.BakeButtons(next);
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}

void CScreenDispatcher::ShowCgPage(int, int page) {
  CDibSection& screen = display_.screen();
  screen.CopyPixelsFrom(display_.Picture(CVideoController::SLOT_WORK2));
  buttons_.BakeButtons(screen);
  CDib thumbnail;
  for (int k = 0; k < kCgPerPage; ++k) {
    const std::size_t index = static_cast<std::size_t>(kCgPerPage) * static_cast<std::size_t>(page) + static_cast<std::size_t>(k);
    CDib& picture = cgPagePictures_[static_cast<std::size_t>(k)];
    picture.Destroy();
    // Goes on instead of stopping, so the remaining cells are emptied too; otherwise a click on a
    // blank cell of a short last page would open a picture from the page before.
    if (index >= cgList_.size()) continue;
    const std::string& name = cgList_[index];
    const std::string path = display_.FindPictureFile(name, CVideoController::PICTURE_EVENT);
    if (display_.LoadPicture(picture, path) != 0 || !Thumbnail(picture, thumbnail)) {
      picture.Destroy();
      Log(SJIS("画像ファイル%sのロードに失敗しました。\n"), path.c_str());
      if (seenCGList_) {
        std::vector<std::string>& seen = seenCGList_->names;
        // The name leaves the seen list but stays in cgList_, so the cells after it keep their
        // index and this one stays blank. The next ChooseHeroine builds its list without it.
        seen.erase(std::remove(seen.begin(), seen.end(), name), seen.end());
      }
      continue;
    }
    // Cell k = 6 is column 2, row 1, and is drawn at x = 10 + 320 = 330, y = 75 + 120 = 195.
    screen.DrawDib(thumbnail, kCellLeft + kCellStepX * (k % kColumns), kCellTop + kCellStepY * (k / kColumns));
    display_.Repaint();
  }
  display_.Repaint();
}

void CScreenDispatcher::TurnCgPage(int step) {
  const int flags = CgPageFlags();
  // The flags vouch for one page in either direction only, so step has to be -1 or 1.
  if ((step < 0 && !(flags & 1)) || (step > 0 && !(flags & 2))) return;
  cgPage_ += step;
  // The flags are worked out anew for the new page, and the buttons must exist before ShowCgPage
  // bakes them into the screen.
  ShowCgPageFrame(cgCategory_, CgPageFlags(), true);
  ShowCgPage(cgCategory_, cgPage_);
}

void CScreenDispatcher::OnCgPageClick(int x, int y) {
  // Needed before the division, which rounds toward zero: x = 5 would otherwise give column 0.
  if (x < kCellLeft || y < kCellTop) return;
  const int column = (x - kCellLeft) / kCellStepX, row = (y - kCellTop) / kCellStepY;
  if (column >= kColumns || row >= kRows) return;
  // Drops clicks in the gaps between thumbnails. A click at (335, 200) is column 2, row 1, 5
  // pixels into the cell each way, so selection 6; x = 150 is 140 into column 0 and is ignored.
  if (x - kCellLeft - kCellStepX * column >= kThumbWidth || y - kCellTop - kCellStepY * row >= kThumbHeight) return;
  const int selection = column + kColumns * row;
  const std::size_t index = static_cast<std::size_t>(kCgPerPage) * static_cast<std::size_t>(cgPage_) + static_cast<std::size_t>(selection);
  // An empty cell (past the list, or a picture whose file is gone) has nothing to show.
  if (index >= cgList_.size() || cgPagePictures_[static_cast<std::size_t>(selection)].IsEmpty()) return;
  cgSelection_ = selection;
  buttons_.ClearButtons();
  PostRequest(CMD_LEFT_CLICK);
}

void CScreenDispatcher::EnterCgPage() {
  // No selection means the page is entered from the heroine choice, not from a full view, and has
  // to be drawn.
  if (cgSelection_ == -1) {
    ShowCgPage(cgCategory_, cgPage_);
    return;
  }
  // Back from the full view: the page as it was, from the second buffer.
  cgSelection_ = -1;
  display_.screen().CopyPixelsFrom(display_.secondBuffer());
  // The click that opened the full view removed the buttons; the restored pixels show them, but
  // they must be created again to work.
  ShowCgPageFrame(cgCategory_, CgPageFlags(), true);
  display_.Repaint();
}

void CScreenDispatcher::ShowCgPicture() {
  // The page has to be saved before the picture is drawn over it, as EnterCgPage brings it back
  // from here without loading its thumbnails again.
  display_.secondBuffer().CopyPixelsFrom(display_.screen());
  if (cgSelection_ >= 0) display_.screen().DrawDib(cgPagePictures_[static_cast<std::size_t>(cgSelection_)], 0, 0);
  display_.Repaint();
}

void CScreenDispatcher::ShowMusicRoom() {
  const std::string& dir = context_.author.GraphicsDir;
  const std::string d = "other\\music_room\\";
  buttons_.ClearButtons();
  std::vector<RadioEntry> controls = {
      {CMD_MUSIC_PAUSE, 90, 100, {}, d + "pause_off.ogf", d + "pause_on.ogf"},
      {CMD_MUSIC_PLAY, 260, 100, {}, d + "play_off.ogf", d + "play_on.ogf"},
      {CMD_MUSIC_STOP, 430, 100, {}, d + "stop_off.ogf", d + "stop_on.ogf"},
  };
  buttons_.AddRadioGroup(controls, CMD_MUSIC_STOP, dir);
  std::vector<RadioEntry> pieces;
  for (const MusicPiece& p : kMusicPieces) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "music_%02d", p.nn);
    pieces.push_back({CMD_MUSIC_PIECE_FIRST + p.number, p.x, p.y, {}, d + stem + "_off.ogf", d + stem + "_on.ogf"});
  }
  buttons_.AddRadioGroup(pieces, -1, dir);
  buttons_.AddImageButton(CMD_BACK, 0, 265, 410, dir + "other\\", "back_off.ogf", "back_on.ogf");
  LoadNextScreen(dir + "other\\music_room\\musicroom_base.ogf");
  buttons_.BakeButtons(display_.Picture(CVideoController::SLOT_WORK1));
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}
