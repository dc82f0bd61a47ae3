// Text that the system screens draw into the screen picture: headings, labels and questions.
#pragma once

#include <string_view>

#include "platform/textrenderer.h"

class CVideoController;

// White text with the display font, transparent background, its top-left at (x, y) of the
// screen picture. Nothing is drawn while the display has no font.
void DrawScreenText(CVideoController& display, int x, int y, std::string_view text,
                    platform::ColorRef colour = platform::Rgb(255, 255, 255));
// The display font's metrics (the 12-by-25 cell when there is no font).
platform::TextMetrics ScreenTextMetrics(const CVideoController& display);
