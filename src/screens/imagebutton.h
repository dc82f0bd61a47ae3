// The system screens' one control: an ordered list of image, text and radio buttons on the
// display window, drawn over the screen picture and driven by the mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/dib.h"

class CVideoController;

namespace platform {
class WindowSurface;
}

// One button of the list. It owns its pictures.
struct ImageButton {
  enum Flags : std::uint32_t {
    FLAG_HOVER = 1,     // shows its lit picture while the mouse is over it
    FLAG_RADIO = 2,     // member of a radio group
    FLAG_NO_LIT = 4,    // never takes the lit state
    FLAG_NOTIFY = 8,    // entering and leaving are announced (WM_VC_BUTTON_HILITE / _UNHILITE)
  };
  enum State : int { STATE_NORMAL = 0, STATE_DOWN = 1, STATE_LIT = 2 };

  int id = 0;
  std::uint32_t flags = 0;
  int state = STATE_NORMAL;
  CRect rect;
  std::string text;
  std::vector<unsigned> group;  // ids of every member of its radio group
  std::unique_ptr<CDib> normal;
  std::unique_ptr<CDib> down;
  std::unique_ptr<CDib> lit;
  std::unique_ptr<CDib> base;  // text buttons: the screen under the button when it was made

  bool IsRadio() const { return (flags & FLAG_RADIO) != 0; }
  // The picture of the present state (lit falls back to down); null when there is none.
  const CDib* StatePicture() const;
};

// One member of a radio group to be made.
struct RadioEntry {
  int id = 0;
  int x = 0;
  int y = 0;
  std::string label;     // not used by the buttons
  std::string offImage;  // file below GraphicsDir
  std::string onImage;
};

// The display window's buttons in the order they were added. Ids need not be unique and buttons
// may overlap. Clicks become WM_COMMAND posted to the display window.
class CButtonList {
 public:
  explicit CButtonList(CVideoController& display) : display_(display) {}

  // The three pictures come from directory + file (a lit file left empty takes the down file).
  // 0; -1/-2/-3 a picture cannot be made; -4 a picture is not usable after loading.
  int AddImageButton(int id, std::uint32_t flags, int x, int y, const std::string& directory,
                     const std::string& normalFile, const std::string& downFile, const std::string& litFile = {});
  // Grey text on the screen under it, white when hovered, white one pixel down-right when pressed.
  int AddTextButton(int id, int x, int y, const std::string& text);
  // One radio button for each entry, its pictures from directory + file; `entries` is emptied on success.
  // On a failure the members made so far stay: -1/-2 a picture cannot be made, -4/-5 the off/on
  // file does not load, -3 not usable.
  int AddRadioGroup(std::vector<RadioEntry>& entries, int selectedId, const std::string& directory);
  // Every button goes; nothing is redrawn.
  void ClearButtons();
  // 0; -1 the first button with this id is no radio button; -2 no button has this id.
  int SelectRadio(int id);
  // Draws the button on the window at once; state 2 without the hover flag becomes 0.
  void SetButtonState(ImageButton& button, int state);

  // Every button in list order, in its present state, onto the window (no present).
  void Paint(platform::WindowSurface& surface) const;
  // Every button in its present state into a picture (a screen's transition brings them in).
  void BakeButtons(CDib& picture) const;

  void OnMouseMove(int x, int y, bool leftHeld);
  void OnLButtonDown(int x, int y);
  // Posts the command of every button under the pointer; true when there was one.
  bool OnLButtonUp(int x, int y);

  const std::vector<std::unique_ptr<ImageButton>>& buttons() const { return buttons_; }
  ImageButton* Find(int id) const;

 private:
  // Selects chosenId among the group's members, redrawing those that change, and presents.
  void SelectInGroup(const std::vector<unsigned>& group, int chosenId);
  // Changes the state and draws the button when it changed (then true); the caller presents.
  bool ChangeState(ImageButton& button, int state);
  void DrawButton(const ImageButton& button) const;

  CVideoController& display_;
  std::vector<std::unique_ptr<ImageButton>> buttons_;
};
