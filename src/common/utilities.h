// String, path, profile, machine and wait helpers that the whole engine shares.
//
// Strings are Shift-JIS byte strings; paths are Windows paths with '\' (platform/filesystem.h
// maps them onto the real file system).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class MessageQueue;
class TextRenderer;
struct TextRect;
}

// ---- paths ----
std::string EnsureTrailingBackslash(std::string_view s);
bool EndsWithBackslash(std::string_view s);
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);
std::string FileTitle(std::string_view path);
std::string StripExtension(std::string_view path);
std::string ExtensionPart(std::string_view name);
bool IsFullPath(std::string_view s);
// A relative name that stays below the folder it is joined to: no drive, no root, no ".." step.
bool StaysInside(std::string_view relative);
// The game folder, which stands in for the program's own folder; ends in a backslash.
std::string ModuleDirectory();
void SetModuleDirectory(std::string_view folder);
// A folder setting as the place it names: a single backslash (what an empty setting becomes) is
// the game folder, not the root of the file system; any other folder is itself.
std::string SettingFolder(std::string_view folder);
// [Directory] Tmp of the profile (read at every call), else the system's temporary folder.
std::string TempDirectory();
bool FileExists(std::string_view path);

// ---- strings ----
inline bool IsWhiteSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
void TrimBoth(std::string& s);
std::string TrimBothCopy(std::string_view s);
void TrimUpper(std::string& s);
std::string TrimUpperCopy(std::string_view s);
std::string FormatLong(long n);
std::string FormatULong(unsigned long n);
// The n-th token (0-based) of s split at any delimiter byte, runs of delimiters counting as one.
// s is cut to 1023 bytes first, the size of the work buffer these callers were written for.
std::string GetToken(std::string_view s, std::string_view delimiters, int n);
bool GetToken(std::string_view s, std::string_view delimiters, int n, std::string& out);
int SplitTokens(std::string_view s, std::string_view delimiters, std::vector<std::string>& list, int max);
// A set of bytes, built once where the same delimiters split many texts.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) bits_[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
  }
  constexpr bool Has(unsigned char c) const { return (bits_[c >> 6] >> (c & 63) & 1) != 0; }

 private:
  std::uint64_t bits_[4] = {};
};
// Where a token stands in the text it was split from. Trivial, so an array of them is not
// cleared before it is filled.
struct TokenSpan {
  const char* data;
  std::size_t size;
};
// The same split, the tokens left where they stand in `s`: at most `max` go to `tokens`; their
// count.
int SplitTokenSpans(std::string_view s, const ByteSet& delimiters, TokenSpan* tokens, int max);
std::string FormatNow(const char* format);
// The height of `text` drawn on one line in `font` (measured, not drawn); with `rect`, the
// measured size is stored as its right and bottom.
int MeasureTextHeight(const platform::TextRenderer& font, std::string_view text, platform::TextRect* rect = nullptr);
// printf into a string; the result is cut to `limit` - 1 bytes like a fixed buffer of that size.
std::string FormatBounded(std::size_t limit, const char* format, std::va_list args);

// ---- profile (Orvex.cfg unless a file is named) ----
void SetProfilePath(std::string_view path);
std::string ProfilePath();
int ProfileInt(std::string_view section, std::string_view key, int defaultValue);
int ProfileNumber(std::string_view section, std::string_view key, int defaultValue);
std::string ProfileString(std::string_view section, std::string_view key, std::string_view defaultValue = "");
bool WriteProfileNumber(std::string_view section, std::string_view key, long n);
bool WriteProfileNumberIn(std::string_view file, std::string_view section, std::string_view key, long n);
int ProfileIntIn(std::string_view file, std::string_view section, std::string_view key, int defaultValue);
int ProfileNumberIn(std::string_view file, std::string_view section, std::string_view key, int defaultValue);
std::string ProfileStringIn(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view defaultValue = "");

// ---- program and machine ----
// "Orvex_" + name: the class name of one of the program's windows. Our windows need no class
// registration; the name still identifies the program's copy.
std::string RegisterEngineWindowClass(std::string_view name);
// The program's version ("0.1.0"): our build has no version resource, so it comes from the build.
std::string FileVersionText();
std::string VersionNumber(int parts);

struct CpuInfo {
  std::int32_t size = 56;
  std::int32_t maxFunction = -1;
  std::uint32_t vendor[3] = {0, 0, 0};  // EBX, EDX, ECX of function 0
  std::int32_t family = 0;
  std::int32_t model = 0;
  std::int32_t stepping = 0;
  std::int32_t mmx = 0;
  std::int32_t cx8 = 0;
  std::int32_t mce = 0;
  std::int32_t fpu = 0;
  std::int32_t reserved[2] = {0, 0};  // keeps the record at the 56 bytes callers expect
};
// 0 success, 1 no CPUID instruction, 2 CPUID reports no further functions.
int GetCpuInfo(CpuInfo* out = nullptr);
// Whether the SIMD code paths may be used: the processor has MMX (on x86-64 always) and SSE2.
bool HasMmx();

// Busy wait of `ms` on the queue's clock: paint, activation and move messages are dispatched,
// everything else queued for the thread is discarded.
void PumpWait(platform::MessageQueue& queue, std::uint32_t ms);
// Copies the source from its current position to its end, 1024 bytes per read.
bool CopyFileData(std::FILE* source, std::FILE* destination);
