// What every effect does around its steps: pick the blend kernels, check the pictures, show the
// destination, keep time.
#pragma once

#include <cstdint>

#include "display/effects.h"
#include "platform/clock.h"

class CDib;
struct BlendKernels;

// The blend kernels an effect runs: those its parameters name, or the program's choice.
const BlendKernels& EffectKernels(const EffectParams& params);

// A picture an effect can draw: 24 bits per pixel with all its rows present.
bool IsEffectPicture(const CDib* picture);
// Both pictures drawable and of one width, height and pixel size.
bool HaveOneGeometry(const CDib* destination, const CDib* source);

class EffectFrames {
 public:
  // Takes the start time t0 of the schedule; a period of 0 means as fast as copying allows.
  EffectFrames(const EffectParams& params, int periodMs);

  // Copies the whole destination to the window at (0, 0) and presents it.
  void Show() const;
  // Copies stored (bottom-up) row r of the destination to the window, without presenting: a
  // step that changes a row shows it while the row is still in the cache.
  void ShowRow(int storedRow) const;
  // The same for the pixels of columns first, first + step, … below `end` of the row only.
  void ShowRowColumns(int storedRow, int first, int step, int end) const;
  // The same pixels of the source's row: a step that shows the source's pixels unchanged need
  // not pass them through the destination.
  void ShowSourceRowColumns(int storedRow, int first, int step, int end) const;
  void Present() const;
  // Copies columns [x, x + width) of the destination to the window and presents it.
  void ShowColumns(int x, int width) const;
  // After frame k (0-based): waits until t0 + period x (k + 1).
  void WaitAfterFrame(int k) const;
  platform::Clock& clock() const { return clock_; }

 private:
  const EffectParams& params_;
  const platform::PixelView view_;
  const platform::PixelView sourceView_;
  platform::Clock& clock_;
  std::int64_t start_;
  std::int64_t periodMicros_;
};
