// The another stories: the choice of character with its stand pictures, and the catalogue's pages.
#include <cstdint>
#include <cstdio>

#include "display/videocontroller.h"
#include "platform/textrenderer.h"
#include "savedata/anotherstory.h"
#include "scenario/phases.h"
#include "screens/screendispatcher.h"

namespace {

constexpr const char* kWipeGrid = "ORVEX_DEF_WIPE_GRID";
constexpr const char* kFolder = "other\\another_story\\";
constexpr int kStandX = 353, kStandY = 61;

struct SelectButton {
  int command;
  const char* stem;
  int x, y;
};
constexpr SelectButton kSelectButtons[] = {
    {770, "amri", 20, 130}, {771, "brel", 180, 130}, {772, "cosu", 20, 180},    {773, "emol", 180, 180},
    {774, "deni", 20, 230}, {775, "fura", 180, 230}, {776, "sonota", 20, 280}, {769, "original", 180, 280},
    {779, "modoru", 100, 395},
};
constexpr int kHeroines = 6;

// Genres 1 to 12; the others have no picture.
constexpr const char* kGenrePictures[] = {"action", "fantazy", "gag",    "hardero", "honobono", "horrer",
                                          "jyunai", "meido",   "sf",     "sirias",  "spokon",   "suiri"};
constexpr int kGenres = 12;

constexpr int kRowsPerPage = CAnotherCatalogue::kPerPage;
constexpr int kRowY[kRowsPerPage] = {123, 181, 243, 311, 375};
constexpr int kGenreX = 20, kGenreRise = 7;
constexpr int kTextHeight = 21;
constexpr int kTitleLeft = 168, kTitleRight = 324;
constexpr int kMakerLeft = 356, kMakerRight = 489;
constexpr int kSizeLeft = 522, kSizeRight = 571;
// The bands a click picks a row in lie a few pixels above the drawn rows.
constexpr int kBandTop = 118, kBandBottom = 400, kBandStep = 63, kBandHeight = 29;

constexpr platform::FontShape kListFont{25, 8, 700};

std::size_t EntryIndex(int page, int row) {
  return static_cast<std::size_t>(kRowsPerPage) * static_cast<std::size_t>(page) + static_cast<std::size_t>(row);
}

}  // namespace

void CScreenDispatcher::ShowAnotherSelect() {
  const std::string d = context_.author.GraphicsDir + kFolder;
  buttons_.ClearButtons();
  LoadScreenPicture(0, d + "stand_base.ogf");
  for (int k = 0; k < kHeroines; ++k) LoadScreenPicture(1 + k, d + "stand_" + kSelectButtons[k].stem + ".ogf");
  for (const SelectButton& b : kSelectButtons) {
    buttons_.AddImageButton(b.command, ImageButton::FLAG_NOTIFY, b.x, b.y, d, std::string(b.stem) + "_off.ogf",
                            std::string(b.stem) + "_on.ogf");
  }
  LoadNextScreen(d + "anotherstory_base.ogf");
  buttons_.BakeButtons(display_.Picture(CVideoController::SLOT_WORK1));
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}

void CScreenDispatcher::ShowAnotherStand(int id, bool lit) {
  const bool heroine = lit && id >= CMD_ANOTHER_FIRST_HEROINE && id <= CMD_ANOTHER_LAST_HEROINE;
  ShowScreenPicture(heroine ? id - CMD_ANOTHER_ORIGINAL : 0, kStandX, kStandY);
}

void CScreenDispatcher::ShowAnotherList() {
  const std::string d = context_.author.GraphicsDir + kFolder;
  buttons_.ClearButtons();
  CDib& next = display_.Picture(CVideoController::SLOT_WORK1);
  CDib picture;
  if (display_.LoadPicture(picture, d + "anotherstory_list.ogf") == 0) next.DrawDib(picture, 0, 0);

  const std::vector<AnotherStoryInfo> none;
  const std::vector<AnotherStoryInfo>& entries = anotherCatalogue_ ? anotherCatalogue_->entries() : none;
  const int page = anotherCatalogue_ ? anotherCatalogue_->page : 0;
  if (!listFont_) listFont_ = platform::TextRenderer::Create("", nullptr, kListFont);
  for (int k = 0; k < kRowsPerPage && EntryIndex(page, k) < entries.size(); ++k) {
    const AnotherStoryInfo& e = entries[EntryIndex(page, k)];
    const int y = kRowY[k];
    if (e.nGenre >= 1 && e.nGenre <= kGenres) {
      CDib genre;
      if (display_.LoadPicture(genre, d + kGenrePictures[e.nGenre - 1] + ".ogf") == 0) next.DrawDib(genre, kGenreX, y - kGenreRise);
    }
    if (!listFont_) continue;
    char size[16];
    std::snprintf(size, sizeof size, "%lu", static_cast<unsigned long>(static_cast<std::uint32_t>(e.nTotalSize)));
    const auto box = [y](int left, int right) { return CRect{left, y, right, y + kTextHeight}; };
    display_.DrawTextInBox(next, *listFont_, box(kTitleLeft, kTitleRight), e.strTitle, platform::TextAlign::Left);
    display_.DrawTextInBox(next, *listFont_, box(kMakerLeft, kMakerRight), e.strMaker, platform::TextAlign::Left);
    display_.DrawTextInBox(next, *listFont_, box(kSizeLeft, kSizeRight), size, platform::TextAlign::Right);
  }

  if (page > 0) {
    buttons_.AddImageButton(CMD_ANOTHER_PAGE_BACK, 0, 383, 433, d, "anotherlist_back_off.ogf", "anotherlist_back_on.ogf");
  }
  if (anotherCatalogue_ && anotherCatalogue_->HasPage(page + 1)) {
    buttons_.AddImageButton(CMD_ANOTHER_PAGE_NEXT, 0, 508, 433, d, "anotherlist_next_off.ogf", "anotherlist_next_on.ogf");
  }
  buttons_.BakeButtons(next);
  display_.ScreenUpdate(CVideoController::SLOT_SCREEN, CVideoController::SLOT_WORK1, kWipeGrid);
}

void CScreenDispatcher::OnAnotherListClick(int x, int y) {
  if (anotherCatalogue_) {
    CAnotherCatalogue& catalogue = *anotherCatalogue_;
    catalogue.chosenEntry = -1;
    if (y >= kBandTop && y <= kBandBottom && (y - kBandTop) % kBandStep < kBandHeight) {
      const std::size_t index = EntryIndex(catalogue.page, (y - kBandTop) / kBandStep);
      if (index < catalogue.entries().size()) {
        catalogue.chosenEntry = static_cast<int>(index);
        PostRequest(CMD_ANOTHER_START, static_cast<platform::LPARAM>(index));
        return;
      }
    }
  }
  // Beside the rows the click is a plain one, which the list ignores.
  PostRequest(CMD_LEFT_CLICK, platform::MakeLParam(x, y));
}
