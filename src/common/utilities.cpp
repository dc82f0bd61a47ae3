// String, path, profile, machine and wait helpers.
#include "common/utilities.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "platform/profile.h"
#include "platform/textrenderer.h"

namespace {
// Gathers the helpers for paths, strings, profile access, processor detection and waiting. The
// game folder and the profile path are the shared state, and stateMutex guards both; readers get
// copies. Profile calls without a file name go through ProfilePath to the "In" variants, which ask
// the platform layer. Token functions share one scanner, ForEachToken, and differ only in when
// their callback stops it.
std::mutex stateMutex;
std::string moduleDirectory = "\\";
std::string profilePath;
}  // namespace

// ---- paths ----

std::string EnsureTrailingBackslash(std::string_view s) {
  // Empty input becomes "\", so a caller that must keep "no folder" apart has to test before
  // calling.
  std::string r(s);
  if (!EndsWithBackslash(r)) r += '\\';
  return r;
}

bool EndsWithBackslash(std::string_view s) { return !s.empty() && s.back() == '\\'; }

std::string FileNamePart(std::string_view path) {
  const auto slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Keeps the backslash, so FolderPart followed by FileNamePart gives the path again. Without a
// backslash the folder is empty.
std::string FolderPart(std::string_view path) {
  const auto slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Cuts at the last dot only: "dir\a.b.c" gives "a.b", and ".cfg" gives an empty title.
std::string FileTitle(std::string_view path) {
  std::string name = FileNamePart(path);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string StripExtension(std::string_view path) {
  // Looking at the file name alone protects a dot in a folder: "dir.x\file" is returned whole
  // instead of being cut to "dir".
  if (FileNamePart(path).find('.') == std::string::npos) return std::string(path);
  return std::string(path.substr(0, path.rfind('.')));
}

// The result includes the dot: "a.b" gives ".b". Names under three bytes, and those whose last dot
// comes first, such as ".cfg", have no extension.
std::string ExtensionPart(std::string_view name) {
  if (name.size() < 3) return {};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  if (dot == 1 && name[0] == '.') return {};
  return std::string(name.substr(dot));
}

// Needs at least one character after the root: "C:\a" passes, while "C:\" has only three bytes and
// fails.
bool IsFullPath(std::string_view s) {
  if (s.size() < 4) return false;
  const auto c = static_cast<unsigned char>(s[0]);
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && s[1] == ':' && s[2] == '\\') return true;
  const auto p = static_cast<unsigned char>(s[2]);
  return s[0] == '\\' && s[1] == '\\' && p >= 0x20 && p < 0x7F;
}

std::string ModuleDirectory() {
  std::lock_guard lock(stateMutex);
  return moduleDirectory;
}

void SetModuleDirectory(std::string_view folder) {
  std::lock_guard lock(stateMutex);
  moduleDirectory = EnsureTrailingBackslash(folder);
}

std::string SettingFolder(std::string_view folder) {
  return folder == "\\" ? ModuleDirectory() : std::string(folder);
}

std::string TempDirectory() {
  std::string dir = ProfileString("Directory", "Tmp");
  if (dir.empty()) dir = platform::SystemTempFolder();
  // An empty folder stays empty; adding a backslash would turn it into the root.
  if (!dir.empty() && !EndsWithBackslash(dir)) dir += '\\';
  return dir;
}

bool FileExists(std::string_view path) { return platform::PathExists(path); }

bool StaysInside(std::string_view relative) {
  if (relative.find(':') != std::string_view::npos) return false;
  if (!relative.empty() && (relative[0] == '\\' || relative[0] == '/')) return false;
  std::size_t i = 0;
  while (i <= relative.size()) {
    std::size_t j = i;
    while (j < relative.size() && relative[j] != '\\' && relative[j] != '/') {
      // A trail byte may be 0x5C without separating, as the file system reads it.
      if (platform::cp932::IsLeadByte(static_cast<unsigned char>(relative[j])) && j + 1 < relative.size()) ++j;
      ++j;
    }
    if (TrimBothCopy(relative.substr(i, j - i)) == "..") return false;
    i = j + 1;
  }
  return true;
}

// ---- strings ----

void TrimBoth(std::string& s) {
  std::size_t end = s.size();
  while (end > 0 && IsWhiteSpace(static_cast<unsigned char>(s[end - 1]))) --end;
  std::size_t begin = 0;
  while (begin < end && IsWhiteSpace(static_cast<unsigned char>(s[begin]))) ++begin;
  // In place: a copy of the kept part would cost an allocation on every command and name.
  s.erase(end);
  // The tail goes first because end counts from the original start; erasing the front first would
  // shift it. For text that is all white space both are 0 and the string ends up empty.
  s.erase(0, begin);
}

std::string TrimBothCopy(std::string_view s) {
  std::string r(s);
  TrimBoth(r);
  return r;
}

void TrimUpper(std::string& s) {
  TrimBoth(s);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The second byte of a Shift-JIS character can have the value of a letter from a to z.
    // Changing it would produce a different character, so it must be skipped with its lead byte.
    if (platform::cp932::IsLeadByte(c)) {
      ++i;  // a double-byte character stays as it is
    } else if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 0x20);
    }
  }
}

std::string TrimUpperCopy(std::string_view s) {
  std::string r(s);
  TrimUpper(r);
  return r;
}

std::string FormatLong(long n) { return std::to_string(n); }
std::string FormatULong(unsigned long n) { return std::to_string(n); }

namespace {

// Calls `each` with the tokens of `s` (cut at 1023 bytes) in order until it returns false.
template <typename Each>
void ForEachToken(std::string_view s, const ByteSet& delimiters, Each each) {
  s = s.substr(0, 1023);
  std::size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && delimiters.Has(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos == s.size()) break;
    std::size_t end = pos;
    while (end < s.size() && !delimiters.Has(static_cast<unsigned char>(s[end]))) ++end;
    if (!each(s.substr(pos, end - pos))) return;
    pos = end;
  }
}

}  // namespace

bool GetToken(std::string_view s, std::string_view delimiters, int n, std::string& out) {
  if (s.empty() || delimiters.empty() || n < 0) return false;
  int index = 0;
  bool found = false;
  ForEachToken(s, ByteSet(delimiters), [&](std::string_view token) {
    if (index++ != n) return true;
    out.assign(token);
    found = true;
    return false;
  });
  return found;
}

// Tokens are never empty, so an empty result means that the token does not exist.
std::string GetToken(std::string_view s, std::string_view delimiters, int n) {
  std::string token;
  GetToken(s, delimiters, n, token);
  return token;
}

int SplitTokens(std::string_view s, std::string_view delimiters, std::vector<std::string>& list, int max) {
  list.clear();
  if (s.empty() || delimiters.empty()) return 0;
  // One pass: asking GetToken for each index in turn would scan the text again for every token.
  ForEachToken(s, ByteSet(delimiters), [&](std::string_view token) {
    if (static_cast<int>(list.size()) >= max) return false;
    list.emplace_back(token);
    return static_cast<int>(list.size()) < max;
  });
  return static_cast<int>(list.size());
}

int SplitTokenSpans(std::string_view s, const ByteSet& delimiters, TokenSpan* tokens, int max) {
  int count = 0;
  if (s.empty() || max <= 0) return 0;
  ForEachToken(s, delimiters, [&](std::string_view token) {
    tokens[count++] = {token.data(), token.size()};
    return count < max;
  });
  return count;
}

// Uses local time. strftime returns 0 when the text does not fit the buffer, and the result is
// then empty.
std::string FormatNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[256];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// vsnprintf returns the full length even when it cuts: with limit 16 and 20 bytes of text, n is 20
// and 15 bytes remain. limit must be at least 1, since limit - 1 is unsigned. args is used up by
// the call, so the caller must not read from it again.
std::string FormatBounded(std::size_t limit, const char* format, std::va_list args) {
  std::string out(limit, '\0');
  const int n = std::vsnprintf(out.data(), limit, format, args);
  out.resize(n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), limit - 1));
  return out;
}

int MeasureTextHeight(const platform::TextRenderer& font, std::string_view text, platform::TextRect* rect) {
  // The display font is fixed-pitch: a single line is always one cell high.
  const int height = font.metrics().tmHeight;
  if (rect) *rect = {0, 0, font.TextWidth(text), height};
  return height;
}

// ---- profile ----

void SetProfilePath(std::string_view path) {
  // An empty path brings back the "orvex.ini" fallback of ProfilePath.
  std::lock_guard lock(stateMutex);
  profilePath = std::string(path.substr(0, 259));
}

std::string ProfilePath() {
  {
    // The lock must end with this block: ModuleDirectory takes the same mutex, which is not
    // recursive.
    std::lock_guard lock(stateMutex);
    if (!profilePath.empty()) return profilePath;
  }
  return ModuleDirectory() + "orvex.ini";
}

int ProfileIntIn(std::string_view file, std::string_view section, std::string_view key, int defaultValue) {
  return platform::ReadProfileInt(file, section, key, defaultValue);
}

// Parses an optional sign and the digits after it, and stops at the first other byte: "-12abc"
// gives -12. Text without leading digits gives 0; only empty text gives the default.
int ProfileNumberIn(std::string_view file, std::string_view section, std::string_view key, int defaultValue) {
  const std::string text = platform::ReadProfileString(file, section, key, "", 256);
  if (text.empty()) return defaultValue;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2^32 keeps the next multiplication by 10 well inside long long, yet stays beyond
    // the int range. So "99999999999" still reaches the clamp below and gives 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::string ProfileStringIn(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
  return platform::ReadProfileString(file, section, key, defaultValue, 1024);
}

int ProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  return ProfileIntIn(ProfilePath(), section, key, defaultValue);
}

int ProfileNumber(std::string_view section, std::string_view key, int defaultValue) {
  return ProfileNumberIn(ProfilePath(), section, key, defaultValue);
}

std::string ProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  return ProfileStringIn(ProfilePath(), section, key, defaultValue);
}

bool WriteProfileNumber(std::string_view section, std::string_view key, long n) {
  return WriteProfileNumberIn(ProfilePath(), section, key, n);
}

bool WriteProfileNumberIn(std::string_view file, std::string_view section, std::string_view key, long n) {
  return platform::WriteProfileString(file, section, key, FormatLong(n));
}

// ---- program and machine ----

std::string FileVersionText() {
  // The build's version in the comma form of a version resource ("0, 1, 0").
  std::string text = ORVEX_VERSION;
  std::string out;
  for (char c : text) out += c == '.' ? std::string(", ") : std::string(1, c);
  return out;
}

// Splits the comma form again and joins it with dots: two parts of "0, 1, 0" give "0.1". Asking
// for more parts than exist gives them all; 0 or less gives an empty string.
std::string VersionNumber(int parts) {
  std::vector<std::string> tokens;
  SplitTokens(FileVersionText(), " ,", tokens, 10);
  std::string out;
  for (int i = 0; i < parts && i < static_cast<int>(tokens.size()); ++i) {
    if (i) out += '.';
    out += tokens[static_cast<std::size_t>(i)];
  }
  return out;
}

// Fourteen 4-byte fields make up the 56 bytes; a new field has to take its room from reserved.
static_assert(sizeof(CpuInfo) == 56, "callers expect the 56-byte record");

int GetCpuInfo(CpuInfo* out) {
  CpuInfo info;
  // Stands for "no CPUID" until the code below proves otherwise, and so is also the answer on
  // other processor families.
  int result = 1;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
#if defined(__i386__)
  // __get_cpuid_max toggles the EFLAGS ID bit: 0 means there is no CPUID instruction.
  const bool hasCpuid = __get_cpuid_max(0, nullptr) != 0;
#else
  const bool hasCpuid = true;  // every x86-64 processor has it
#endif
  if (hasCpuid) {
    __cpuid(0, a, b, c, d);
    info.maxFunction = static_cast<std::int32_t>(a);
    // EBX, EDX, ECX is the order in which the registers spell the vendor text.
    info.vendor[0] = b;
    info.vendor[1] = d;
    info.vendor[2] = c;
    if (a < 1) {
      result = 2;
    } else {
      __cpuid(1, a, b, c, d);
      // Each field is one hex digit of EAX: 0x906EA gives family 6, model 14 and stepping 10.
      info.family = static_cast<std::int32_t>((a >> 8) & 0xF);
      info.model = static_cast<std::int32_t>((a >> 4) & 0xF);
      info.stepping = static_cast<std::int32_t>(a & 0xF);
      info.mmx = static_cast<std::int32_t>((d >> 23) & 1);
      info.cx8 = static_cast<std::int32_t>((d >> 8) & 1);
      info.mce = static_cast<std::int32_t>((d >> 7) & 1);
      info.fpu = static_cast<std::int32_t>(d & 1);
      result = 0;
    }
  }
#endif
  // Filled on failure too, with the defaults for whatever was not found out.
  if (out) *out = info;
  return result;
}

std::string RegisterEngineWindowClass(std::string_view name) { return "Orvex_" + std::string(name); }

bool HasMmx() {
#if defined(__x86_64__) || defined(__i386__)
  CpuInfo info;
  // Both failure codes count as no MMX, so callers must have a path without vector code.
  if (GetCpuInfo(&info) != 0 || !info.mmx) return false;
  // Our vector paths are written for SSE2, which every processor with them also has on x86-64.
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

void PumpWait(platform::MessageQueue& queue, std::uint32_t ms) {
  platform::Clock& clock = queue.clock();
  const std::int64_t end = clock.NowMicros() + std::int64_t{ms} * 1000;
  for (;;) {
    const std::int64_t t = clock.NowMicros();
    platform::Message m;
    if (queue.Peek(&m, nullptr, 0, 0, true)) {
      // Activation and moves are handed to the window by the system rather than queued, so no
      // wait loses them: a full-screen start would otherwise stay a window after the logo.
      if (m.msg == platform::WM_PAINT || m.msg == platform::WM_ACTIVATEAPP || m.msg == platform::WM_MOVE) {
        queue.Dispatch(m);
      } else if (m.msg == platform::WM_QUIT) {
        queue.PostQuit(static_cast<int>(m.wParam));  // the loop must still see it
        return;
      }
    } else {
      // Nothing queued: let time pass (a virtual clock jumps), looking again every millisecond.
      clock.SleepUntilMicros(std::min(end + 1000, t + 1000));
    }
    if (t > end) return;
  }
}

// fread returns 0 both at the end and on an error, so ferror decides the result. An empty source
// succeeds; after a failure the destination may hold part of the data. Neither file is closed
// here.
bool CopyFileData(std::FILE* source, std::FILE* destination) {
  char buffer[1024];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, source)) > 0) {
    if (std::fwrite(buffer, 1, n, destination) != n) return false;
  }
  return !std::ferror(source);
}
