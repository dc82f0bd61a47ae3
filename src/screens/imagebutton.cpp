// The button list: making image, text and radio buttons, drawing them and the mouse rules.
#include "screens/imagebutton.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/videocontroller.h"
#include "platform/messagequeue.h"
#include "platform/textrenderer.h"
#include "scenario/processormessages.h"

namespace {

// Keeps the buttons in one ordered list and turns mouse events into state changes, redraws and
// posted messages. Image and radio buttons enter the list after their pictures have passed the
// Usable test, while text buttons render their own pictures from the current screen. The mouse
// handlers hit-test each rectangle with its right and bottom edges left out, ChangeState draws a
// changed button, and Present then shows the result. Radio buttons stand apart: their down state
// is the selection, so pointer movement and release leave it alone, and SelectInGroup moves it.
bool Contains(const CRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool Usable(const CDib* picture) { return picture != nullptr && !picture->IsEmpty(); }

std::unique_ptr<CDib> NewPicture() { return std::unique_ptr<CDib>(new (std::nothrow) CDib); }

constexpr platform::ColorRef kGrey = platform::Rgb(160, 160, 160);
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

// Copies the top-left rect-sized part of a 24-bit picture to (rect.left, rect.top) of another,
// clipped to both.
void CopyIntoRect(CDib& destination, const CDib& source, const CRect& rect) {
  // The row copy below counts three bytes to a pixel, so other depths are left untouched.
  if (destination.bitsPerPixel() != 24 || source.bitsPerPixel() != 24) return;
  const int x0 = std::max(0, rect.left), y0 = std::max(0, rect.top);
  // With rect.left at -5 and a source 20 wide, x0 is 0 and x1 at most 15, and the copy starts at
  // source column 5.
  const int x1 = std::min({destination.width(), rect.right, rect.left + source.width()});
  const int y1 = std::min({destination.height(), rect.bottom, rect.top + source.height()});
  // A negative width would turn into a huge size_t in memcpy. An empty height needs no test, as
  // the loop then does not run.
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) {
    std::memcpy(destination.pixels() + destination.PixelOffset(x0, y),
                source.pixels() + source.PixelOffset(x0 - rect.left, y - rect.top), static_cast<std::size_t>(x1 - x0) * 3);
  }
}

}  // namespace

const CDib* ImageButton::StatePicture() const {
  const CDib* picture = nullptr;
  switch (state) {
    case STATE_NORMAL: picture = normal.get(); break;
    case STATE_DOWN: picture = down.get(); break;
    case STATE_LIT: picture = Usable(lit.get()) ? lit.get() : down.get(); break;
    default: break;
  }
  // A missing or empty picture becomes null here, which DrawButton and BakeButtons take as nothing
  // to draw.
  return Usable(picture) ? picture : nullptr;
}

// Gives the first match in list order, since ids may repeat. The list keeps ownership, so the
// pointer is dead after ClearButtons.
ImageButton* CButtonList::Find(int id) const {
  for (const auto& b : buttons_) {
    if (b->id == id) return b.get();
  }
  return nullptr;
}

int CButtonList::AddImageButton(int id, std::uint32_t flags, int x, int y, const std::string& directory,
                                const std::string& normalFile, const std::string& downFile, const std::string& litFile) {
  auto button = std::make_unique<ImageButton>();
  button->id = id;
  button->flags = flags | ImageButton::FLAG_HOVER;
  if (!(button->normal = NewPicture())) return -1;
  if (!(button->down = NewPicture())) return -2;
  if (!(button->lit = NewPicture())) return -3;
  button->normal->Load(CVideoController::GameFilePath(directory + normalFile));
  button->down->Load(CVideoController::GameFilePath(directory + downFile));
  button->lit->Load(CVideoController::GameFilePath(directory + (litFile.empty() ? downFile : litFile)));
  // A picture still empty after loading ends here, and the unfinished button is freed without
  // entering the list.
  if (!Usable(button->normal.get()) || !Usable(button->down.get()) || !Usable(button->lit.get())) return -4;
  // The normal picture alone sets the size. DrawButton uses this rectangle for the other states
  // too, so their pictures should be as large.
  button->rect = {x, y, x + button->normal->width(), y + button->normal->height()};
  buttons_.push_back(std::move(button));
  return 0;
}

int CButtonList::AddTextButton(int id, int x, int y, const std::string& text) {
  platform::TextRenderer* font = display_.font();
  // Without a font the width is estimated from the byte count: a two-byte Shift-JIS character
  // takes two half-width cells, so "はい" with its 4 bytes counts as 4.
  const int width = font ? font->TextWidth(text) : static_cast<int>(text.size()) * platform::TextRenderer::kHalfWidth;
  const int height = font ? font->metrics().tmHeight : platform::TextRenderer::kCellHeight;
  auto button = std::make_unique<ImageButton>();
  button->id = id;
  button->flags = ImageButton::FLAG_HOVER;
  button->text = text;
  // The extra pixel each way makes room for the pressed text, which is drawn one pixel further
  // right and down.
  button->rect = {x, y, x + width + 1, y + height + 1};
  // The pictures are cut from the screen as it is now: a later redraw of the screen leaves them.
  button->base = NewPicture();
  // If this picture cannot be made, the button is still added without any state pictures: nothing
  // is drawn for it, but a click on its rectangle still posts its command.
  if (button->base && button->base->Create(button->rect.Width() + 1, button->rect.Height(), 24) == 0) {
    std::memset(button->base->pixels(), 0, button->base->pixelSize());
    display_.screen().CopyRectTo(*button->base, button->rect);
    // Each state starts from a fresh copy of the background, otherwise the text of one state would
    // show through the next.
    const auto make = [&](int dx, int dy, platform::ColorRef colour) {
      auto picture = std::make_unique<CDib>(*button->base);
      if (font) {
        const platform::PixelBuffer buffer{picture->pixels(), picture->width(), picture->height(),
                                           static_cast<int>(picture->stride())};
        font->DrawText(buffer, dx, dy, text, colour);
      }
      return picture;
    };
    button->normal = make(0, 0, kGrey);
    button->down = make(1, 1, kWhite);
    button->lit = make(0, 0, kWhite);
  }
  buttons_.push_back(std::move(button));
  return 0;
}

int CButtonList::AddRadioGroup(std::vector<RadioEntry>& entries, int selectedId, const std::string& dir) {
  std::vector<unsigned> group;
  // The id list is completed before the first button is made, because each member carries the ids
  // of the whole group, including those added after it.
  for (const RadioEntry& s : entries) group.push_back(static_cast<unsigned>(s.id));
  for (const RadioEntry& s : entries) {
    auto button = std::make_unique<ImageButton>();
    button->id = s.id;
    button->flags = ImageButton::FLAG_RADIO;
    // A selectedId that matches no entry leaves the whole group unselected.
    button->state = s.id == selectedId ? ImageButton::STATE_DOWN : ImageButton::STATE_NORMAL;
    button->group = group;
    if (!(button->normal = NewPicture())) return -1;
    if (!(button->down = NewPicture())) return -2;
    if (button->normal->Load(CVideoController::GameFilePath(dir + s.offImage)) != 0) return -4;
    if (button->down->Load(CVideoController::GameFilePath(dir + s.onImage)) != 0) return -5;
    if (!Usable(button->normal.get()) || !Usable(button->down.get())) return -3;
    button->rect = {s.x, s.y, s.x + button->normal->width(), s.y + button->normal->height()};
    buttons_.push_back(std::move(button));
  }
  entries.clear();
  return 0;
}

void CButtonList::ClearButtons() { buttons_.clear(); }

void CButtonList::SelectInGroup(const std::vector<unsigned>& group, int chosenId) {
  for (const unsigned id : group) {
    for (const auto& b : buttons_) {
      if (b->id != static_cast<int>(id)) continue;
      // Members already normal are skipped, while the chosen one is redrawn even if it is already
      // down. With 307 down in a group of 305 to 309, choosing 305 draws 305 and 307 and leaves
      // the other three alone.
      if (b->id != chosenId && b->state == ImageButton::STATE_NORMAL) continue;
      b->state = b->id == chosenId ? ImageButton::STATE_DOWN : ImageButton::STATE_NORMAL;
      DrawButton(*b);
    }
  }
  display_.surface().Present();
}

int CButtonList::SelectRadio(int id) {
  ImageButton* button = Find(id);
  if (button == nullptr) return -2;
  if (!button->IsRadio()) return -1;
  const std::vector<unsigned> group = button->group;
  SelectInGroup(group, id);
  return 0;
}

bool CButtonList::ChangeState(ImageButton& button, int state) {
  // The state is corrected before the comparison, so a lit request on a normal button without the
  // hover flag counts as no change and draws nothing.
  if (state == ImageButton::STATE_LIT && (button.flags & ImageButton::FLAG_HOVER) == 0) state = ImageButton::STATE_NORMAL;
  if (button.state == state) return false;
  button.state = state;
  DrawButton(button);
  return true;
}

void CButtonList::SetButtonState(ImageButton& button, int state) {
  if (state == ImageButton::STATE_LIT && (button.flags & ImageButton::FLAG_HOVER) == 0) state = ImageButton::STATE_NORMAL;
  // Unlike ChangeState, this draws and presents even when the state stays the same.
  button.state = state;
  DrawButton(button);
  display_.surface().Present();
}

void CButtonList::DrawButton(const ImageButton& button) const {
  const CDib* picture = button.StatePicture();
  if (picture == nullptr) return;
  // The blit goes to the window surface and not into display_.screen(), so a text button made
  // later does not pick up this button in its background.
  display_.surface().Blit(button.rect.left, button.rect.top, button.rect.Width(), button.rect.Height(), picture->View(), 0, 0);
}

void CButtonList::Paint(platform::WindowSurface&) const {
  for (const auto& b : buttons_) DrawButton(*b);
}

void CButtonList::BakeButtons(CDib& picture) const {
  for (const auto& b : buttons_) {
    if (const CDib* p = b->StatePicture()) CopyIntoRect(picture, *p, b->rect);
  }
}

void CButtonList::OnMouseMove(int x, int y, bool leftHeld) {
  int left = -1, entered = -1;
  bool haveLeft = false, haveEntered = false, changed = false;
  for (const auto& b : buttons_) {
    const bool hover = (b->flags & ImageButton::FLAG_HOVER) != 0;
    const bool notify = (b->flags & ImageButton::FLAG_NOTIFY) != 0;
    if (!Contains(b->rect, x, y)) {
      // Radio buttons are passed over here, since going back to normal would lose the selection as
      // soon as the pointer left.
      if (b->state != ImageButton::STATE_NORMAL && !b->IsRadio()) {
        changed |= ChangeState(*b, ImageButton::STATE_NORMAL);
        // The leave message depends on the flags and on any state other than normal, so it also
        // follows a button that was down and never lit.
        if (hover && notify) {
          left = b->id;
          haveLeft = true;
        }
      }
    } else if (leftHeld) {
      // A button goes down when the pointer is dragged onto it with the left button held, wherever
      // the press began.
      if (!b->IsRadio()) changed |= ChangeState(*b, ImageButton::STATE_DOWN);
    } else if (hover) {
      // FLAG_NO_LIT also suppresses the enter message, because that is sent only along with the
      // change to lit.
      if (b->state != ImageButton::STATE_LIT && (b->flags & ImageButton::FLAG_NO_LIT) == 0) {
        changed |= ChangeState(*b, ImageButton::STATE_LIT);
        if (notify) {
          entered = b->id;
          haveEntered = true;
        }
      }
    } else if (!b->IsRadio()) {
      changed |= ChangeState(*b, ImageButton::STATE_NORMAL);
    }
  }
  // The pointer crosses the title many times a second: only a change is shown.
  if (changed) display_.surface().Present();
  // Leaving is posted before entering, so a move straight from one button to its neighbour arrives
  // in that order. If several buttons change in one move, the last in the list is the one
  // reported.
  if (haveLeft) display_.PostMessage(WM_VC_BUTTON_UNHILITE, static_cast<platform::WPARAM>(left));
  if (haveEntered) display_.PostMessage(WM_VC_BUTTON_HILITE, static_cast<platform::WPARAM>(entered));
}

void CButtonList::OnLButtonDown(int x, int y) {
  bool changed = false;
  for (const auto& b : buttons_) {
    if (!Contains(b->rect, x, y)) continue;
    changed |= ChangeState(*b, ImageButton::STATE_DOWN);
    if (b->IsRadio()) {
      const std::vector<unsigned> group = b->group;
      // The pressed member is already down, and this call clears the previous selection. It
      // presents by itself, before the shared Present below.
      SelectInGroup(group, b->id);
    }
  }
  if (changed) display_.surface().Present();
}

bool CButtonList::OnLButtonUp(int x, int y) {
  bool any = false, changed = false;
  for (const auto& b : buttons_) {
    const bool under = Contains(b->rect, x, y);
    if (under) {
      // The command is posted rather than run here, so a handler that clears the list does not do
      // so in the middle of this loop. For a radio button the picture changes on the press but the
      // command follows on release.
      display_.PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(b->id), 0);
      any = true;
    }
    // Without the hover flag, ChangeState turns the lit request into normal, so the button comes
    // up either way.
    if (!b->IsRadio()) changed |= ChangeState(*b, under ? ImageButton::STATE_LIT : ImageButton::STATE_NORMAL);
  }
  if (changed) display_.surface().Present();
  return any;
}
