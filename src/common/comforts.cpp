// The comforts file: an INI file of one section, read leniently and written in one step.
#include "common/comforts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "common/log.h"
#include "platform/filesystem.h"
#include "platform/profile.h"

namespace {

constexpr std::string_view kSection = "Comforts";
// Far more than the file ever holds: a bigger one is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

constexpr std::array<std::string_view, 2> kSkipWords = {"read", "all"};
constexpr std::array<std::string_view, 3> kScalingWords = {"auto", "integer", "fit"};

struct NumberKey {
  std::string_view key;
  int PlayerComforts::*field;
  int low, high;
};
constexpr std::array<NumberKey, 3> kNumbers = {{
    {"MusicVolume", &PlayerComforts::MusicVolume, 0, 100},
    {"TextSpeed", &PlayerComforts::TextSpeed, 0, 200},
    {"AutoSpeed", &PlayerComforts::AutoSpeed, 25, 400},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The index of `value` among `words`, or -1.
template <std::size_t N>
int WordIndex(const std::array<std::string_view, N>& words, std::string_view value) {
  const std::string lower = Lower(value);
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == lower) return static_cast<int>(i);
  }
  return -1;
}

void LogDamaged(std::string_view path, std::string_view key, std::string_view value) {
  Log("comforts: '%.*s' in '%.*s' is not a valid value of %.*s; the default is used\n", static_cast<int>(value.size()),
      value.data(), static_cast<int>(path.size()), path.data(), static_cast<int>(key.size()), key.data());
}

}  // namespace

void PlayerComforts::Read(std::string_view path) {
  *this = PlayerComforts{};
  if (!platform::PathExists(path)) return;
  std::string text;
  std::string problem = platform::ProfileFileProblem(path);
  if (problem.empty() && !platform::ReadWholeFile(path, text, kMaxFileBytes)) problem = "cannot be read";
  if (!problem.empty()) {
    Log("comforts: '%.*s' %s; the defaults are used\n", static_cast<int>(path.size()), path.data(), problem.c_str());
    return;
  }
  // A value left empty or missing keeps its default.
  const auto value = [&](std::string_view key) { return platform::ProfileLookup(text, kSection, key, ""); };
  for (const NumberKey& n : kNumbers) {
    const std::string v = value(n.key);
    if (v.empty()) continue;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
    if (ec != std::errc{} || end != v.data() + v.size() || parsed < n.low || parsed > n.high) {
      LogDamaged(path, n.key, v);
      continue;
    }
    this->*n.field = parsed;
  }
  if (const std::string v = value("Skip"); !v.empty()) {
    const int i = WordIndex(kSkipWords, v);
    if (i < 0) LogDamaged(path, "Skip", v);
    else Skip = static_cast<SkipMode>(i);
  }
  if (const std::string v = value("Scaling"); !v.empty()) {
    const int i = WordIndex(kScalingWords, v);
    if (i < 0) LogDamaged(path, "Scaling", v);
    else Scaling = static_cast<ScalingMode>(i);
  }
}

bool PlayerComforts::Write(std::string_view path) const {
  std::string text = "; Orvex's own player settings\n[" + std::string(kSection) + "]\n";
  for (const NumberKey& n : kNumbers) {
    text += std::string(n.key) + "=" + std::to_string(std::clamp(this->*n.field, n.low, n.high)) + "\n";
  }
  text += "Skip=" + std::string(kSkipWords[static_cast<std::size_t>(Skip)]) + "\n";
  text += "Scaling=" + std::string(kScalingWords[static_cast<std::size_t>(Scaling)]) + "\n";
  return platform::WriteFileReplacing(path, text);
}

std::string ComfortsFile() {
  const std::string folder = platform::UserConfigFolder();
  return folder.empty() ? std::string{} : folder + "comforts.ini";
}
