// Drawing the system screens' own text into the screen picture.
#include "screens/screentext.h"

#include "display/videocontroller.h"

// Draws text straight into the screen picture's pixels with the display font, and supplies that
// font's metrics for layout; a missing font, a depth other than 24 bits or incomplete rows make
// drawing a silent no-op.
void DrawScreenText(CVideoController& display, int x, int y, std::string_view text, platform::ColorRef colour) {
  platform::TextRenderer* font = display.font();
  CDib& screen = display.screen();
  if (font == nullptr || screen.bitsPerPixel() != 24 || !screen.HasWholeRows()) return;
  const platform::PixelBuffer buffer{screen.pixels(), screen.width(), screen.height(), static_cast<int>(screen.stride())};
  font->DrawText(buffer, x, y, text, colour);
}

platform::TextMetrics ScreenTextMetrics(const CVideoController& display) {
  return display.font() != nullptr ? display.font()->metrics() : platform::TextMetrics{};
}
