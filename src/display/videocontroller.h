// The display window: the game's one visible window, owner of every picture and of the effects.
#pragma once

#include <string>
#include <string_view>

#include "display/dib.h"
#include "display/effects.h"
#include "platform/window.h"

class CVideoController : public platform::Window {
 public:
  // Which configured folder is searched first for a picture name.
  enum PictureKind { PICTURE_GENERAL = 0, PICTURE_CHARACTER = 1, PICTURE_BACKGROUND = 2, PICTURE_EVENT = 3 };
  // Picture slots that callers address by number; any other number means the screen.
  enum PictureSlot { SLOT_SCREEN = 0, SLOT_WORK1 = 1, SLOT_WORK2 = 2, SLOT_SECOND_BUFFER = 5 };

  // Fills the effect registry.
  explicit CVideoController(platform::MessageQueue& queue);

  // The relative path of the first existing candidate for a picture name (trimmed and upper-cased,
  // tried under each folder of the kind's order with .OGF, .png, .bmp and the name's own
  // extension); the normalised name itself, logged, when there is none.
  std::string FindPictureFile(std::string_view name, int kind) const;
  // Loads a picture below the game folder into target; the result of CDib::Load, logged.
  int LoadPicture(CDib& target, std::string_view relativePath);
  int LoadLayerPicture(int slot, std::string_view relativePath);

  CDib& Picture(int slot);
  CDibSection& screen() { return screen_; }
  CDibSection& secondBuffer() { return secondBuffer_; }
  const CEffectRegistry& effects() const { return effects_; }

 private:
  CDibSection screen_;
  CDib work1_;
  CDib work2_;
  CDibSection secondBuffer_;
  CEffectRegistry effects_;
};
