// Transition effects: the registry of named effects and the effect functions with their schedules.
//
// An effect changes the destination picture step by step until it equals the source, showing it
// on the window after each step and pacing itself on the clock it is given (virtual in tests, so
// every frame can be captured by counting WindowSurface::Present). Pictures are 24-bit; effects
// that work on the whole pixel array want destination and source of one geometry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/windowsurface.h"

class CDib;
struct BlendKernels;

struct EffectParams {
  platform::WindowSurface* window = nullptr;  // null: nothing is shown, the pictures still change
  CDib* destination = nullptr;
  CDib* source = nullptr;
  platform::Clock* clock = nullptr;  // paces the frames; an effect that draws needs one
  bool simd = false;                 // the vector paths and their schedules (UseSimdEffects)
  // The blend kernels the effects run; null: the widest vector ones with simd, else the plain ones.
  const BlendKernels* kernels = nullptr;
  std::int32_t value1 = 0;
  std::int32_t value2 = 1;
  std::string patternFile;  // the pattern fade's 8-bit pattern picture
  // Where the pattern fade says that its picture is missing or unusable; null: it says nothing.
  platform::MessageBoxes* boxes = nullptr;
  std::string boxTitle;
};

// 0, or -1 without drawing when a picture is missing or unusable.
using EffectFunction = int (*)(const EffectParams& params);

int EffectWipeStripe(const EffectParams& params);
int EffectWipeStripeProgLR(const EffectParams& params);
int EffectWipeGrid(const EffectParams& params);
int EffectWipeStripe2Step(const EffectParams& params);
int EffectOverlapScreen(const EffectParams& params);
int EffectFadeOut(const EffectParams& params);
int EffectWipeScroll(const EffectParams& params);
// Not registered: the developer tests call it with a pattern picture named in the parameters.
int EffectPatternFade(const EffectParams& params);

// Whether the effects take their vector paths and schedules: the processor has them and
// MMXDisable does not switch them off.
bool UseSimdEffects(const AuthorSettings& settings);

class CEffectRegistry {
 public:
  struct Entry {
    std::string identifier;
    EffectFunction function = nullptr;
    std::string description;  // Shift-JIS
    std::int32_t parameter = 0;
  };

  // Index of the new entry, or -1 when the identifier is taken (compared exactly).
  int Add(std::string_view identifier, EffectFunction function, std::string_view description, std::int32_t parameter);
  // Index of the entry whose identifier equals the name trimmed and upper-cased, or -1 (also for a
  // null name); the entry is copied to `entry` when one is given.
  int Find(const char* name, Entry* entry = nullptr) const;
  // The seven effects in their order ("ORVEX_DEF_WIPE_STRIPE" is 0, "ORVEX_DEF_WIPE_SCROLL" 6).
  void AddStandardEffects();

  int GetSize() const { return static_cast<int>(entries_.size()); }
  const Entry& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<Entry> entries_;
};
