// The wait indicator's 32x32 icon: a picture and the mask of the pixels it covers.
#pragma once

#include <cstdint>
#include <vector>

class CDib;

// A white downward arrow with a dark outline; mask[y * 32 + x] is 1 where the icon is drawn
// (rows top-down).
void MakeWaitIcon(CDib& icon, std::vector<std::uint8_t>& mask);
// Copies background, then the icon's covered pixels, into out (all 32x32x24).
void ComposeWaitIcon(CDib& out, const CDib& background, const CDib& icon, const std::vector<std::uint8_t>& mask);
